// What an idle refresh costs, by counting the calls it makes: the theme read,
// the reader's wakes, the foreground and monitor look-ups. The program runs
// in this process against the fake shell; refreshes are called directly, so
// the counts do not depend on how fast the machine is.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "support/idle_cost_fixture.h"
#include "support/program_fixture.h"

namespace {

using fakeshell::Call;

const HKL kEnglish = reinterpret_cast<HKL>(static_cast<uintptr_t>(0x04090409));
const HKL kRussian = reinterpret_cast<HKL>(static_cast<uintptr_t>(0x04190419));

// A plain window of this process at a screen rectangle, destroyed with the test.
class PlainWindow {
public:
    PlainWindow(const RECT& rect, DWORD style) {
        window_ = CreateWindowExW(0, L"STATIC", L"stand-in", style, rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~PlainWindow() {
        if (window_) DestroyWindow(window_);
    }
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;
    HWND get() const { return window_; }

private:
    HWND window_ = nullptr;
};

TEST_F(IdleCost, ThemeIsReadOnceASecondHoweverOftenTheRefreshRuns) {
    Start();
    ASSERT_EQ(sources.themeReads, 1) << "the first refresh reads the theme";
    Refreshes(30);
    EXPECT_EQ(sources.themeReads, 1);
    sources.now += 999;
    Refreshes(5);
    EXPECT_EQ(sources.themeReads, 1);
    sources.now += 1;
    Refreshes(5);
    EXPECT_EQ(sources.themeReads, 2);
    EXPECT_TRUE(app.darkTaskbar);

    // The new value is taken at the next read, not before.
    testsupport::SetUserDword(kThemeKey, kLightThemeValue, 1);
    sources.now += 500;
    Refreshes(3);
    EXPECT_TRUE(app.darkTaskbar);
    sources.now += 500;
    app.Refresh();
    EXPECT_FALSE(app.darkTaskbar);
    EXPECT_EQ(sources.themeReads, 3);
}

TEST_F(IdleCost, ReaderIsWokenOnceForEachForegroundLayoutChangeAndNeverElse) {
    sources.layout = kEnglish;
    Start();
    ASSERT_EQ(sources.wakes, 1) << "the first layout seen counts as a change";
    const int foregroundBefore = sources.foregroundReads;
    Refreshes(30);
    EXPECT_EQ(sources.wakes, 1);
    EXPECT_EQ(sources.foregroundReads - foregroundBefore, 30) << "one foreground read per refresh";

    struct Step {
        HKL layout;
        int wakes;
    };
    for (const Step& step : {Step{kRussian, 2}, Step{kRussian, 2}, Step{kEnglish, 3}, Step{kEnglish, 3}}) {
        sources.layout = step.layout;
        Refreshes(10);
        EXPECT_EQ(app.currentLayout, step.layout);
        EXPECT_EQ(sources.wakes, step.wakes);
    }
}

TEST_F(IdleCost, IdleProgramLetsTheReaderKeepItsOwnRhythm) {
    // The real message loop and timers, with nothing changing: the reader
    // runs a pass every 500 ms at most, so three seconds hold at most seven
    // passes (a wake on every 100 ms refresh would give about sixty).
    sources.layout = kEnglish;
    Start();
    const HWND primary = shell.Taskbar(L"primary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(shell.Taskbar(L"secondary")); }, 15000));
    control.ResetCounts();
    const int wakes = sources.wakes;
    testsupport::PumpUntil([] { return false; }, 3000);
    EXPECT_LE(control.Count(Call::ElementFromHandle, primary), 7);
    EXPECT_EQ(sources.wakes, wakes);
}

TEST_F(IdleCost, MonitorsAreLookedUpAgainOnlyWhenSomethingMoved) {
    Start(fakeshell::StandardScenario() + SecondTaskbar());
    const HWND secondary = shell.Taskbar(L"secondary");
    const HWND second = shell.Taskbar(L"second");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary) && Shown(second); }, 15000));
    ASSERT_EQ(app.overlays.size(), 2u);

    sources.monitorLookups = 0;
    Refreshes(20);
    EXPECT_EQ(sources.monitorLookups, 0) << "nothing moved";

    // One taskbar moves: its overlay looks again, once.
    ASSERT_TRUE(shell.MoveTaskbar(L"second", {0, 300, 1920, 348}));
    Refreshes(10);
    EXPECT_EQ(sources.monitorLookups, 1);

    // The display settings change: the overlay that hears of it looks again.
    struct Notice {
        UINT message;
        WPARAM wParam;
        int lookups;
    };
    const Notice notices[] = {{WM_DISPLAYCHANGE, 32, 1},
                              {WM_SETTINGCHANGE, SPI_SETWORKAREA, 1},
                              {WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER, 0}};
    for (const Notice& notice : notices) {
        const int before = sources.monitorLookups;
        SendMessageW(app.overlays.front()->hwnd, notice.message, notice.wParam, 0);
        Refreshes(10);
        EXPECT_EQ(sources.monitorLookups - before, notice.lookups) << notice.message << " " << notice.wParam;
    }
}

TEST_F(IdleCost, ForegroundDetailsAreReadOnlyForAWindowCoveringTheMonitor) {
    Start();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary); }, 15000));

    // An ordinary window in front: its rectangle settles it.
    PlainWindow ordinary({100, 100, 500, 400}, WS_POPUP | WS_VISIBLE);
    sources.foreground = ordinary.get();
    sources.monitorHandleLookups = 0;
    Refreshes(10);
    EXPECT_EQ(sources.monitorHandleLookups, 0);
    EXPECT_TRUE(Shown(secondary));

    // A captionless window covering the whole screen: looked at once per
    // refresh, and the overlay hides.
    PlainWindow player({0, 0, 1920, 1080}, WS_POPUP | WS_VISIBLE);
    sources.foreground = player.get();
    Refreshes(10);
    EXPECT_EQ(sources.monitorHandleLookups, 10);
    EXPECT_FALSE(Shown(secondary));
}

}  // namespace
