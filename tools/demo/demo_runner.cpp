// Shows the program at work on the virtual desktop for `make demo`: registers
// the UI Automation double, starts the fake shell's taskbars and the real
// program, signals that the desktop is ready for a screenshot, and tears
// everything down once the screenshot has been taken.
//
//   demo_runner.exe READY_FILE DONE_FILE
#include <windows.h>

#include <cstdio>

#include "app/app.h"
#include "support/fake_shell.h"
#include "support/process.h"

using namespace testsupport;

namespace {
constexpr DWORD kStartMs = 15000;
constexpr DWORD kOverlayWaitMs = 20000;
constexpr DWORD kScreenshotWaitMs = 120000;

bool FileExists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

bool AnyVisibleOverlay(DWORD processId) {
    for (HWND window : FindTopLevelWindows(processId, L"Vornik.Kestrola.Overlay"))
        if (IsWindowVisible(window)) return true;
    return false;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: demo_runner READY_FILE DONE_FILE\n");
        return 2;
    }
    fakeshell::DoubleRegistration registration;
    if (!registration.ok()) {
        std::fprintf(stderr, "cannot register the UI Automation double\n");
        return 1;
    }
    fakeshell::FakeShell shell;
    if (!shell.Start(fakeshell::StandardScenario())) {
        std::fwprintf(stderr, L"fake shell: %ls\n", shell.LastError().c_str());
        return 1;
    }
    ChildProcess program;
    if (!program.Start(ProgramPath(), L"")) {
        std::fprintf(stderr, "cannot start the program\n");
        return 1;
    }
    if (!WaitUntil([&] { return !FindTopLevelWindows(program.id(), kMainWindowClass).empty(); }, kStartMs)) {
        std::fprintf(stderr, "the program did not come up\n");
        return 1;
    }
    // Overlays show once the reader has published a pass; the screenshot
    // waits for one, and there is no demo without it.
    if (!WaitUntil([&] { return AnyVisibleOverlay(program.id()); }, kOverlayWaitMs)) {
        std::fprintf(stderr, "no overlay appeared on the secondary taskbar within %lu ms\n",
                     static_cast<unsigned long>(kOverlayWaitMs));
        PostMessageW(FindTopLevelWindows(program.id(), kMainWindowClass).front(), WM_REMOTE_QUIT, 0, 0);
        program.WaitForExit(kStartMs);
        return 1;
    }
    std::printf("program running, overlay visible\n");
    std::fflush(stdout);

    HANDLE ready = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
    WaitUntil([&] { return FileExists(argv[2]); }, kScreenshotWaitMs);

    PostMessageW(FindTopLevelWindows(program.id(), kMainWindowClass).front(), WM_REMOTE_QUIT, 0, 0);
    const auto exitCode = program.WaitForExit(kStartMs);
    std::printf("program exit code: %ld\n", exitCode ? static_cast<long>(*exitCode) : -1L);
    return exitCode == std::optional<DWORD>(0) ? 0 : 1;
}
