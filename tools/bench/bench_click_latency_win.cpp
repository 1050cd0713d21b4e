// Click to new label on screen: a desktop, foreground test window and program
// of its own; each click's time runs until the overlay's pixels change.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/app.h"
#include "support/fake_shell.h"
#include "support/layout_target_process.h"
#include "support/process.h"
#include "tools/bench/bench_tool.h"
#include "tools/desktop/program_overlays.h"
#include "tools/desktop/screen_pixels.h"
#include "tools/desktop/two_monitor_desktop.h"

namespace bench {
namespace {

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const size_t index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

}  // namespace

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

}  // namespace bench
