#include "settings/package_install.h"

#include <vector>

namespace {
// The source winget names portable package folders after by default.
constexpr std::wstring_view kWingetSourceSuffix = L"_Microsoft.Winget.Source_8wekyb3d8bbwe";

wchar_t LowerAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool SameName(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

bool EndsWithName(std::wstring_view text, std::wstring_view suffix) {
    return text.size() > suffix.size() && SameName(text.substr(text.size() - suffix.size()), suffix);
}

std::vector<std::wstring_view> Components(std::wstring_view path) {
    std::vector<std::wstring_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find(L'\\', start), path.size());
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::wstring Joined(const std::vector<std::wstring_view>& parts, size_t count) {
    std::wstring path;
    for (size_t i = 0; i < count; ++i) {
        if (i) path += L'\\';
        path += parts[i];
    }
    return path;
}

// "<id>_<source>": the id is what comes before the default source's suffix,
// else before the first underscore (sources' names have none).
std::wstring WingetIdOf(std::wstring_view packageFolder) {
    if (EndsWithName(packageFolder, kWingetSourceSuffix))
        return std::wstring(packageFolder.substr(0, packageFolder.size() - kWingetSourceSuffix.size()));
    return std::wstring(packageFolder.substr(0, packageFolder.find(L'_')));
}

PackageInstall Winget(std::wstring_view id) {
    return {PackageManager::Winget, L"winget uninstall --id " + std::wstring(id) + L" --exact", {}};
}
}  // namespace

std::optional<PackageInstall> DetectPackageInstall(std::wstring_view exePath) {
    const std::vector<std::wstring_view> parts = Components(exePath);
    if (parts.size() < 3) return std::nullopt;
    const size_t file = parts.size() - 1;
    for (size_t i = 0; i + 2 <= file; ++i) {
        if (SameName(parts[i], L"WinGet")) {
            const std::wstring_view kind = parts[i + 1];
            if (SameName(kind, L"Links") && i + 2 == file) return Winget(kWingetPackageId);
            if (SameName(kind, L"Packages") && i + 3 <= file) {
                const std::wstring_view package = parts[i + 2];
                const size_t underscore = package.find(L'_');
                if (underscore != std::wstring_view::npos && underscore > 0) return Winget(WingetIdOf(package));
            }
        }
    }
    // The last "apps" folder with an app and a version folder below it.
    for (size_t i = file; i-- > 0;) {
        if (i + 3 <= file && SameName(parts[i], L"apps") && !parts[i + 1].empty() && !parts[i + 2].empty()) {
            const std::wstring app(parts[i + 1]);
            return PackageInstall{PackageManager::Scoop, L"scoop uninstall " + app,
                                  Joined(parts, i + 2) + L"\\current"};
        }
    }
    return std::nullopt;
}
