// The two-monitor test desktop every subject runs on, and an ordinary
// application window in front for the "application" foreground state.
#include <windows.h>

#include <cstdio>

#include "tools/bench/bench_tool.h"
#include "tools/desktop/two_monitor_desktop.h"

namespace bench {

int Desktop(const wchar_t* readyFile, const wchar_t* stopFile) {
    fakeshell::DoubleRegistration registration;
    if (!registration.ok()) {
        std::fprintf(stderr, "cannot register the UI Automation double\n");
        return 1;
    }
    fakeshell::FakeShell shell;
    if (!shell.Start(desktop::TwoMonitorScenario())) {
        std::fwprintf(stderr, L"fake shell: %ls\n", shell.LastError().c_str());
        return 1;
    }
    HANDLE ready = CreateFileW(readyFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (ready == INVALID_HANDLE_VALUE) return 1;
    CloseHandle(ready);
    while (!FileExists(stopFile) && shell.running()) Sleep(200);
    return 0;
}

namespace {

LRESULT CALLBACK ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        // Kept in front: the measured subjects read it as the foreground.
        if (GetForegroundWindow() != window) SetForegroundWindow(window);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// An ordinary captioned application window in front on the primary monitor.
int Foreground(const wchar_t* readyFile, const wchar_t* stopFile) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ApplicationWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"Vornik.Kestrola.Bench.Application";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"Application", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                  640, 480, nullptr, nullptr, wc.hInstance, nullptr);
    if (!window) return 1;
    SetForegroundWindow(window);
    SetTimer(window, 1, 1000, nullptr);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    WriteNumberFile(readyFile, GetForegroundWindow() == window ? 1 : 0);
    while (!FileExists(stopFile)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 200, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    DestroyWindow(window);
    return 0;
}

}  // namespace bench
