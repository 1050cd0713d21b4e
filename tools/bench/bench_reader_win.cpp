// The reader alone: calls, time and resources per scan pass in this process,
// the real reader thread's cadence, and the double's call counters.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cwchar>

#include "reader/taskbar_reader.h"
#include "reader/taskbar_scanner_win.h"
#include "tools/bench/bench_tool.h"

using fakeshell::Call;
using fakeshell::kCallKinds;

namespace bench {
namespace {

constexpr int kFirstPasses = 100;
constexpr int kAllPasses = 10000;

}  // namespace

int Passes() {
    fakeshell::DoubleControl control;
    if (!control.ok()) return 1;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        TaskbarScanner scanner;
        if (!scanner.openAutomation()) return 1;
        HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        TaskbarSnapshot next;
        for (int i = 0; i < kFirstPasses; ++i) scanner.runPass(never, next);
        std::printf("pass_taskbars=%zu\npass_indicator_found=%d\n", next.taskbars.size(),
                    next.indicator.found ? 1 : 0);
        const desktop::Resources first = desktop::ReadResources(GetCurrentProcess());
        control.ResetCounts();
        scanner.runPass(never, next);
        std::printf("calls_per_pass=%ld\n", TotalCalls(control));
        for (uint32_t kind = 0; kind < kCallKinds; ++kind) {
            const LONG count = control.TotalCount(static_cast<Call>(kind));
            if (count) std::wprintf(L"calls_per_pass_%ls=%ld\n", kCallNames[kind], count);
        }
        const ULONGLONG start = GetTickCount64();
        for (int i = kFirstPasses + 1; i < kAllPasses; ++i) scanner.runPass(never, next);
        const ULONGLONG elapsed = GetTickCount64() - start;
        const desktop::Resources last = desktop::ReadResources(GetCurrentProcess());
        std::printf("pass_ms=%.3f\n", static_cast<double>(elapsed) / (kAllPasses - kFirstPasses - 1));
        PrintResources("after100", first);
        PrintResources("after10000", last);
        std::printf("live_objects=%ld\n", control.LiveObjects());
        CloseHandle(never);
    }
    CoUninitialize();
    std::printf("live_objects_after_release=%ld\n", control.LiveObjects());
    return 0;
}

// The real reader thread with its own cadence: calls and notices in one idle
// second, then in the second after a wake.
int Burst() {
    fakeshell::DoubleControl control;
    if (!control.ok()) return 1;
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    TaskbarReader reader;
    if (!window || !reader.start(window, kNotice)) return 1;
    // Passes are told by the reader's look-ups of the primary taskbar, one a
    // pass; notices come only with a new snapshot.
    const HWND primary = FindWindowW(L"Shell_TrayWnd", nullptr);
    int notices = 0;
    auto countFor = [&](DWORD ms) {
        notices = 0;
        control.ResetCounts();
        const ULONGLONG end = GetTickCount64() + ms;
        MSG msg;
        while (GetTickCount64() < end) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                if (msg.message == kNotice) ++notices;
        }
        return TotalCalls(control);
    };
    countFor(1500);  // settle: first pass and style read done
    const LONG idle = countFor(1000);
    std::printf("idle_second_calls=%ld\nidle_second_passes=%ld\nidle_second_notices=%d\n", idle,
                control.Count(Call::ElementFromHandle, primary), notices);
    reader.wake();
    const LONG burst = countFor(1000);
    std::printf("burst_second_calls=%ld\nburst_second_passes=%ld\nburst_second_notices=%d\n", burst,
                control.Count(Call::ElementFromHandle, primary), notices);
    reader.stop();
    DestroyWindow(window);
    return 0;
}

int Counts(bool reset) {
    fakeshell::DoubleControl control;
    if (!control.ok()) return 1;
    std::printf("calls_total=%ld\n", TotalCalls(control));
    if (reset) control.ResetCounts();
    return 0;
}

}  // namespace bench
