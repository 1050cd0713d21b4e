#include "settings/cleanup_command.h"

#include <algorithm>

namespace {
constexpr size_t kDriveRootUnits = 3;
constexpr wchar_t kSystemRootVariable[] = L"SystemRoot";

wchar_t UpperAscii(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

std::wstring_view NameOf(std::wstring_view entry) {
    // Entries such as "=C:=C:\dir" keep their leading '=' in the name.
    const size_t equals = entry.find(L'=', 1);
    return entry.substr(0, equals == std::wstring_view::npos ? entry.size() : equals);
}

bool LessIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](wchar_t x, wchar_t y) { return UpperAscii(x) < UpperAscii(y); });
}

bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return !LessIgnoringCase(a, b) && !LessIgnoringCase(b, a);
}

std::wstring Expanded(const wchar_t* variable) { return std::wstring(L"!") + variable + L"!"; }
}  // namespace

std::wstring GetDirectoryPart(std::wstring_view path) {
    const size_t backslash = path.rfind(L'\\');
    return backslash == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, backslash));
}

std::wstring_view WithoutTrailingBackslashes(std::wstring_view path) {
    while (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
    return path;
}

bool IsDriveRootText(std::wstring_view folder) { return folder.size() <= kDriveRootUnits; }

std::wstring BuildCleanupCommandLine(std::wstring_view systemDirectory, bool removeFolder) {
    const std::wstring exe = L"\"" + Expanded(kCleanupExeVariable) + L"\"";
    std::wstring line = L"\"" + std::wstring(systemDirectory) + L"\\cmd.exe\" /d /v:on /s /c \"";
    line += L"(for /l %i in (1,1,30) do (if exist " + exe + L" (ping.exe -n 2 127.0.0.1 >nul & del /f /q " + exe +
            L" 2>nul)))";
    if (removeFolder) line += L" & rmdir \"" + Expanded(kCleanupFolderVariable) + L"\" 2>nul";
    line += L"\"";
    return line;
}

std::wstring BuildCleanupEnvironment(const std::vector<std::wstring>& inherited, std::wstring_view exePath,
                                     std::wstring_view folder) {
    std::vector<std::wstring> entries;
    for (const std::wstring& entry : inherited) {
        if (EqualIgnoringCase(NameOf(entry), kSystemRootVariable)) entries.push_back(entry);
    }
    entries.push_back(std::wstring(kCleanupExeVariable) + L"=" + std::wstring(exePath));
    entries.push_back(std::wstring(kCleanupFolderVariable) + L"=" + std::wstring(folder));
    // Windows expects the block sorted by name, ignoring case.
    std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        return LessIgnoringCase(NameOf(a), NameOf(b));
    });
    std::wstring block;
    for (const std::wstring& entry : entries) {
        block += entry;
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}
