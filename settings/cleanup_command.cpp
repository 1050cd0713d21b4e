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

bool SameIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return UpperAscii(x) == UpperAscii(y);
           });
}

constexpr const wchar_t* kCleanupOwnVariables[] = {kCleanupExeVariable, kCleanupFolderVariable,
                                                   kCleanupSystemRootVariable, kCleanupDoneVariable};

std::wstring Expanded(const wchar_t* variable) { return std::wstring(L"!") + variable + L"!"; }

// The executable's path, and the same with "\*" (which exists only for a
// folder, also one reached through a link), each in quotes.
std::wstring QuotedExe() { return L"\"" + Expanded(kCleanupExeVariable) + L"\""; }
std::wstring QuotedExeAsFolder() { return L"\"" + Expanded(kCleanupExeVariable) + L"\\*\""; }

// One pass: four groups, each an `if` without `else` in brackets of its own,
// which Windows and Wine parse alike (Wine's interpreter mis-reads an
// `else` inside brackets that more commands follow). The folder test comes
// right before `del`, after the wait, so that what stands there is looked at
// last. `del /a:-d` takes every file that is not a folder: hidden and
// read-only ones, and reparse-point files such as cloud placeholders
// (OneDrive's Desktop and Documents), which `/a:-l` would pass over.
std::wstring CleanupPass() {
    const std::wstring exe = QuotedExe();
    const std::wstring folder = QuotedExeAsFolder();
    const std::wstring done = std::wstring(L"(set ") + kCleanupDoneVariable + L"=1)";
    const std::wstring notDone = std::wstring(L"if not defined ") + kCleanupDoneVariable + L" ";
    return L"(if not exist " + exe + L" " + done + L") & (" + notDone + L"(set \"SystemRoot=" +
           Expanded(kCleanupSystemRootVariable) + L"\" & ping.exe -n 2 127.0.0.1 >nul & set \"SystemRoot=\")) & " +
           L"(if exist " + folder + L" " + done + L") & (" + notDone + L"(del /f /q /a:-d " + exe + L" >nul 2>nul))";
}

// After the passes: a plain file still at the path (the program started
// again, the file could not be deleted) is shown to the user in its folder,
// so that a leftover is never silent. `start` does not wait for Explorer.
std::wstring LeftoverNotice() {
    const std::wstring exe = QuotedExe();
    const std::wstring system = Expanded(kCleanupSystemRootVariable);
    return L"(if exist " + exe + L" (if not exist " + QuotedExeAsFolder() + L" (set \"SystemRoot=" + system +
           L"\" & start \"\" \"" + system + L"\\explorer.exe\" /select," + exe + L")))";
}

std::wstring InterpreterLine(std::wstring_view systemDirectory) {
    return L"\"" + std::wstring(systemDirectory) + L"\\cmd.exe\" /d /e:on /v:on /s /c \"";
}

// Sorted by name, ignoring case, as Windows expects; Unicode.
std::wstring EnvironmentBlock(std::vector<std::wstring> entries) {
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
    std::wstring line = InterpreterLine(systemDirectory);
    // Wine gives every process a SystemRoot of its own making.
    line += L"set \"SystemRoot=\"";
    const std::wstring pass = CleanupPass();
    for (int i = 0; i < kCleanupPasses; ++i) line += L" & " + pass;
    line += L" & " + LeftoverNotice();
    if (removeFolder) line += L" & rmdir \"" + Expanded(kCleanupFolderVariable) + L"\" 2>nul";
    line += L"\"";
    return line;
}

std::wstring BuildCleanupEnvironment(std::wstring_view systemRoot, std::wstring_view exePath,
                                     std::wstring_view folder, const std::vector<std::wstring>& inherited) {
    std::vector<std::wstring> entries = {
        std::wstring(kCleanupExeVariable) + L"=" + std::wstring(exePath),
        std::wstring(kCleanupFolderVariable) + L"=" + std::wstring(folder),
        std::wstring(kCleanupSystemRootVariable) + L"=" + std::wstring(systemRoot),
    };
    for (const std::wstring& entry : inherited) {
        const std::wstring_view name = NameOf(entry);
        const bool ours = std::any_of(std::begin(kCleanupOwnVariables), std::end(kCleanupOwnVariables),
                                      [&](const wchar_t* own) { return SameIgnoringCase(name, own); });
        if (!ours && !entry.empty()) entries.push_back(entry);
    }
    return EnvironmentBlock(std::move(entries));
}

bool MayBeExpandedAgain(std::wstring_view path) { return path.find_first_of(L"%!") != std::wstring_view::npos; }

// VKP and VKQ hold "!VKR!" and "%VKR%"; VKR holds 1. Read once they stay as
// they are; expanded again either becomes 1.
std::wstring BuildExpansionProbeCommandLine(std::wstring_view systemDirectory) {
    const std::wstring code(1, static_cast<wchar_t>(L'0' + kExpandsAgainExitCode));
    return InterpreterLine(systemDirectory) + L"(if \"!VKP!\"==\"1\" exit " + code + L") & (if \"!VKQ!\"==\"1\" exit " +
           code + L")\"";
}

std::wstring BuildExpansionProbeEnvironment() { return EnvironmentBlock({L"VKP=!VKR!", L"VKQ=%VKR%", L"VKR=1"}); }
