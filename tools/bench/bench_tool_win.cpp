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
#include <objbase.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "app/app.h"
#include "reader/taskbar_reader.h"
#include "reader/taskbar_scanner_win.h"
#include "support/fake_shell.h"
#include "support/layout_target_process.h"
#include "support/process.h"
#include "tools/desktop/process_resources.h"
#include "tools/desktop/program_overlays.h"
#include "tools/desktop/screen_pixels.h"
#include "tools/desktop/two_monitor_desktop.h"

using fakeshell::Call;
using fakeshell::kCallKinds;

namespace {

constexpr DWORD kReaderIdleMs = 500;
constexpr int kFirstPasses = 100;
constexpr int kAllPasses = 10000;
constexpr UINT kNotice = WM_APP + 7;

const wchar_t* const kCallNames[] = {
    L"ElementFromHandle", L"FindFirst",       L"FindFirstBuildCache", L"FindAll",
    L"FindAllBuildCache", L"BuildUpdatedCache", L"CurrentProperty",   L"GetCurrentPattern",
    L"GetDocumentRange",  L"GetAttributeValue", L"GetText",           L"TreeWalk",
    L"CreateAutomation",  L"CreateCacheRequest", L"CreateCondition",  L"GetRawViewCondition",
    L"CachedProperty",    L"GetCachedChildren",
};
static_assert(sizeof kCallNames / sizeof kCallNames[0] == kCallKinds, "one name per counted call");

bool FileExists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

LONG TotalCalls(const fakeshell::DoubleControl& control) {
    LONG total = 0;
    for (uint32_t kind = 0; kind < kCallKinds; ++kind) total += control.TotalCount(static_cast<Call>(kind));
    return total;
}

using desktop::ReadResources;
using desktop::Resources;

void PrintResources(const char* prefix, const Resources& r) {
    std::printf("%s_private_bytes=%llu\n%s_working_set=%llu\n%s_handles=%lu\n", prefix,
                static_cast<unsigned long long>(r.privateBytes), prefix,
                static_cast<unsigned long long>(r.workingSet), prefix, r.handles);
    if (r.guiCountsKnown)
        std::printf("%s_gdi_objects=%lu\n%s_user_objects=%lu\n", prefix, r.gdiObjects, prefix, r.userObjects);
    else
        std::printf("%s_gdi_objects=unavailable\n%s_user_objects=unavailable\n", prefix, prefix);
}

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

LRESULT CALLBACK IdleWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == 2) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

int IdleLoop(int seconds) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = IdleWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Vornik.Kestrola.Bench.Idle";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    if (!window) return 1;
    SetTimer(window, 1, REFRESH_PERIOD_MS, nullptr);
    SetTimer(window, 2, static_cast<UINT>(seconds) * 1000, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    DestroyWindow(window);
    return 0;
}

int Floor(int seconds) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    int passes = 0;
    {
        TaskbarScanner scanner;
        if (!scanner.openAutomation()) return 1;
        HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
        while (GetTickCount64() < end) {
            TaskbarSnapshot next;
            scanner.runPass(never, next);
            ++passes;
            WaitForSingleObject(never, kReaderIdleMs);
        }
        CloseHandle(never);
    }
    CoUninitialize();
    std::printf("floor_passes=%d\n", passes);
    return 0;
}

DWORD FindProgram();

void WriteNumberFile(const wchar_t* path, unsigned long value) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string text = std::to_string(value) + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

LRESULT CALLBACK QuietWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kNotice) return 0;  // reader passes: the minimal client does nothing more
    return DefWindowProcW(window, message, wParam, lParam);
}

// A shown topmost layered tool window with a few pixels of content, as an
// overlay is.
HWND LayeredWindow(HINSTANCE instance, const wchar_t* className, int x, int y) {
    HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE, className,
                                  L"", WS_POPUP, x, y, 8, 8, nullptr, nullptr, instance, nullptr);
    if (!window) return nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 8;
    info.bmiHeader.biHeight = -8;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    for (int i = 0; i < 64; ++i) static_cast<uint32_t*>(bits)[i] = 0x01000000;
    POINT destination = {x, y}, source = {0, 0};
    SIZE size = {8, 8};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(window, screen, &destination, &size, memory, &source, 0, &blend, ULW_ALPHA);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}

// The floor a refresh cycle can reach: the message loop, the taskbar set, the
// foreground window once, each taskbar's rectangle, visibility and DPI, the
// z-order walk from its overlay, the theme once a second. The real reader
// thread runs beside it; its notices cost only their delivery.
int Minimal(int seconds, const wchar_t* tidFile, bool withRenderer) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = QuietWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"Vornik.Kestrola.Bench.Minimal";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    HWND overlays[2] = {LayeredWindow(instance, wc.lpszClassName, desktop::kHorizontalTaskbar.left + 700,
                                      desktop::kHorizontalTaskbar.top),
                        LayeredWindow(instance, wc.lpszClassName, desktop::kVerticalTaskbar.left,
                                      desktop::kVerticalTaskbar.top + 900)};
    Renderer renderer;
    if (withRenderer) {
        PaintStyle style;
        style.fontFamily = L"Segoe UI";
        style.fontSize = 12.0f;
        const std::vector<TextRun> runs = {{L"ENG", {2.0f, 2.0f, 30.0f, 20.0f}}};
        if (!renderer.CreateFactories()) return 1;
        for (HWND overlay : overlays) {
            RECT rect;
            if (!overlay || !GetWindowRect(overlay, &rect)) return 1;
            rect.right = rect.left + 32;
            rect.bottom = rect.top + 22;
            if (!renderer.Present(overlay, rect, runs, style)) return 1;
        }
    }
    TaskbarReader reader;
    if (!window || !overlays[0] || !overlays[1] || !reader.start(window, kNotice)) return 1;
    WriteNumberFile(tidFile, GetCurrentThreadId());
    SetTimer(window, 1, REFRESH_PERIOD_MS, nullptr);
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    ULONGLONG lastTheme = 0;
    volatile LONG sink = 0;
    MSG msg;
    while (GetTickCount64() < end && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message != WM_TIMER || msg.hwnd != window) {
            DispatchMessageW(&msg);
            continue;
        }
        const ULONGLONG now = GetTickCount64();
        if (now - lastTheme >= 1000) {
            DWORD light = 1, size = sizeof(light);
            RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                         L"SystemUsesLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
            lastTheme = now;
            sink = sink + static_cast<LONG>(light);
        }
        HWND taskbars[4] = {};
        size_t count = 0;
        for (HWND found = nullptr; count < 4 && (found = FindWindowExW(nullptr, found, L"Shell_SecondaryTrayWnd",
                                                                       nullptr));)
            taskbars[count++] = found;
        sink = sink + (GetForegroundWindow() != nullptr);
        for (size_t i = 0; i < count && i < 2; ++i) {
            RECT rect;
            if (!GetWindowRect(taskbars[i], &rect)) continue;
            if (!(GetWindowLongW(taskbars[i], GWL_STYLE) & WS_VISIBLE)) continue;
            sink = sink + static_cast<LONG>(GetDpiForWindow(taskbars[i]) + rect.left);
            for (HWND above = GetWindow(overlays[i], GW_HWNDPREV); above && above != taskbars[i];
                 above = GetWindow(above, GW_HWNDPREV)) {
            }
        }
    }
    reader.stop();
    DestroyWindow(overlays[0]);
    DestroyWindow(overlays[1]);
    DestroyWindow(window);
    return 0;
}

LRESULT CALLBACK ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        // Kept in front: the measured subjects read it as the foreground.
        if (GetForegroundWindow() != window) SetForegroundWindow(window);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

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

int ProgramThread() {
    const auto windows = testsupport::FindTopLevelWindows(FindProgram(), kMainWindowClass);
    if (windows.empty()) return 1;
    std::printf("%lu\n", GetWindowThreadProcessId(windows.front(), nullptr));
    return 0;
}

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
        const Resources first = ReadResources(GetCurrentProcess());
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
        const Resources last = ReadResources(GetCurrentProcess());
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
    std::printf("idle_second_calls=%ld\nidle_second_passes=%d\n", idle, notices);
    reader.wake();
    const LONG burst = countFor(1000);
    std::printf("burst_second_calls=%ld\nburst_second_passes=%d\n", burst, notices);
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

DWORD FindProgram() {
    DWORD found = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (_wcsicmp(entry.szExeFile, L"Vornik.Kestrola.exe") == 0) found = entry.th32ProcessID;
    CloseHandle(snapshot);
    return found;
}

int ProgramStats() {
    const DWORD id = FindProgram();
    HANDLE process = id ? OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_DUP_HANDLE, FALSE, id) : nullptr;
    if (!process) {
        std::fprintf(stderr, "the program is not running\n");
        return 1;
    }
    PrintResources("program", ReadResources(process));
    CloseHandle(process);
    fakeshell::DoubleControl control;
    std::printf("program_live_objects=%ld\n", control.LiveObjects(id));
    return 0;
}

int QuitProgram() {
    const DWORD id = FindProgram();
    const auto windows = testsupport::FindTopLevelWindows(id, kMainWindowClass);
    if (!id || windows.empty()) return 1;
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    PostMessageW(windows.front(), WM_REMOTE_QUIT, 0, 0);
    DWORD code = 1;
    if (process && WaitForSingleObject(process, 10000) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
    if (process) CloseHandle(process);
    std::printf("program_exit_code=%lu\n", code);
    return code == 0 ? 0 : 1;
}

int OverlayRects() {
    for (HWND window : desktop::VisibleOverlays(FindProgram())) {
        RECT r;
        if (GetWindowRect(window, &r)) std::printf("overlay=%ld,%ld,%ld,%ld\n", r.left, r.top, r.right, r.bottom);
    }
    return 0;
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const size_t index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// Clicks the overlay on the horizontal secondary taskbar; the foreground test
// window records each layout request, and this process then changes the
// indicator's text, as the shell does after a switch (alternating labels:
// Wine reports one foreground layout, so every request names the same one).
// Each click's time runs until the overlay's pixels on screen change.
int ClickLatency(int clicks) {
    constexpr DWORD kWaitMs = 15000;
    constexpr DWORD kLabelMs = 5000;
    fakeshell::DoubleRegistration registration;
    fakeshell::FakeShell shell;
    if (!registration.ok() || !shell.Start(desktop::TwoMonitorScenario())) return 1;
    LayoutTargetProcess target;
    if (!target.Start()) return 1;
    testsupport::ChildProcess program;
    if (!program.Start(testsupport::ProgramPath(), L"")) return 1;
    HWND overlay = nullptr;
    RECT rect = {};
    if (!testsupport::WaitUntil(
            [&] {
                for (HWND window : desktop::VisibleOverlays(program.id())) {
                    if (GetWindowRect(window, &rect) && rect.top >= desktop::kHorizontalTaskbar.top &&
                        rect.left >= desktop::kHorizontalTaskbar.left &&
                        desktop::CountBrightPixels(desktop::CaptureScreen(rect), 0xC0) > 0) {
                        overlay = window;
                        return true;
                    }
                }
                return false;
            },
            kWaitMs)) {
        std::fprintf(stderr, "no overlay was presented on the horizontal secondary taskbar\n");
        return 1;
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const int x = (rect.left + rect.right) / 2, y = (rect.top + rect.bottom) / 2;
    size_t requestsSeen = 0;
    bool russian = false;
    // Turns a new layout request into the indicator's other text.
    auto mirror = [&] {
        const size_t requests = target.WaitForRequests(requestsSeen + 1, 0).size();
        if (requests <= requestsSeen) return;
        requestsSeen = requests;
        russian = !russian;
        shell.SetName(L"indicator-text", russian ? L"RUS" : L"ENG");
    };
    // The overlay's pixels once the request of every click so far has come and
    // they stop changing (hovered, not pressed).
    auto settled = [&](size_t clicksSoFar) {
        testsupport::WaitUntil([&] { return mirror(), requestsSeen >= clicksSoFar; }, kLabelMs);
        std::vector<uint32_t> last = desktop::CaptureScreen(rect);
        testsupport::WaitUntil(
            [&] {
                mirror();
                Sleep(150);
                std::vector<uint32_t> now = desktop::CaptureScreen(rect);
                const bool still = now == last;
                last = std::move(now);
                return still;
            },
            kLabelMs);
        return last;
    };
    // The two labels as they look under the resting cursor.
    desktop::ClickAt(POINT{x, y});  // the first click also brings the cursor there
    std::vector<uint32_t> looks[2];
    looks[1] = settled(1);
    desktop::ClickAt(POINT{x, y});
    looks[0] = settled(2);
    if (looks[0] == looks[1] || requestsSeen < 2 || russian) {
        std::fprintf(stderr, "the overlay did not show a new label after a click (requests %zu, same look %d)\n",
                     requestsSeen, looks[0] == looks[1] ? 1 : 0);
        return 1;
    }
    std::vector<double> latencies;
    int missed = 0;
    for (int i = 0; i < clicks; ++i) {
        const std::vector<uint32_t>& expected = looks[russian ? 0 : 1];
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        desktop::ClickAt(POINT{x, y});
        bool shown = false;
        const ULONGLONG deadline = GetTickCount64() + kLabelMs;
        while (!shown && GetTickCount64() < deadline) {
            mirror();
            shown = desktop::CaptureScreen(rect) == expected;
            if (!shown) Sleep(1);
        }
        QueryPerformanceCounter(&end);
        if (shown)
            latencies.push_back(1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                                static_cast<double>(frequency.QuadPart));
        else
            ++missed;
        settled(static_cast<size_t>(i) + 3);
    }
    std::printf("click_count=%zu\nclick_missed=%d\n", latencies.size(), missed);
    if (!latencies.empty())
        std::printf("click_p50_ms=%.1f\nclick_p95_ms=%.1f\nclick_max_ms=%.1f\n", Percentile(latencies, 0.5),
                    Percentile(latencies, 0.95), *std::max_element(latencies.begin(), latencies.end()));
    const auto windows = testsupport::FindTopLevelWindows(program.id(), kMainWindowClass);
    if (!windows.empty()) PostMessageW(windows.front(), WM_REMOTE_QUIT, 0, 0);
    program.WaitForExit(10000);
    return 0;
}

}  // namespace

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
    if (command == L"counts") return Counts(argc > 2 && std::wstring(argv[2]) == L"--reset");
    if (command == L"program-stats") return ProgramStats();
    if (command == L"quit-program") return QuitProgram();
    if (command == L"overlay-rects") return OverlayRects();
    if (command == L"click-latency" && argc == 3) return ClickLatency(_wtoi(argv[2]));
    std::fprintf(stderr, "usage: bench_tool desktop|idle-loop|floor|minimal|minimal-renderer|foreground|program-tid|passes|burst|counts|program-stats|quit-program|overlay-rects|click-latency\n");
    return 2;
}
