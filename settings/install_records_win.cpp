/*
 * Tells whether the executable belongs to a package-manager install by reading the managers' own
 * records on disk and in the registry. FindPackageInstall resolves links first; JudgePath then
 * gathers Scoop's files and winget's uninstall entries from the per-user and per-machine hives
 * into InstallRecords for JudgePackageInstall. If the resolved path gives nothing and differs from
 * the given one, the given path is judged as well.
 */
#include "settings/install_records_win.h"

#include <windows.h>

#include <cwchar>
#include <vector>

#include "settings/autostart.h"
#include "settings/cleanup_command.h"
#include "settings/file_identity_win.h"
#include "settings/registry_text_win.h"
#include "settings/unique_file_handle_win.h"

namespace {
constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr wchar_t kVerbatimPrefix[] = L"\\\\?\\";
constexpr wchar_t kVerbatimUncPrefix[] = L"\\\\?\\UNC\\";
// Key names are at most 255 units.
constexpr DWORD kKeyNameUnits = 256;

// The path with every link resolved, in the usual spelling; empty when the
// file cannot be opened.
std::wstring FinalPathOf(const std::wstring& path) {
    // Access 0 with every sharing mode opens the file without read rights and without blocking
    // others; backup semantics lets folders open too.
    UniqueFileHandle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return {};
    // The sizing call counts the terminating null; the second call returns the length without it,
    // so length >= units means the path grew between calls.
    const DWORD units = GetFinalPathNameByHandleW(file.get(), nullptr, 0, FILE_NAME_NORMALIZED);
    if (units == 0) return {};
    std::wstring finalPath(units, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(file.get(), finalPath.data(), units, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= units) return {};
    finalPath.resize(length);
    // "\\?\UNC\server\share" becomes "\\server\share", and "\\?\C:\x" becomes "C:\x".
    if (finalPath.rfind(kVerbatimUncPrefix, 0) == 0) return L"\\\\" + finalPath.substr(wcslen(kVerbatimUncPrefix));
    if (finalPath.rfind(kVerbatimPrefix, 0) == 0) return finalPath.substr(wcslen(kVerbatimPrefix));
    return finalPath;
}

bool IsPlainFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A missing path gives INVALID_FILE_ATTRIBUTES and so false, as a folder does.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring EnvironmentValue(const wchar_t* name) {
    // Same two-call sizing as FinalPathOf; an unset variable gives empty.
    const DWORD units = GetEnvironmentVariableW(name, nullptr, 0);
    if (units == 0) return {};
    std::wstring value(units, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), units);
    if (length == 0 || length >= units) return {};
    value.resize(length);
    return value;
}

// Scoop's global root: SCOOP_GLOBAL, else "%ProgramData%\scoop".
std::wstring ScoopGlobalRoot() {
    const std::wstring configured = EnvironmentValue(L"SCOOP_GLOBAL");
    if (!configured.empty()) return configured;
    const std::wstring programData = EnvironmentValue(L"ProgramData");
    return programData.empty() ? std::wstring() : programData + L"\\scoop";
}

ScoopRecords ReadScoopRecords(const std::wstring& exePath) {
    const std::wstring folder = GetDirectoryPart(exePath);
    ScoopRecords records;
    records.installJson = IsPlainFile(folder + L"\\install.json");
    records.manifestJson = IsPlainFile(folder + L"\\manifest.json");
    if (records.installJson && records.manifestJson) {
        // Three levels up from the version folder: "C:\s\apps\foo\1.0" gives "C:\s".
        const std::wstring root = GetDirectoryPart(GetDirectoryPart(GetDirectoryPart(folder)));
        const std::wstring global = ScoopGlobalRoot();
        // SameFile lets different spellings of the same root match.
        records.globalRoot = !root.empty() && !global.empty() && SameFile(root, global);
    }
    return records;
}

// Every uninstall entry, per user and per machine, that names a winget package.
void ReadWingetRecords(HKEY root, const std::wstring& exeFolder, std::vector<WingetRecord>& records) {
    HKEY uninstall = nullptr;
    if (RegOpenKeyExW(root, kUninstallKey, 0, KEY_READ, &uninstall) != ERROR_SUCCESS) return;
    wchar_t name[kKeyNameUnits] = {};
    for (DWORD index = 0;; ++index) {
        // Reset every pass because RegEnumKeyExW overwrites it with the name's length.
        DWORD units = kKeyNameUnits;
        // Any failure, ERROR_NO_MORE_ITEMS included, ends the walk.
        if (RegEnumKeyExW(uninstall, index, name, &units, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        const std::wstring entry = std::wstring(kUninstallKey) + L"\\" + name;
        const auto id = ReadRegistryText(root, entry.c_str(), L"WinGetPackageIdentifier");
        const auto location = ReadRegistryText(root, entry.c_str(), L"InstallLocation");
        if (!id || !location || location->empty()) continue;
        // Trailing backslashes are stripped so "C:\x\" compares with the folder part "C:\x".
        records.push_back({*id, SameFile(std::wstring(WithoutTrailingBackslashes(*location)), exeFolder)});
    }
    RegCloseKey(uninstall);
}

std::optional<PackageInstall> JudgePath(const std::wstring& exePath) {
    // FinalPathOf gives empty when the file cannot be opened.
    if (exePath.empty()) return std::nullopt;
    InstallRecords records;
    records.exePath = exePath;
    records.scoop = ReadScoopRecords(exePath);
    const std::wstring folder = GetDirectoryPart(exePath);
    // Per-user entries come first, so a matching per-user entry is the one JudgePackageInstall
    // picks.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) ReadWingetRecords(root, folder, records.winget);
    return JudgePackageInstall(records);
}
}  // namespace

std::optional<PackageInstall> FindPackageInstall(const std::wstring& exePath) {
    const std::wstring target = FinalPathOf(exePath);
    if (std::optional<PackageInstall> install = JudgePath(target)) return install;
    // An unopenable file leaves target empty, which differs from exePath, so the given path is
    // judged instead.
    return target == exePath ? std::nullopt : JudgePath(exePath);
}
