#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Installs that a package manager owns. Deleting their files would leave the
// manager's records broken, so uninstall keeps the files and names the
// manager's own removal command instead. An install is recognised by the
// manager's own records, never by the names of folders alone: no record, no
// package.
//
// Scoop keeps each app in "<root>\apps\<name>\<version>\" ("current" is a
// link to the version in use, absent with its no_junction setting) and
// writes install.json and manifest.json into the version folder; a global
// install's root is the global one, and its removal needs --global.
// winget records a portable package under the Uninstall key (per user or per
// machine) with the package's folder as InstallLocation and its id as
// WinGetPackageIdentifier; its command links elsewhere lead to the file.
enum class PackageManager { Winget, Scoop };

struct PackageInstall {
    PackageManager manager;
    std::wstring removalCommand;
};

// What the executable's folder holds of Scoop's records.
struct ScoopRecords {
    bool installJson = false;
    bool manifestJson = false;
    bool globalRoot = false;  // the root above "apps" is Scoop's global one
};

// An uninstall entry that names a winget package.
struct WingetRecord {
    std::wstring packageId;       // WinGetPackageIdentifier
    bool locationIsExeFolder = false;  // InstallLocation is the executable's folder
};

struct InstallRecords {
    std::wstring exePath;  // links resolved
    ScoopRecords scoop;
    std::vector<WingetRecord> winget;
};

// The install the records show, or nothing.
std::optional<PackageInstall> JudgePackageInstall(const InstallRecords& records);

// The app name Scoop's layout gives the executable's path ("<root>\apps\<name>\<version>\file"),
// or empty when the path does not have it.
std::wstring ScoopAppName(std::wstring_view exePath);
