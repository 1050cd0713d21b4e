#pragma once
#include <optional>
#include <string>

#include "settings/package_install.h"

// The package manager's install the executable at `exePath` belongs to, by
// the manager's own records (Scoop's files beside it, winget's uninstall
// entries), or nothing. A link is followed first: its target is the file.
std::optional<PackageInstall> FindPackageInstall(const std::wstring& exePath);
