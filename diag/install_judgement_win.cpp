/*
 * Reports Ordinary when no package record exists for the path, Scoop for a Scoop record and Winget
 * for any other manager.
 */
#include "diag/install_judgement_win.h"

#include "settings/install_records_win.h"

ProgramFolderKind JudgeProgramFolder(const std::wstring& exePath) {
    const std::optional<PackageInstall> install = FindPackageInstall(exePath);
    if (!install) return ProgramFolderKind::Ordinary;
    return install->manager == PackageManager::Scoop ? ProgramFolderKind::Scoop : ProgramFolderKind::Winget;
}
