#include "settings/folder_identity.h"

#include "settings/cleanup_command.h"

KnownFolderCheck MatchKnownFolder(const FolderFacts& folder, const std::optional<std::vector<FolderFacts>>& known,
                                  SameFolderText sameText) {
    if (!known) return KnownFolderCheck::Unknown;
    for (const FolderFacts& candidate : *known) {
        const bool same = folder.identity && candidate.identity
                              ? *folder.identity == *candidate.identity
                              : sameText(WithoutTrailingBackslashes(folder.path),
                                         WithoutTrailingBackslashes(candidate.path));
        if (same) return KnownFolderCheck::Known;
    }
    return KnownFolderCheck::NotKnown;
}

bool MayRemoveProgramFolder(const ProgramFolderFacts& folder) {
    return !IsDriveRootText(folder.path) && folder.attributesRead && !folder.isReparsePoint &&
           folder.knownFolder == KnownFolderCheck::NotKnown;
}
