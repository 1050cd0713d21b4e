// fake_shell.exe --scenario FILE [--parent PID]
// Shows the taskbars of a scenario and changes them on commands until told
// to quit or until the parent process ends. Exit codes: 0 after `quit`, 2 for a scenario that cannot be read
// or used (the reason is in the shared state's lastError), 3 for a bad
// command line.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>
#include <vector>

#include "tools/fake_shell/shell_app.h"
#include "tools/shell_model/scenario_parser.h"

namespace {

// Also returned when ShellApp::Start cannot set up the shared state or the windows.
constexpr int kExitScenario = 2;
// Also returned when --parent names a process that cannot be opened.
constexpr int kExitUsage = 3;

// Reads the whole file into `bytes`, refusing files of 64 << 20 = 67,108,864 bytes or more, which
// also keeps the size within ReadFile's DWORD count; an empty file succeeds without calling
// ReadFile, and a short read counts as failure.
bool ReadFileBytes(const std::wstring& path, std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart < (64 << 20);
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        ok = bytes.empty() || (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                               read == bytes.size());
    }
    CloseHandle(file);
    return ok;
}

// Opens its own view of the shared state, since it runs before or without a started ShellApp, and
// writes the message cut to kErrorChars - 1 characters plus a terminator; it gives up silently
// when the mapping cannot be opened or the lock is not held.
void ReportError(const std::wstring& error) {
    fakeshell::shared::Mapping mapping;
    if (!mapping.Open()) return;
    fakeshell::shared::LockScope lock(mapping);
    if (!lock.held()) return;
    wchar_t* target = mapping.get()->lastError;
    wcsncpy(target, error.c_str(), fakeshell::shared::kErrorChars - 1);
    target[fakeshell::shared::kErrorChars - 1] = L'\0';
}

// EnumDisplayMonitors callback whose `list` is the std::vector to fill; returning TRUE keeps the
// enumeration going even when one monitor's info cannot be read.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        fakeshell::Monitor found;
        found.rect = info.rcMonitor;
        found.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
        reinterpret_cast<std::vector<fakeshell::Monitor>*>(list)->push_back(found);
    }
    return TRUE;
}

// Formats a monitor for the error message, e.g. "960,0,1920,1080" or "0,0,960,1080 primary".
std::wstring MonitorText(const fakeshell::Monitor& m) {
    return std::to_wstring(m.rect.left) + L"," + std::to_wstring(m.rect.top) + L"," + std::to_wstring(m.rect.right) +
           L"," + std::to_wstring(m.rect.bottom) + (m.primary ? L" primary" : L"");
}

// The scenario's monitors, when it names any, must be the desktop's, all of
// them and no other.
bool CheckMonitors(const std::wstring& scenario, std::wstring& error) {
    std::vector<fakeshell::Monitor> wanted;
    if (!fakeshell::ParseScenarioMonitors(scenario, wanted, error)) return false;
    if (wanted.empty()) return true;
    std::vector<fakeshell::Monitor> present;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&present));
    std::wstring have;
    for (const fakeshell::Monitor& m : present) have += L" [" + MonitorText(m) + L"]";
    // Equal counts plus a present match (same rect and primary flag) for every wanted monitor make
    // the sets agree; e.g. a two-monitor scenario on a three-monitor desktop fails on the count
    // alone.
    bool same = wanted.size() == present.size();
    for (const fakeshell::Monitor& w : wanted) {
        bool found = false;
        for (const fakeshell::Monitor& p : present) found = found || (EqualRect(&w.rect, &p.rect) && w.primary == p.primary);
        same = same && found;
    }
    if (!same) error = L"the desktop's monitors are" + have + L", not the scenario's";
    return same;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::wstring scenarioPath;
    DWORD parentPid = 0;
    // With i + 1 < argc a flag given as the last argument is ignored; a repeated flag keeps its
    // last value, and a --parent that is not a number parses to 0, which means no parent.
    for (int i = 1; argv && i + 1 < argc; ++i) {
        if (std::wcscmp(argv[i], L"--scenario") == 0) scenarioPath = argv[i + 1];
        if (std::wcscmp(argv[i], L"--parent") == 0) parentPid = std::wcstoul(argv[i + 1], nullptr, 10);
    }
    if (argv) LocalFree(argv);
    if (scenarioPath.empty()) {
        ReportError(L"usage: fake_shell.exe --scenario FILE");
        return kExitUsage;
    }
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(scenarioPath, bytes)) {
        ReportError(L"cannot read " + scenarioPath);
        return kExitScenario;
    }
    std::vector<fakeshell::Taskbar> taskbars;
    std::wstring error;
    const std::wstring scenario = fakeshell::DecodeScenarioBytes(bytes);
    // Short-circuit order: a parse error is reported before any monitor check runs.
    if (!fakeshell::ParseScenario(scenario, taskbars, error) || !CheckMonitors(scenario, error)) {
        ReportError(error);
        return kExitScenario;
    }
    // SYNCHRONIZE is all Run needs, since the process handle becomes signalled when the parent
    // exits.
    HANDLE parent = parentPid ? OpenProcess(SYNCHRONIZE, FALSE, parentPid) : nullptr;
    if (parentPid && !parent) {
        ReportError(L"the parent process is gone");
        return kExitUsage;
    }
    fakeshell::ShellApp app;
    if (!app.Start(std::move(taskbars), error)) {
        ReportError(error);
        if (parent) CloseHandle(parent);
        return kExitScenario;
    }
    // Clears lastError so a reader sees no stale failure from an earlier start.
    ReportError(L"");
    const int code = app.Run(parent);
    if (parent) CloseHandle(parent);
    return code;
}
