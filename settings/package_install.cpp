/*
 * Decides from gathered records whether a package manager owns the install, and builds that
 * manager's removal command. A winget record whose location is the executable's folder takes
 * precedence; Scoop needs both of its files and a path that fits its layout.
 */
#include "settings/package_install.h"

#include "settings/cleanup_command.h"

namespace {
// Only ASCII letters fold, so "APPS" matches "apps" but other letters must match exactly.
wchar_t LowerAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool SameName(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

std::wstring_view LastComponent(std::wstring_view path) {
    const size_t backslash = path.rfind(L'\\');
    return backslash == std::wstring_view::npos ? path : path.substr(backslash + 1);
}

// A name that the removal command can carry as one word.
bool IsPlainWord(std::wstring_view name) {
    if (name.empty()) return false;
    for (wchar_t c : name)
        if (c <= L' ' || c == L'"' || c == L'&' || c == L'|' || c == L'<' || c == L'>' || c == L'^') return false;
    return true;
}
}  // namespace

std::wstring ScoopAppName(std::wstring_view exePath) {
    // Walked up from the file: version folder, app folder, "apps".
    const std::wstring version = GetDirectoryPart(exePath);
    const std::wstring app = GetDirectoryPart(version);
    const std::wstring apps = GetDirectoryPart(app);
    // With "C:\s\apps\foo\1.0\foo.exe", version is "C:\s\apps\foo\1.0", app is "C:\s\apps\foo" and
    // apps is "C:\s\apps", giving the name "foo".
    if (LastComponent(version).empty() || !SameName(LastComponent(apps), L"apps")) return {};
    const std::wstring_view name = LastComponent(app);
    return IsPlainWord(name) ? std::wstring(name) : std::wstring();
}

std::optional<PackageInstall> JudgePackageInstall(const InstallRecords& records) {
    // Records are tried in order, and the first that qualifies wins.
    for (const WingetRecord& record : records.winget)
        if (record.locationIsExeFolder && IsPlainWord(record.packageId))
            return PackageInstall{PackageManager::Winget, L"winget uninstall --id " + record.packageId + L" --exact"};
    if (records.scoop.installJson && records.scoop.manifestJson) {
        const std::wstring app = ScoopAppName(records.exePath);
        if (!app.empty())
            return PackageInstall{PackageManager::Scoop,
                                  L"scoop uninstall " + app + (records.scoop.globalRoot ? L" --global" : L"")};
    }
    return std::nullopt;
}
