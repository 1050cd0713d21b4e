#pragma once
#include <optional>
#include <string>
#include <string_view>

// Installs that a package manager owns. Deleting their files would leave the
// manager's records broken, so uninstall keeps the files and names the
// manager's own removal command instead.
//
// winget portable packages live in "...\WinGet\Packages\<id>_<source>\" (per
// user under %LOCALAPPDATA%\Microsoft, per machine under %ProgramFiles%), with
// command links in "...\WinGet\Links\". Scoop keeps each app in
// "<root>\apps\<name>\<version>\", where "current" is a junction to the
// version in use.
enum class PackageManager { Winget, Scoop };

struct PackageInstall {
    PackageManager manager;
    std::wstring removalCommand;
    // A path that must exist for the guess to hold ("<root>\apps\<name>\current"
    // for Scoop); empty when the layout alone is proof enough.
    std::wstring confirmingPath;
};

// The package id winget gives the program's own manifests; a link in
// "...\WinGet\Links\" does not tell whose it is.
constexpr wchar_t kWingetPackageId[] = L"Vornik.Kestrola";

// The install a path of the executable lies in, judged by the folder names
// alone (ignoring ASCII case), or nothing.
std::optional<PackageInstall> DetectPackageInstall(std::wstring_view exePath);
