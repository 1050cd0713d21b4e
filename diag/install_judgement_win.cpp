#include "diag/install_judgement_win.h"

#include <windows.h>

#include "settings/package_install.h"

ProgramFolderKind JudgeProgramFolder(const std::wstring& exePath) {
    const std::optional<PackageInstall> install = DetectPackageInstall(exePath);
    if (!install ||
        (!install->confirmingPath.empty() && GetFileAttributesW(install->confirmingPath.c_str()) == INVALID_FILE_ATTRIBUTES))
        return ProgramFolderKind::Ordinary;
    return install->manager == PackageManager::Scoop ? ProgramFolderKind::Scoop : ProgramFolderKind::Winget;
}
