/*
 * Turns raw file-id facts into one comparable identity, checks a folder against the known-folder
 * list, and decides whether the program folder may be removed. MatchKnownFolder's result becomes
 * ProgramFolderFacts::knownFolder, and MayRemoveProgramFolder accepts only NotKnown there.
 */
#include "settings/folder_identity.h"

#include "settings/cleanup_command.h"

FolderIdentity ChooseFileIdentity(const FileIdFacts& facts) {
    // Without the wide id, the 32-bit serial is widened, the high half stays zero and the 64-bit
    // index fills the low half.
    if (!facts.wide) return FolderIdentity{facts.volumeSerial, 0, facts.fileIndex};
    FolderIdentity identity{facts.wide->volumeSerial, 0, 0};
    // Bytes 0 to 7 fill the low half with byte 7 most significant, so the low-byte-first id reads
    // as little-endian: id[0] = 0x01 and all else zero gives fileIdLow 1.
    for (int i = 7; i >= 0; --i) identity.fileIdLow = (identity.fileIdLow << 8) | facts.wide->id[i];
    for (int i = 15; i >= 8; --i) identity.fileIdHigh = (identity.fileIdHigh << 8) | facts.wide->id[i];
    return identity;
}

KnownFolderCheck MatchKnownFolder(const FolderFacts& folder, const std::optional<std::vector<FolderFacts>>& known,
                                  SameFolderText sameText) {
    if (!known) return KnownFolderCheck::Unknown;
    for (const FolderFacts& candidate : *known) {
        // If either identity is missing, text decides, even when the other identity is known.
        const bool same = folder.identity && candidate.identity
                              ? *folder.identity == *candidate.identity
                              : sameText(WithoutTrailingBackslashes(folder.path),
                                         WithoutTrailingBackslashes(candidate.path));
        if (same) return KnownFolderCheck::Known;
    }
    return KnownFolderCheck::NotKnown;
}

bool MayRemoveProgramFolder(const ProgramFolderFacts& folder) {
    // Unknown blocks removal just as Known does.
    return !IsDriveRootText(folder.path) && folder.attributesRead && !folder.isReparsePoint &&
           folder.knownFolder == KnownFolderCheck::NotKnown;
}
