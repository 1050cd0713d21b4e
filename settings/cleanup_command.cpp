#include "settings/cleanup_command.h"

#include <algorithm>

namespace {
constexpr size_t kDriveRootUnits = 3;

wchar_t UpperAscii(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

std::wstring_view NameOf(std::wstring_view entry) { return entry.substr(0, entry.find(L'=')); }

bool LessIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](wchar_t x, wchar_t y) { return UpperAscii(x) < UpperAscii(y); });
}

std::wstring Expanded(const wchar_t* variable) { return std::wstring(L"!") + variable + L"!"; }

// One pass: four groups, each an `if` without `else` in brackets of its own,
// which Windows and Wine parse alike (Wine's interpreter mis-reads an
// `else` inside brackets that more commands follow). The folder test
// ("path\*" exists only for a folder, also one reached through a link) comes
// right before `del`, after the wait, so that what stands there is looked at
// last; `del /a:-l` skips reparse points.
std::wstring CleanupPass() {
    const std::wstring exe = L"\"" + Expanded(kCleanupExeVariable) + L"\"";
    const std::wstring folder = L"\"" + Expanded(kCleanupExeVariable) + L"\\*\"";
    const std::wstring done = std::wstring(L"(set ") + kCleanupDoneVariable + L"=1)";
    const std::wstring notDone = std::wstring(L"if not defined ") + kCleanupDoneVariable + L" ";
    return L"(if not exist " + exe + L" " + done + L") & (" + notDone + L"(set \"SystemRoot=" +
           Expanded(kCleanupSystemRootVariable) + L"\" & ping.exe -n 2 127.0.0.1 >nul & set \"SystemRoot=\")) & " +
           L"(if exist " + folder + L" " + done + L") & (" + notDone + L"(del /f /q /a:-l " + exe + L" >nul 2>nul))";
}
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

bool CleanupCanHandle(std::wstring_view exePath) { return !exePath.empty() && exePath.size() <= kCleanupPathLimit; }

std::wstring BuildCleanupCommandLine(std::wstring_view systemDirectory, bool removeFolder) {
    std::wstring line = L"\"" + std::wstring(systemDirectory) + L"\\cmd.exe\" /d /v:on /s /c \"";
    // Wine gives every process a SystemRoot of its own making.
    line += L"set \"SystemRoot=\"";
    const std::wstring pass = CleanupPass();
    for (int i = 0; i < kCleanupPasses; ++i) line += L" & " + pass;
    if (removeFolder) line += L" & rmdir \"" + Expanded(kCleanupFolderVariable) + L"\" 2>nul";
    line += L"\"";
    return line;
}

std::wstring BuildCleanupEnvironment(std::wstring_view systemRoot, std::wstring_view exePath,
                                     std::wstring_view folder) {
    std::vector<std::wstring> entries = {
        std::wstring(kCleanupExeVariable) + L"=" + std::wstring(exePath),
        std::wstring(kCleanupFolderVariable) + L"=" + std::wstring(folder),
        std::wstring(kCleanupSystemRootVariable) + L"=" + std::wstring(systemRoot),
    };
    // Windows expects the block sorted by name, ignoring case.
    std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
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
