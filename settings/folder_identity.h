#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What names a folder on its volume, whatever path reached it: 8.3 names,
// "\\?\" and "\\localhost\C$" spellings, trailing dots and junctions all lead
// to the same identity.
// The 128-bit file id where the file system gives one (ReFS and Dev Drives
// reuse 64-bit indexes: they are "not guaranteed to be unique" there), else
// the 64-bit index in the low half.
struct FolderIdentity {
    uint64_t volumeSerial = 0;
    uint64_t fileIdHigh = 0;
    uint64_t fileIdLow = 0;
    bool operator==(const FolderIdentity& other) const {
        return volumeSerial == other.volumeSerial && fileIdHigh == other.fileIdHigh && fileIdLow == other.fileIdLow;
    }
};

// What the file system says of a file's identity: the 128-bit id and 64-bit
// volume serial (FileIdInfo), when it answers that question, and always the
// 32-bit serial and 64-bit index of the older call.
struct WideFileId {
    uint64_t volumeSerial = 0;
    uint8_t id[16] = {};  // as the file system writes it, low byte first
};
struct FileIdFacts {
    std::optional<WideFileId> wide;
    uint32_t volumeSerial = 0;
    uint64_t fileIndex = 0;
};
// The identity to compare: the wide one where given, else the older one.
FolderIdentity ChooseFileIdentity(const FileIdFacts& facts);

// A folder as found: its path and, when it could be opened, its identity.
struct FolderFacts {
    std::wstring path;
    std::optional<FolderIdentity> identity;
};

// Whether a folder is one of the system's known folders (Desktop, Downloads,
// ...), or Unknown when that cannot be told.
enum class KnownFolderCheck { NotKnown, Known, Unknown };

using SameFolderText = bool (*)(std::wstring_view, std::wstring_view);

// Compares by identity where both identities are known, by text (`sameText`,
// trailing backslashes ignored) only where one is missing. An unreadable list
// of known folders gives Unknown.
KnownFolderCheck MatchKnownFolder(const FolderFacts& folder, const std::optional<std::vector<FolderFacts>>& known,
                                  SameFolderText sameText);

// What is known about the program folder when the clean-up is prepared.
struct ProgramFolderFacts {
    std::wstring path;
    bool attributesRead = false;   // its attributes could be read
    bool isReparsePoint = false;   // junction, symbolic link, mount point...
    KnownFolderCheck knownFolder = KnownFolderCheck::Unknown;
};

// The folder may go only when it is not a drive root, not a reparse point
// (removing a link is not removing the program's folder), and is known not to
// be a known folder.
bool MayRemoveProgramFolder(const ProgramFolderFacts& folder);
