// desktop_probe: the checks the hosted Windows runner makes on the real
// program, one command per step, written to run the same on Windows and under
// Wine on the test desktop.
//
//   desktop_probe start EXE              start it; wait for its instance window
//   desktop_probe alive SECONDS          it keeps running, showing no message box
//   desktop_probe dump EXE OUTDIR        EXE --dump; copy the report to OUTDIR
//   desktop_probe quit                   post its quit message; exit code 0
//   desktop_probe gone SECONDS           no instance runs (within SECONDS)
//   desktop_probe screenshot FILE.bmp    the whole virtual screen
//   desktop_probe serve DIR PORTFILE [SECONDS]   HTTP GET of DIR's files
//   desktop_probe indicator SECONDS      the primary taskbar shows the input indicator
//   desktop_probe standin EDGE           a stand-in secondary taskbar (top, bottom,
//                                        left, right) that stays until `standin stop`
//   desktop_probe overlay SECONDS        the program's overlay over the stand-in: visible,
//                                        directly above it, where its placement puts it
//   desktop_probe pixels SECONDS         the copy's text pixels against the original's
//   desktop_probe click SECONDS          a click on the overlay switches the layout of
//                                        the probe's window in front, which stays in front
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>

#include "tools/ci/probe.h"

namespace probe {

void Say(const wchar_t* format, ...) {
    wchar_t line[1024];
    va_list args;
    va_start(args, format);
    if (std::vswprintf(line, sizeof line / sizeof line[0], format, args) < 0) line[0] = L'\0';
    va_end(args);
    std::fputws(line, stdout);
    std::fputws(L"\n", stdout);
    std::fflush(stdout);
}

}  // namespace probe

namespace {

void MakeDpiAware() {
    // Screen coordinates and pixels unscaled; the manifest-free way.
    using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto setContext =
        user32 ? reinterpret_cast<SetContext>(
                     reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")))
               : nullptr;
    if (!setContext || !setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) SetProcessDPIAware();
}

int Usage() {
    std::fputws(L"usage: desktop_probe start EXE | alive SECONDS | dump EXE OUTDIR | quit | gone SECONDS |\n"
                L"       screenshot FILE.bmp | serve DIR PORTFILE [SECONDS] | indicator SECONDS |\n"
                L"       standin top|bottom|left|right|stop | overlay SECONDS | pixels SECONDS | click SECONDS\n",
                stderr);
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    MakeDpiAware();
    if (argc < 2) return Usage();
    const std::wstring command = argv[1];
    if (command == L"start" && argc == 3) return probe::StartProgram(argv[2]);
    if (command == L"alive" && argc == 3) return probe::StayAlive(std::wcstoul(argv[2], nullptr, 10));
    if (command == L"dump" && argc == 4) return probe::RunDump(argv[2], argv[3]);
    if (command == L"quit" && argc == 2) return probe::QuitProgram();
    if (command == L"gone" && argc == 3) return probe::WaitUntilGone(std::wcstoul(argv[2], nullptr, 10));
    if (command == L"screenshot" && argc == 3) return probe::SaveScreenshot(argv[2]);
    if (command == L"serve" && (argc == 4 || argc == 5)) {
        return probe::ServeFiles(argv[2], argv[3], argc == 5 ? std::wcstoul(argv[4], nullptr, 10) : 900);
    }
    if (command == L"indicator" && argc == 3) return probe::WaitForIndicator(std::wcstoul(argv[2], nullptr, 10));
    if (command == L"standin" && argc == 3) {
        if (std::wstring(argv[2]) == L"stop") return probe::StopStandIn();
        const int started = probe::StartStandIn(argv[2]);
        if (started != 2) return started;
    }
    if (command == L"standin-window" && argc == 4) {
        return probe::RunStandInWindow(argv[2], static_cast<COLORREF>(std::wcstoul(argv[3], nullptr, 16)));
    }
    if (command == L"overlay" && argc == 3) return probe::CheckOverlay(std::wcstoul(argv[2], nullptr, 10));
    if (command == L"pixels" && argc == 3) return probe::CompareTextPixels(std::wcstoul(argv[2], nullptr, 10));
    if (command == L"click" && argc == 3) return probe::CheckClick(std::wcstoul(argv[2], nullptr, 10));
    return Usage();
}
