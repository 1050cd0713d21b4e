// One scan decision over a 200-element taskbar: the secondary taskbar's tray
// layout from its flattened element list, and the primary indicator's lines
// from a tray button's 200 text children.
#include <benchmark/benchmark.h>

#include <cwctype>
#include <string>
#include <vector>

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

}  // namespace

BENCHMARK_MAIN();
