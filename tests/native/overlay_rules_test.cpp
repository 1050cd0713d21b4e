/*
 * Tests three rules for the overlay: whether a taskbar lies mostly on its monitor, whether the
 * foreground window is a full-screen app, and a rate limit on z-order corrections. The limit keeps
 * its state in three values that AllowZOrderCorrection reads and updates by reference on each
 * call, so callers must keep them between calls, as ZOrderClock does.
 */
#include <gtest/gtest.h>

#include "overlay/overlay_rules.h"

// At least 90 % of the taskbar's own height and of its own width must lie inside the monitor. 45
// of 50 rows is exactly 90 % and passes, 44 of 50 fails; shifted left by 192 px, 1728 of 1920
// columns pass. A rectangle with no width or with its bottom above its top never counts.
TEST(TaskbarOnScreen, NeedsNinetyPercentInEachDirection) {
    const ElementRect monitor = {1920, 0, 3840, 1080};
    struct Case {
        ElementRect taskbar;
        bool onScreen;
    };
    const Case cases[] = {
        {{1920, 1032, 3840, 1080}, true},  // exactly on its monitor
        {{1920, 1078, 3840, 1126}, false},  // auto-hidden: a 2 px strip left
        {{1920, 1035, 3840, 1085}, true},   // 45 of 50 rows: 90 %
        {{1920, 1036, 3840, 1086}, false},  // 44 of 50
        {{1920, 1037, 3840, 1137}, false},  // 43 of 100 rows
        {{1920, 1040, 3840, 1090}, false},  // 40 of 50: 80 %
        {{1920, 990, 3840, 1090}, true},    // 90 of 100
        {{1920, 991, 3840, 1091}, false},   // 89 of 100
        {{1728, 1032, 3648, 1080}, true},   // 1728 of 1920 columns: 90 %
        {{1727, 1032, 3647, 1080}, false},
        {{0, 1032, 1920, 1080}, false},     // on another monitor: nothing inside
        {{2000, 1032, 2000, 1080}, false},  // no width
        {{2000, 1040, 2100, 1032}, false},  // upside down
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMostlyOnMonitor(c.taskbar, monitor), c.onScreen)
            << c.taskbar.left << "," << c.taskbar.top << "," << c.taskbar.right << "," << c.taskbar.bottom;
}

// A side of 4294967294 units does not fit in int32, so this checks that the overlap arithmetic
// does not overflow.
TEST(TaskbarOnScreen, HugeRectanglesDoNotOverflow) {
    const ElementRect monitor = {-2147483647, -2147483647, 2147483647, 2147483647};
    EXPECT_TRUE(IsMostlyOnMonitor(monitor, monitor));
}

// The base case is a popup window exactly covering the taskbar's monitor, and each case changes
// one fact. Covering more than the monitor still counts, one pixel less on any side does not, and
// the excluded class names match case-sensitively.
TEST(FullScreenApp, OnlyACaptionlessWindowCoveringTheTaskbarsMonitor) {
    ForegroundFacts player;
    player.exists = true;
    player.className = L"VideoPlayer";
    player.style = 0x80000000;  // WS_POPUP
    player.sameMonitor = true;
    player.rectRead = true;
    player.rect = {1920, 0, 3840, 1080};
    player.monitor = {1920, 0, 3840, 1080};
    EXPECT_TRUE(IsFullScreen(player));

    struct Case {
        const char* what;
        void (*change)(ForegroundFacts&);
        bool fullScreen;
    };
    const Case cases[] = {
        {"larger than the monitor", [](ForegroundFacts& f) { f.rect = {1900, -10, 3850, 1090}; }, true},
        {"no foreground window", [](ForegroundFacts& f) { f.exists = false; }, false},
        {"the overlay itself", [](ForegroundFacts& f) { f.isOverlay = true; }, false},
        {"the desktop window", [](ForegroundFacts& f) { f.isDesktop = true; }, false},
        {"desktop", [](ForegroundFacts& f) { f.className = L"Progman"; }, false},
        {"desktop worker", [](ForegroundFacts& f) { f.className = L"WorkerW"; }, false},
        {"primary taskbar", [](ForegroundFacts& f) { f.className = L"Shell_TrayWnd"; }, false},
        {"secondary taskbar", [](ForegroundFacts& f) { f.className = L"Shell_SecondaryTrayWnd"; }, false},
        {"class names are case-sensitive", [](ForegroundFacts& f) { f.className = L"progman"; }, true},
        {"maximized with caption",
         [](ForegroundFacts& f) {
             f.maximized = true;
             // 0x00C00000 is the border and dialog-frame bits together, the caption; a maximized
             // window with it is not full screen, while 0x00800000 alone, the border, still is.
             f.style = 0x00C00000;
         },
         false},
        {"maximized with only a border",
         [](ForegroundFacts& f) {
             f.maximized = true;
             f.style = 0x00800000;
         },
         true},
        {"caption but not maximized", [](ForegroundFacts& f) { f.style = 0x00C00000; }, true},
        {"other monitor", [](ForegroundFacts& f) { f.sameMonitor = false; }, false},
        {"rectangle unreadable", [](ForegroundFacts& f) { f.rectRead = false; }, false},
        {"one pixel short", [](ForegroundFacts& f) { f.rect.bottom = 1079; }, false},
        {"one pixel in from the left", [](ForegroundFacts& f) { f.rect.left = 1921; }, false},
    };
    for (const Case& c : cases) {
        ForegroundFacts facts = player;
        c.change(facts);
        EXPECT_EQ(IsFullScreen(facts), c.fullScreen) << c.what;
    }
}

namespace {
// Bundles the three values AllowZOrderCorrection keeps, all starting at zero, so each test drives
// one limiter of its own.
struct ZOrderClock {
    uint64_t windowStart = 0;
    int32_t fixCount = 0;
    uint64_t suppressUntil = 0;
    bool Allow(uint64_t now) { return AllowZOrderCorrection(now, windowStart, fixCount, suppressUntil); }
};
}  // namespace

// Corrections at 40 ms steps take ticks +0 to +760, all twenty allowed; the 21st at +800 is
// refused and sets suppressUntil to 800 + 2000 = +2800. Refusals last until then; at +2800 itself
// a correction is allowed and opens a window there with count 1.
TEST(ZOrderLimit, TwentyCorrectionsASecondThenATwoSecondPause) {
    ZOrderClock clock;
    const uint64_t start = 500000;
    // 25 needed corrections within one second: 20 made, the 21st starts the pause.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(clock.Allow(start + 40 * i)) << i;
    EXPECT_FALSE(clock.Allow(start + 800));
    EXPECT_EQ(clock.suppressUntil, start + 2800);
    for (uint64_t t : {start + 810, start + 1500, start + 2799}) EXPECT_FALSE(clock.Allow(t)) << t;
    // After the pause a new one-second window starts.
    EXPECT_TRUE(clock.Allow(start + 2800));
    EXPECT_EQ(clock.windowStart, start + 2800);
    EXPECT_EQ(clock.fixCount, 1);
}

// A window ends only when now is more than 1000 past its start: at +1000 it is still the first
// window, so after 20 corrections the next is refused, while +1001 opens a new one.
TEST(ZOrderLimit, WindowRestartsOnlyAfterMoreThanOneSecond) {
    ZOrderClock clock;
    const uint64_t start = 10000;
    EXPECT_TRUE(clock.Allow(start));
    for (int i = 1; i < 20; ++i) EXPECT_TRUE(clock.Allow(start + 1000));  // still the same window at +1000
    EXPECT_FALSE(clock.Allow(start + 1000));
    ZOrderClock fresh;
    EXPECT_TRUE(fresh.Allow(start));
    for (int i = 1; i < 20; ++i) EXPECT_TRUE(fresh.Allow(start + 10));
    EXPECT_TRUE(fresh.Allow(start + 1001));  // a new window
    EXPECT_EQ(fresh.fixCount, 1);
}

TEST(ZOrderLimit, FirstCorrectionSoonAfterStartUp) {
    // Tick counts start near zero after boot; the first correction is allowed at once.
    ZOrderClock clock;
    // Ticks 1001 and 5 lie on either side of the one-second mark after the zero windowStart, and
    // both are allowed.
    EXPECT_TRUE(clock.Allow(1001));
    ZOrderClock early;
    EXPECT_TRUE(early.Allow(5));
}
