// One scan decision over a 200-element taskbar (the secondary taskbar's tray
// layout from its flattened element list, the primary indicator's lines from
// a tray button's 200 text children) and the decision work of a refresh over
// two overlays, idle and after a snapshot that changed nothing on screen.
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

// Two overlays as the refresh sees them: the primary indicator, each
// secondary taskbar with its entry and monitor, an ordinary window in front.
struct TwoOverlays {
    struct Bar {
        ElementRect rect;
        TaskbarView entry;
        ElementRect monitor;
    };
    IndicatorView indicator;
    Bar bars[2] = {{{960, 1032, 1920, 1080}, {false, 1800, 1352, true}, {960, 0, 1920, 1080}},
                   {{1848, 0, 1920, 1032}, {true, 960, 344, true}, {960, 0, 1920, 1080}}};
    ForegroundFacts foreground;

    TwoOverlays() {
        indicator.found = indicator.fresh = true;
        indicator.buttonRect = {768, 1032, 816, 1080};
        indicator.lines = {{L"ENG", {777, 1046, 807, 1066}}};
        indicator.fontName = L"Segoe UI";
        indicator.fontSize = 9.0f;
        indicator.textColor = 0xFFFFFF;
        indicator.hasTextColor = true;
        foreground.exists = true;
        foreground.className = L"Notepad";
        foreground.rectRead = true;
        foreground.rect = {100, 100, 700, 500};
        foreground.monitor = {0, 0, 960, 1080};
    }
    bool Hidden(const Bar& bar) const {
        HideFacts facts;
        facts.hasValidEntry = facts.taskbarExists = facts.rectRead = true;
        facts.onScreen = IsMostlyOnMonitor(bar.rect, bar.monitor);
        facts.fullScreenApp = IsFullScreen(foreground);
        return FirstHideReason(facts) != HideReason::None;
    }
    ContentInputs InputsOf(const Bar& bar, uint64_t snapshotNumber) const {
        return {snapshotNumber, bar.rect, 96, 0x04090409, true};
    }
};

// What an overlay last presented.
struct Presented {
    ContentInputs inputs;
    ElementRect rect;
    std::vector<TextRun> runs;
    PaintStyle style;
};

// The content, place and backplate of one overlay, compared with what it
// presented; true when there is something new to present.
bool ComputeAndCompare(const TwoOverlays& overlays, const TwoOverlays::Bar& bar, const ContentInputs& inputs,
                       Presented& last) {
    const float scale = ScaleForDpi(inputs.dpi);
    OverlayContent content = ComputeContent(overlays.indicator, bar.entry.vertical, bar.rect.bottom - bar.rect.top,
                                            scale, L"ENG", 24.0f, inputs.darkTaskbar);
    const Placement place = PlaceOverlay(bar.rect, bar.entry, scale, content.widthDip, content.heightDip);
    content.style.backplate = NeedsBackplate(bar.entry, place.rect, place.gap);
    last.inputs = inputs;
    if (SamePresentation(place.rect, content.runs, content.style, last.rect, last.runs, last.style)) return false;
    last.rect = place.rect;
    last.runs = content.runs;
    last.style = content.style;
    return true;
}

// An idle refresh over two overlays: per overlay the hide rules, then its
// inputs found equal to those of what it presented, so nothing is computed.
void IdleRefreshOfTwoOverlays(benchmark::State& state) {
    const TwoOverlays overlays;
    Presented presented[2];
    for (int i = 0; i < 2; ++i) ComputeAndCompare(overlays, overlays.bars[i], overlays.InputsOf(overlays.bars[i], 1),
                                                  presented[i]);
    for (auto _ : state) {
        int computed = 0;
        for (int i = 0; i < 2; ++i) {
            if (overlays.Hidden(overlays.bars[i])) continue;
            if (!SameContentInputs(overlays.InputsOf(overlays.bars[i], 1), presented[i].inputs)) ++computed;
        }
        if (computed != 0) state.SkipWithError("an idle refresh found new inputs");
    }
}
BENCHMARK(IdleRefreshOfTwoOverlays);

// A refresh after a new snapshot that changed nothing on screen: per overlay
// the hide rules, the content, place and backplate, and the comparison that
// finds nothing new.
void NewSnapshotRefreshOfTwoOverlays(benchmark::State& state) {
    const TwoOverlays overlays;
    Presented presented[2];
    uint64_t snapshotNumber = 1;
    for (int i = 0; i < 2; ++i) ComputeAndCompare(overlays, overlays.bars[i], overlays.InputsOf(overlays.bars[i], 1),
                                                  presented[i]);
    for (auto _ : state) {
        ++snapshotNumber;
        bool presentedAgain = false;
        for (int i = 0; i < 2; ++i) {
            if (overlays.Hidden(overlays.bars[i])) continue;
            const ContentInputs inputs = overlays.InputsOf(overlays.bars[i], snapshotNumber);
            if (SameContentInputs(inputs, presented[i].inputs)) continue;
            presentedAgain |= ComputeAndCompare(overlays, overlays.bars[i], inputs, presented[i]);
        }
        if (presentedAgain) state.SkipWithError("an unchanged snapshot found something new to present");
    }
}
BENCHMARK(NewSnapshotRefreshOfTwoOverlays);

}  // namespace

BENCHMARK_MAIN();
