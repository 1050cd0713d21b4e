/*
 * Identifies files by volume and file index, so that two path texts can be compared as naming the
 * same file. ReadPathIdentity opens the path without access rights and collects the 64-bit index
 * and, where the file system supports it, the 128-bit id. ChooseFileIdentity then picks between
 * them. SameFile falls back to comparing the texts ignoring case when either path cannot be read.
 */
#include "settings/file_identity_win.h"

#include "settings/unique_file_handle_win.h"

bool SameTextIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::optional<PathIdentity> ReadPathIdentity(const std::wstring& path) {
    // Backup semantics open folders too.
    UniqueFileHandle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
    FileIdFacts facts;
    facts.volumeSerial = info.dwVolumeSerialNumber;
    // For example, a high part of 1 and a low part of 2 give 0x100000002.
    facts.fileIndex = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    // FAT and older systems do not answer this one.
    FILE_ID_INFO wide = {};
    if (GetFileInformationByHandleEx(file.get(), FileIdInfo, &wide, sizeof(wide))) {
        facts.wide.emplace();
        facts.wide->volumeSerial = wide.VolumeSerialNumber;
        static_assert(sizeof(wide.FileId.Identifier) == sizeof(facts.wide->id), "a 128-bit id");
        for (size_t i = 0; i < sizeof(facts.wide->id); ++i) facts.wide->id[i] = wide.FileId.Identifier[i];
    }
    // The attributes travel with the identity, so callers can tell a folder from a file.
    return PathIdentity{ChooseFileIdentity(facts), info.dwFileAttributes};
}

bool SameFile(const std::wstring& a, const std::wstring& b) {
    const std::optional<PathIdentity> first = ReadPathIdentity(a);
    const std::optional<PathIdentity> second = ReadPathIdentity(b);
    if (first && second) return first->identity == second->identity;
    // The fallback counts "C:\A" and "c:\a" as the same even when neither exists, but "C:\a\..\a"
    // differs from "C:\a".
    return SameTextIgnoringCase(a, b);
}
