#include <gtest/gtest.h>

#include <utility>

#include "reader/taskbar_snapshot.h"

namespace {
// A primary indicator of two lines in a colour of its own, and two secondary
// taskbars: every field holds a value a change can move away from.
TaskbarSnapshot Sample() {
    TaskbarSnapshot snapshot;
    PrimaryIndicator& indicator = snapshot.indicator;
    indicator.found = true;
    indicator.fresh = true;
    indicator.buttonRect = {1700, 1040, 1740, 1080};
    indicator.dpi = 96;
    indicator.lines = {{L"ENG", {1708, 1044, 1732, 1060}}, {L"US", {1710, 1062, 1730, 1076}}};
    indicator.style = {L"Segoe UI", 9.0f, 0x00FFFFFF, true};
    SecondaryTaskbarInfo entry;
    entry.hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10));
    entry.valid = true;
    entry.trayStart = 3600;
    entry.farEdge = 3840;
    entry.contentEnd = 2400;
    entry.hasContentEnd = true;
    snapshot.taskbars = {entry, entry};
    snapshot.taskbars[1].hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x20));
    return snapshot;
}
}  // namespace

// The reader publishes, and the overlays redraw, only when a pass reads
// something new: a field the comparison passes over leaves the overlays
// showing the old reading (a theme switch that changes only the text colour
// would keep the old colour). One case per compared field.
TEST(SnapshotComparison, EachFieldChangedAloneIsANewSnapshot) {
    const TaskbarSnapshot base = Sample();
    EXPECT_TRUE(SameSnapshot(base, Sample()));

    using Change = void (*)(TaskbarSnapshot&);
    const struct {
        const char* what;
        Change change;
    } changes[] = {
        {"found", [](TaskbarSnapshot& s) { s.indicator.found = false; }},
        {"fresh", [](TaskbarSnapshot& s) { s.indicator.fresh = false; }},
        {"button rectangle", [](TaskbarSnapshot& s) { s.indicator.buttonRect.right += 1; }},
        {"dpi", [](TaskbarSnapshot& s) { s.indicator.dpi = 144; }},
        {"number of lines", [](TaskbarSnapshot& s) { s.indicator.lines.pop_back(); }},
        {"a line's text", [](TaskbarSnapshot& s) { s.indicator.lines[1].text = L"UK"; }},
        {"a line's rectangle", [](TaskbarSnapshot& s) { s.indicator.lines[1].rect.top += 1; }},
        {"font name", [](TaskbarSnapshot& s) { s.indicator.style.fontName = L"Segoe UI Variable"; }},
        {"font size", [](TaskbarSnapshot& s) { s.indicator.style.fontSize = 9.5f; }},
        {"text colour", [](TaskbarSnapshot& s) { s.indicator.style.textColor = 0x00000000; }},
        {"has text colour", [](TaskbarSnapshot& s) { s.indicator.style.hasTextColor = false; }},
        {"number of taskbars", [](TaskbarSnapshot& s) { s.taskbars.pop_back(); }},
        {"taskbar window", [](TaskbarSnapshot& s) { std::swap(s.taskbars[0].hwnd, s.taskbars[1].hwnd); }},
        {"valid", [](TaskbarSnapshot& s) { s.taskbars[1].valid = false; }},
        {"vertical", [](TaskbarSnapshot& s) { s.taskbars[1].vertical = true; }},
        {"tray start", [](TaskbarSnapshot& s) { s.taskbars[1].trayStart -= 1; }},
        {"far edge", [](TaskbarSnapshot& s) { s.taskbars[1].farEdge -= 1; }},
        {"content end", [](TaskbarSnapshot& s) { s.taskbars[1].contentEnd += 1; }},
        {"has content end", [](TaskbarSnapshot& s) { s.taskbars[1].hasContentEnd = false; }},
    };
    for (const auto& c : changes) {
        TaskbarSnapshot other = Sample();
        c.change(other);
        EXPECT_FALSE(SameSnapshot(other, base)) << c.what;
        EXPECT_FALSE(SameSnapshot(base, other)) << c.what;
    }
}
