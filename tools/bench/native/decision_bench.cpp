// One scan decision over a 200-element taskbar (the secondary taskbar's tray
// layout from its flattened element list, the primary indicator's lines from
// a tray button's 200 text children) and the decision work of one idle
// refresh over two overlays (nothing changed: no presentation).
#include <benchmark/benchmark.h>

#include <cwctype>
#include <string>
#include <vector>

#include "overlay/overlay_rules.h"
#include "overlay/overlay_update.h"
#include "reader/indicator_decisions.h"
#include "reader/tray_decisions.h"

namespace {

constexpr int kElements = 200;

// A 1920 px bar: app buttons on the left, then tray buttons, some off-screen.
std::vector<TaskbarElementRecord> TaskbarElements() {
    std::vector<TaskbarElementRecord> elements;
    for (int i = 0; i < kElements; ++i) {
        TaskbarElementRecord e;
        const int32_t left = i * 9;
        e.rect = {left, 1032, left + 8, 1080};
        e.offscreen = i % 17 == 0;
        e.className = i < 150 ? L"Taskbar.TaskListButtonAutomationPeer" : L"SystemTray.NormalButton";
        elements.push_back(e);
    }
    return elements;
}

void TrayLayoutOf200Elements(benchmark::State& state) {
    const ElementRect window = {0, 1032, 1920, 1080};
    const std::vector<TaskbarElementRecord> elements = TaskbarElements();
    const PreviousTray previous = {true, false, 1350, 1920};
    for (auto _ : state) benchmark::DoNotOptimize(computeTrayLayout(window, elements, &previous, 96));
}
BENCHMARK(TrayLayoutOf200Elements);

bool IsLetter(wchar_t c) { return std::iswalpha(c) != 0; }

void IndicatorLinesOf200Children(benchmark::State& state) {
    std::vector<TextChildRecord> children;
    for (int i = 0; i < kElements; ++i) {
        TextChildRecord child;
        child.automationId = i % 3 == 0 ? L"InnerTextBlock" : L"Other";
        child.name = i % 5 == 0 ? std::wstring(L"\u200E") + L"ENG" : L"\uE995";
        child.rect = {1737, 1046 - i % 7, 1767, 1066};
        children.push_back(child);
    }
    for (auto _ : state) {
        ButtonLines lines = collectButtonLines(children, IsLetter);
        sortLinesByTop(lines.lines);
        benchmark::DoNotOptimize(joinLineTexts(lines.lines));
    }
}
BENCHMARK(IndicatorLinesOf200Children);

// Per overlay: the hide rules, content, placement, backplate and the
// comparison with what is on screen, which finds nothing new.
void IdleRefreshOfTwoOverlays(benchmark::State& state) {
    IndicatorView indicator;
    indicator.found = indicator.fresh = true;
    indicator.buttonRect = {768, 1032, 816, 1080};
    indicator.lines = {{L"ENG", {777, 1046, 807, 1066}}};
    indicator.fontName = L"Segoe UI";
    indicator.fontSize = 9.0f;
    indicator.textColor = 0xFFFFFF;
    indicator.hasTextColor = true;
    struct Bar {
        ElementRect rect;
        TaskbarView entry;
        ElementRect monitor;
    };
    const Bar bars[] = {{{960, 1032, 1920, 1080}, {false, 1720, 1352, true}, {960, 0, 1920, 1080}},
                        {{1848, 0, 1920, 1032}, {true, 880, 344, true}, {960, 0, 1920, 1080}}};
    ForegroundFacts foreground;
    foreground.exists = true;
    foreground.className = L"Notepad";
    foreground.rectRead = true;
    foreground.rect = {100, 100, 700, 500};
    foreground.monitor = {0, 0, 960, 1080};
    // What the previous refresh presented.
    struct Shown {
        ElementRect rect;
        std::vector<TextRun> runs;
        PaintStyle style;
    } shown[2];
    auto update = [&](const Bar& bar, Shown& last) {
        HideFacts facts;
        facts.hasValidEntry = facts.taskbarExists = facts.rectRead = true;
        facts.onScreen = IsMostlyOnMonitor(bar.rect, bar.monitor);
        facts.fullScreenApp = IsFullScreen(foreground);
        if (FirstHideReason(facts) != HideReason::None) return false;
        const float scale = ScaleForDpi(96);
        const OverlayContent content = ComputeContent(indicator, bar.entry.vertical, bar.rect.bottom - bar.rect.top,
                                                      scale, L"ENG", 24.0f, true);
        const Placement place = PlaceOverlay(bar.rect, bar.entry, scale, content.widthDip, content.heightDip);
        PaintStyle style = content.style;
        style.backplate = NeedsBackplate(bar.entry, place.rect, place.gap);
        if (SamePresentation(place.rect, content.runs, style, last.rect, last.runs, last.style)) return false;
        last = {place.rect, content.runs, style};
        return true;
    };
    for (const Bar& bar : bars) update(bar, shown[&bar - bars]);
    for (auto _ : state) {
        bool presented = false;
        for (int i = 0; i < 2; ++i) presented |= update(bars[i], shown[i]);
        if (presented) state.SkipWithError("an idle refresh found something new to present");
    }
}
BENCHMARK(IdleRefreshOfTwoOverlays);

}  // namespace

BENCHMARK_MAIN();
