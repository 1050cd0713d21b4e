// Soak test: the real program on the two-monitor desktop's taskbars while the
// desktop churns (taskbars removed and added, shown and hidden, the shell
// restarted, the indicator text and the themes changing, a taskbar raised to
// the top of the z-order, clicks on the overlays). The program must never
// die, never show a message box, end with exit code 0 on the quit request,
// leave none of the double's UI Automation objects alive, and hold about as
// many handles and bytes at the end as after its first 20 seconds.
//
//   soak.exe [SECONDS]      (default 120; SOAK_SECONDS overrides)
//
// Exit code 0 when every check holds; the failures are printed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/fake_shell.h"
#include "support/process.h"
#include "tools/desktop/process_resources.h"
#include "tools/desktop/program_overlays.h"
#include "tools/desktop/two_monitor_desktop.h"

using namespace testsupport;

namespace {

constexpr DWORD kStartMs = 15000;
constexpr DWORD kStepMs = 150;
constexpr ULONGLONG kSettledMs = 20000;
constexpr DWORD kQuitMs = 10000;
// Allowance between the figures after 20 s and at the end: a few handles that
// Wine or a restart may keep a moment longer, and heap that the allocator
// keeps for reuse.
constexpr long kHandleAllowance = 8;
constexpr long long kPrivateBytesAllowance = 2 * 1024 * 1024;

int g_failures = 0;

void Fail(const char* what) {
    std::printf("FAIL: %s\n", what);
    std::fflush(stdout);
    ++g_failures;
}

int SoakSeconds(int argc, wchar_t** argv) {
    wchar_t value[16] = {};
    if (GetEnvironmentVariableW(L"SOAK_SECONDS", value, 16) > 0) return _wtoi(value);
    return argc > 1 ? _wtoi(argv[1]) : 120;
}

desktop::Resources Measure(const ChildProcess& program) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_DUP_HANDLE, FALSE,
                                 program.id());
    desktop::Resources r = desktop::ReadResources(process);
    if (process) CloseHandle(process);
    return r;
}

void Print(const char* when, const desktop::Resources& r, size_t windows) {
    std::printf("%s: private bytes %llu, working set %llu, handles %lu, windows %zu\n", when,
                static_cast<unsigned long long>(r.privateBytes), static_cast<unsigned long long>(r.workingSet),
                r.handles, windows);
    std::fflush(stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int seconds = SoakSeconds(argc, argv);
    fakeshell::DoubleRegistration registration;
    fakeshell::DoubleControl control;
    fakeshell::FakeShell shell;
    if (!registration.ok() || !control.ok()) {
        std::printf("FAIL: cannot set up the UI Automation double\n");
        return 1;
    }
    if (!shell.Start(desktop::TwoMonitorScenario())) {
        std::wprintf(L"FAIL: fake shell: %ls\n", shell.LastError().c_str());
        return 1;
    }
    ChildProcess program;
    if (!program.Start(ProgramPath(), L"") ||
        !WaitUntil([&] { return !FindTopLevelWindows(program.id(), kMainWindowClass).empty(); }, kStartMs)) {
        std::printf("FAIL: the program did not come up\n");
        return 1;
    }

    const wchar_t* const labels[] = {L"ENG", L"RUS", L"DEU", L"\u0420\u0423\u0421"};
    bool light = false;
    int step = 0;
    int restarts = 0;
    int flips = 0;
    int clicks = 0;
    // One churn action per step, in turn; each leaves the desktop whole again
    // within two steps so that the program sees every kind of change.
    const std::vector<std::function<bool()>> actions = {
        [&] { return shell.SetName(L"indicator-text", labels[step % 4]); },
        [&] { return shell.RemoveTaskbar(L"horizontal"); },
        [&] { return shell.AddTaskbar(desktop::HorizontalTaskbarLines()); },
        [&] { light = !light; return shell.SetTheme(L"primary", light) && shell.SetTheme(L"vertical", light); },
        [&] { return shell.ShowTaskbar(L"vertical", false); },
        [&] { return shell.ShowTaskbar(L"vertical", true); },
        [&] {
            // The taskbar raised to the top of the topmost band, above any overlay.
            HWND bar = shell.Taskbar(L"horizontal");
            return bar && SetWindowPos(bar, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        },
        [&] {
            const std::vector<HWND> overlays = desktop::VisibleOverlays(program.id());
            if (!overlays.empty()) {
                desktop::ClickOn(overlays[static_cast<size_t>(step) % overlays.size()]);
                ++clicks;
            }
            return true;
        },
        [&] {
            if ((flips + restarts) % 2 == 0) return ++flips, shell.SetTheme(L"horizontal", !light);
            ++restarts;
            return shell.Restart();
        },
    };

    const ULONGLONG start = GetTickCount64();
    const ULONGLONG end = start + static_cast<ULONGLONG>(seconds) * 1000;
    bool settledTaken = false;
    desktop::Resources settled;
    while (GetTickCount64() < end) {
        if (!actions[static_cast<size_t>(step) % actions.size()]()) {
            std::wprintf(L"FAIL: desktop change %d refused: %ls\n", step, shell.LastError().c_str());
            ++g_failures;
            break;
        }
        ++step;
        Sleep(kStepMs);  // the pace of the churn, not a wait for a result
        if (!program.Running()) {
            Fail("the program ended during the churn");
            break;
        }
        if (!FindTopLevelWindows(program.id(), L"#32770").empty()) {
            Fail("the program showed a message box");
            break;
        }
        if (!settledTaken && GetTickCount64() - start >= kSettledMs) {
            settled = Measure(program);
            Print("after 20 s", settled, CountWindowsOf(program.id()));
            settledTaken = true;
        }
    }
    std::printf("churn: %d changes, %d shell restarts, %d extra theme flips, %d clicks\n", step, restarts, flips,
                clicks);

    if (g_failures == 0) {
        // The desktop whole again and quiet for a moment before the last figures.
        shell.Stop();
        if (!shell.Start(desktop::TwoMonitorScenario())) Fail("the desktop did not come back");
        // Two reader passes over the settled desktop before the last figures.
        control.ResetCounts();
        const HWND bar = shell.Taskbar(L"horizontal");
        if (!WaitUntil([&] { return control.Count(fakeshell::Call::ElementFromHandle, bar) >= 2; }, kStartMs))
            Fail("the reader made no passes over the settled desktop");
        const desktop::Resources last = Measure(program);
        Print("at the end", last, CountWindowsOf(program.id()));
        if (settledTaken) {
            if (static_cast<long>(last.handles) - static_cast<long>(settled.handles) > kHandleAllowance)
                Fail("handles grew beyond the allowance");
            if (static_cast<long long>(last.privateBytes) - static_cast<long long>(settled.privateBytes) >
                kPrivateBytesAllowance)
                Fail("private bytes grew beyond the allowance");
        } else {
            Fail("the soak ended before the 20 s figures");
        }
    }

    const auto windows = FindTopLevelWindows(program.id(), kMainWindowClass);
    if (!windows.empty()) PostMessageW(windows.front(), WM_REMOTE_QUIT, 0, 0);
    const auto exitCode = program.WaitForExit(kQuitMs);
    if (exitCode != std::optional<DWORD>(0)) {
        std::printf("FAIL: exit code on the quit request: %ld\n", exitCode ? static_cast<long>(*exitCode) : -1L);
        ++g_failures;
    }
    const LONG live = control.LiveObjects(program.id());
    if (live != 0) {
        std::printf("FAIL: %ld UI Automation objects of the double still alive in the ended program\n", live);
        ++g_failures;
    }
    std::printf(g_failures == 0 ? "soak: passed\n" : "soak: failed\n");
    return g_failures == 0 ? 0 : 1;
}
