// The running program, seen from another process: its UI thread, its
// resources, its overlays' rectangles, and a quit request.
#include <windows.h>

#include <cstdio>

#include "app/app.h"
#include "support/process.h"
#include "tools/bench/bench_tool.h"
#include "tools/desktop/program_overlays.h"

namespace bench {

// Prints the id of the thread that owns the program's first main-class window, its UI thread;
// returns 1 when no such window is found.
int ProgramThread() {
    const auto windows = testsupport::FindTopLevelWindows(FindProgram(), kMainWindowClass);
    if (windows.empty()) return 1;
    std::printf("%lu\n", GetWindowThreadProcessId(windows.front(), nullptr));
    return 0;
}

int ProgramStats() {
    const DWORD id = FindProgram();
    // Opened only when FindProgram found a process; 0 from it means none.
    HANDLE process = id ? OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_DUP_HANDLE, FALSE, id) : nullptr;
    if (!process) {
        std::fprintf(stderr, "the program is not running\n");
        return 1;
    }
    PrintResources("program", desktop::ReadResources(process));
    CloseHandle(process);
    fakeshell::DoubleControl control;
    // Live double objects counted for the program's process id.
    std::printf("program_live_objects=%ld\n", control.LiveObjects(id));
    return 0;
}

int QuitProgram() {
    const DWORD id = FindProgram();
    const auto windows = testsupport::FindTopLevelWindows(id, kMainWindowClass);
    if (!id || windows.empty()) return 1;
    // Opened before the quit is posted so the wait can see the exit; if opening fails or the
    // program outlives ten seconds, code stays 1 and the result is failure.
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    PostMessageW(windows.front(), WM_REMOTE_QUIT, 0, 0);
    DWORD code = 1;
    if (process && WaitForSingleObject(process, 10000) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
    if (process) CloseHandle(process);
    std::printf("program_exit_code=%lu\n", code);
    return code == 0 ? 0 : 1;
}

// One screen-coordinate line per visible overlay; returns 0 even when there are none.
int OverlayRects() {
    for (HWND window : desktop::VisibleOverlays(FindProgram())) {
        RECT r;
        if (GetWindowRect(window, &r)) std::printf("overlay=%ld,%ld,%ld,%ld\n", r.left, r.top, r.right, r.bottom);
    }
    return 0;
}

}  // namespace bench
