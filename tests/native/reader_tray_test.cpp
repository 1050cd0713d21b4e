/*
 * Tests how the tray's start and the end of the app buttons are found along a taskbar.
 * computeTrayLayout takes the taskbar window's rectangle, element records (rectangle, off-screen
 * flag, class name), an optional previous layout and the DPI. The taskbar is vertical only when it
 * is taller than it is wide, and every position is then measured on y. Elements whose class starts
 * with SystemTray. mark the tray. When none qualifies, the tray start falls back on the previous
 * layout's distance from the far edge, or on trayMargin.
 */
#include "reader/tray_decisions.h"

#include <gtest/gtest.h>

#include <utility>

namespace {
const ElementRect kHorizontal{1920, 1040, 3840, 1080};  // 1920 wide, 40 high
const ElementRect kVertical{1920, 0, 1980, 1080};       // 60 wide, 1080 high

TaskbarElementRecord tray(ElementRect r) { return {r, false, L"SystemTray.NormalButton"}; }
TaskbarElementRecord app(ElementRect r) { return {r, false, L"Taskbar.TaskListButtonAutomationPeer"}; }
}  // namespace

TEST(TrayMargin, ScalesEightPixelsWithDpi) {
    struct Case { uint32_t dpi; int32_t margin; };
    // The 8 px margin scales as dpi × 8 / 96, rounded to nearest with halves going up. So 102
    // gives 8.5 and then 9, 90 gives 7.5 and then 8, and 84 gives 7; a dpi of 0 is taken as 96.
    const Case cases[] = {{0, 8}, {96, 8}, {120, 10}, {144, 12}, {192, 16}, {102, 9}, {108, 9}, {90, 8}, {84, 7}};
    for (const Case& c : cases) EXPECT_EQ(trayMargin(c.dpi), c.margin) << "dpi " << c.dpi;
}

TEST(ComputeTrayLayout, TrayStartAndContentEndOnHorizontalTaskbar) {
    const std::vector<TaskbarElementRecord> elements = {
        app({2000, 1040, 2300, 1080}),
        app({2300, 1040, 2620, 1080}),
        tray({2820, 1040, 2860, 1080}),
        tray({2900, 1040, 2940, 1080}),
        {{2700, 1040, 2760, 1080}, false, L"SystemTray.OmniButton"},
    };
    const TrayLayout layout = computeTrayLayout(kHorizontal, elements, nullptr, 96);
    EXPECT_FALSE(layout.vertical);
    // The tray starts at the nearest tray element, here the OmniButton at 2700 rather than a
    // NormalButton. The content end is the far edge of the last app button, 2620.
    EXPECT_EQ(layout.trayStart, 2700);
    EXPECT_EQ(layout.farEdge, 3840);
    EXPECT_TRUE(layout.hasContentEnd);
    EXPECT_EQ(layout.contentEnd, 2620);
}

TEST(ComputeTrayLayout, VerticalTaskbarWorksOnY) {
    const std::vector<TaskbarElementRecord> elements = {
        app({1920, 100, 1980, 160}),
        app({1920, 160, 1980, 220}),
        tray({1920, 900, 1980, 940}),
    };
    const TrayLayout layout = computeTrayLayout(kVertical, elements, nullptr, 96);
    EXPECT_TRUE(layout.vertical);
    EXPECT_EQ(layout.trayStart, 900);
    EXPECT_EQ(layout.farEdge, 1080);
    EXPECT_TRUE(layout.hasContentEnd);
    // On a vertical taskbar, top and bottom take the roles of left and right: content ends at 220,
    // and the far edge is the window's bottom.
    EXPECT_EQ(layout.contentEnd, 220);
}

TEST(ComputeTrayLayout, SquareWindowIsHorizontal) {
    // A 100 × 100 window is not taller than it is wide, so it counts as horizontal.
    const TrayLayout layout = computeTrayLayout({0, 0, 100, 100}, {tray({60, 0, 80, 100})}, nullptr, 96);
    EXPECT_FALSE(layout.vertical);
    EXPECT_EQ(layout.trayStart, 60);
    EXPECT_EQ(layout.farEdge, 100);
}

TEST(ComputeTrayLayout, IgnoresOffscreenAndEmptyElements) {
    // Off-screen records, and rectangles with no width or an inverted one, are ignored whatever
    // their class. Only the tray at 3000 and the app ending at 2100 remain.
    const std::vector<TaskbarElementRecord> elements = {
        {{2100, 1040, 2140, 1080}, true, L"SystemTray.NormalButton"},  // off-screen tray
        tray({2200, 1040, 2200, 1080}),                                // no width
        tray({2250, 1080, 2290, 1040}),                                // inverted
        {{2000, 1040, 2600, 1080}, true, L"Taskbar.TaskListButton"},   // off-screen app
        app({2000, 1040, 2000, 1080}),
        app({2000, 1040, 2100, 1080}),
        tray({3000, 1040, 3040, 1080}),
    };
    const TrayLayout layout = computeTrayLayout(kHorizontal, elements, nullptr, 96);
    EXPECT_EQ(layout.trayStart, 3000);
    EXPECT_TRUE(layout.hasContentEnd);
    EXPECT_EQ(layout.contentEnd, 2100);
}

TEST(ComputeTrayLayout, ContentEndsBeforeTheTray) {
    // The tray (a lone clock, as on a secondary taskbar) starts at 3700 on a
    // 1920 px taskbar (1920..3840); horizontal, and the same turned on its side.
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> apps;  // near and far edges
        bool hasContentEnd;
        int32_t contentEnd;
    };
    // An app button ending at or before the tray start counts by its far edge. One that starts
    // before the tray start but runs past it counts by its near edge only. One that starts at or
    // past the tray start does not count. The content end is the largest of these values.
    const Case cases[] = {
        {"buttons before the tray", {{2000, 2100}, {2100, 2200}}, true, 2200},
        {"a button ending exactly at the tray start", {{2000, 2100}, {3650, 3700}}, true, 3700},
        {"beyond the tray start", {{3700, 3710}, {3750, 3800}}, false, 0},
        // 613 px wide, from 3227 to the screen's edge: believed to begin at 3227 only.
        {"a button stretched to the edge", {{2000, 2100}, {3227, 3840}}, true, 3227},
        {"a stretched button that begins under the overlay", {{3660, 3840}}, true, 3660},
        {"a stretched button before the last real one", {{2000, 3760}, {2100, 2200}}, true, 2200},
    };
    for (const Case& c : cases) {
        for (bool vertical : {false, true}) {
            std::vector<TaskbarElementRecord> elements;
            // Maps a span on the 1920..3840 axis onto a 60-wide vertical taskbar by moving it up
            // by 1920, so both orientations see the same layout.
            const auto across = [&](int32_t nearEdge, int32_t farEdge) {
                return vertical ? ElementRect{0, nearEdge - 1920, 60, farEdge - 1920}
                                : ElementRect{nearEdge, 1040, farEdge, 1080};
            };
            for (const auto& span : c.apps) elements.push_back(app(across(span.first, span.second)));
            elements.push_back(tray(across(3700, 3796)));
            const ElementRect window = vertical ? ElementRect{0, 0, 60, 1920} : kHorizontal;
            const TrayLayout layout = computeTrayLayout(window, elements, nullptr, 96);
            const int32_t shift = vertical ? 1920 : 0;
            EXPECT_EQ(layout.trayStart, 3700 - shift) << c.what << (vertical ? " (vertical)" : "");
            EXPECT_EQ(layout.hasContentEnd, c.hasContentEnd) << c.what << (vertical ? " (vertical)" : "");
            if (c.hasContentEnd) {
                EXPECT_EQ(layout.contentEnd, c.contentEnd - shift) << c.what;
            }
        }
    }
}

TEST(ComputeTrayLayout, NoContentBeforeTray) {
    const TrayLayout layout =
        computeTrayLayout(kHorizontal, {tray({2800, 1040, 2840, 1080}), app({2900, 1040, 2950, 1080})}, nullptr, 96);
    EXPECT_FALSE(layout.hasContentEnd);
    // An app button placed after the tray is not content, and contentEnd then stays 0.
    EXPECT_EQ(layout.contentEnd, 0);
}

TEST(ComputeTrayLayout, ClassPrefixIsExactAndCaseSensitive) {
    // Only SystemTray. with the dot marks the tray, and the match is case-sensitive. The other
    // three elements count as content, even the one with an empty class, so content ends at 2300.
    const std::vector<TaskbarElementRecord> elements = {
        {{2000, 1040, 2100, 1080}, false, L"SystemTray"},
        {{2100, 1040, 2200, 1080}, false, L"systemtray.NormalButton"},
        {{2200, 1040, 2300, 1080}, false, L""},
        {{2900, 1040, 2940, 1080}, false, L"SystemTray."},
    };
    const TrayLayout layout = computeTrayLayout(kHorizontal, elements, nullptr, 96);
    EXPECT_EQ(layout.trayStart, 2900);
    EXPECT_EQ(layout.contentEnd, 2300);
}

TEST(ComputeTrayLayout, WithoutTrayElementFallsBackOnPreviousOrMargin) {
    // The fields, as used here, are: valid, vertical, tray start and far edge.
    const PreviousTray horizontalBefore{true, false, 3700, 3840};  // 140 before the far edge
    const PreviousTray verticalBefore{true, true, 980, 1080};
    const PreviousTray invalidBefore{false, false, 3700, 3840};
    struct Case { const char* what; ElementRect window; const PreviousTray* previous; uint32_t dpi; int32_t trayStart; };
    // A valid previous layout of the same orientation keeps its distance from the far edge: 3840 -
    // 3700 = 140, so a taskbar ending at 1920 gets 1780. Otherwise trayMargin is taken off the far
    // edge, giving 3840 - 8 = 3832, or 1080 - 12 = 1068 at 144 dpi.
    const Case cases[] = {
        {"same place", kHorizontal, &horizontalBefore, 96, 3700},
        {"moved and widened", {0, 1040, 1920, 1080}, &horizontalBefore, 96, 1780},
        {"previous of the other orientation", kHorizontal, &verticalBefore, 96, 3832},
        {"previous not valid", kHorizontal, &invalidBefore, 96, 3832},
        {"vertical, same orientation", kVertical, &verticalBefore, 96, 980},
        {"vertical, other orientation", kVertical, &horizontalBefore, 144, 1068},
        {"none, 96 dpi", kHorizontal, nullptr, 96, 3832},
        {"none, 120 dpi", kHorizontal, nullptr, 120, 3830},
        {"none, 144 dpi", kHorizontal, nullptr, 144, 3828},
        {"none, dpi unknown", kHorizontal, nullptr, 0, 3832},
    };
    for (const Case& c : cases) {
        // One small app button sits at the window's corner, so content is always found while the
        // tray start comes from the fallback.
        const TrayLayout layout = computeTrayLayout(c.window, {app({c.window.left, c.window.top, c.window.left + 10,
                                                                    c.window.top + 10})},
                                                    c.previous, c.dpi);
        EXPECT_EQ(layout.trayStart, c.trayStart) << c.what;
        EXPECT_TRUE(layout.hasContentEnd) << c.what;
    }
}

TEST(ComputeTrayLayout, UnreadableWindowGivesMarginBeforeZero) {
    // An empty rectangle gives a far edge of 0, and the 8 px margin puts the tray start at -8.
    const TrayLayout layout = computeTrayLayout({}, {}, nullptr, 96);
    EXPECT_FALSE(layout.vertical);
    EXPECT_EQ(layout.farEdge, 0);
    EXPECT_EQ(layout.trayStart, -8);
    EXPECT_FALSE(layout.hasContentEnd);
}

TEST(ComputeTrayLayout, PreviousDistanceDoesNotOverflow) {
    // This record's far edge minus its tray start does not fit in 32 bits; the result saturates at
    // the int32 maximum instead of wrapping.
    const PreviousTray wild{true, false, 2147483000, -2147483000};
    const TrayLayout layout = computeTrayLayout({0, 0, 2147483000, 40}, {}, &wild, 96);
    EXPECT_EQ(layout.trayStart, 2147483647);
}
