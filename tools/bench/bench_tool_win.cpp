// The Windows side of `make bench` (tools/bench/bench.sh drives it and reads
// CPU times from /proc). One executable, one job per command; results go to
// standard output as `name=value` lines.
//
//   bench_tool.exe desktop READY_FILE STOP_FILE
//       registers the UI Automation double, shows the two-monitor desktop's
//       taskbars, creates READY_FILE and keeps them until STOP_FILE exists
//   bench_tool.exe idle-loop SECONDS
//       baseline: a hidden window, a 100 ms timer and a message loop
//   bench_tool.exe floor SECONDS
//       baseline: the reader's scan pass every 500 ms, nothing else
//   bench_tool.exe minimal SECONDS TID_FILE
//       baseline: the real reader thread, two shown layered windows and, on
//       each 100 ms tick, only the calls an idle refresh needs; writes its UI
//       thread's id to TID_FILE
//   bench_tool.exe minimal-renderer SECONDS TID_FILE
//       the same, its two windows drawn once through the program's Renderer,
//       which keeps its Direct2D render target (and the device behind it)
//       for the rest of the run as the program's does
//   bench_tool.exe foreground READY_FILE STOP_FILE
//       an ordinary application window in front until STOP_FILE exists
//   bench_tool.exe program-tid
//       the id of the running program's UI thread
//   bench_tool.exe passes
//       10 000 scan passes in this process: calls per pass, time per pass and
//       the process's resources after 100 and after 10 000 passes
//   bench_tool.exe burst
//       the real reader thread: calls in one idle second and after a wake
//   bench_tool.exe scale
//       its own fake shells in turn: the scan pass (time, calls, elements the
//       double hands out) on 1, 3 and 6 secondary taskbars with 10, 100 and
//       300 application buttons on every taskbar
//   bench_tool.exe counts [--reset]
//       the double's call counters, summed over every window
//   bench_tool.exe program-stats
//       private bytes, handles and the double's live objects of the running
//       program
//   bench_tool.exe quit-program
//       asks the running program to quit and waits for it to end
//   bench_tool.exe overlay-rects
//       the screen rectangles of the running program's visible overlays
//   bench_tool.exe click-latency CLICKS
//       a desktop, foreground test window and program of its own: the time
//       from a click on an overlay to the new label on screen, by pixels
#include <windows.h>

#include <cstdio>
#include <string>

#include "tools/bench/bench_tool.h"

using namespace bench;

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"desktop" && argc == 4) return Desktop(argv[2], argv[3]);
    if (command == L"idle-loop" && argc == 3) return IdleLoop(_wtoi(argv[2]));
    if (command == L"floor" && argc == 3) return Floor(_wtoi(argv[2]));
    if (command == L"minimal" && argc == 4) return Minimal(_wtoi(argv[2]), argv[3], false);
    if (command == L"minimal-renderer" && argc == 4) return Minimal(_wtoi(argv[2]), argv[3], true);
    if (command == L"foreground" && argc == 4) return Foreground(argv[2], argv[3]);
    if (command == L"program-tid") return ProgramThread();
    if (command == L"passes") return Passes();
    if (command == L"burst") return Burst();
    if (command == L"scale") return Scale();
    if (command == L"counts") return Counts(argc > 2 && std::wstring(argv[2]) == L"--reset");
    if (command == L"program-stats") return ProgramStats();
    if (command == L"quit-program") return QuitProgram();
    if (command == L"overlay-rects") return OverlayRects();
    if (command == L"click-latency" && argc == 3) return ClickLatency(_wtoi(argv[2]));
    std::fprintf(stderr, "usage: bench_tool desktop|idle-loop|floor|minimal|minimal-renderer|foreground|program-tid|passes|burst|scale|counts|program-stats|quit-program|overlay-rects|click-latency\n");
    return 2;
}
