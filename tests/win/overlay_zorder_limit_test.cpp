// The z-order correction limit over a real taskbar window.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

#include "support/overlay_app_fixture.h"

namespace {

// The program's clock, the system's until the test sets its own time.
class TestClock final : public RefreshSources {
public:
    uint64_t TickCount() override { return now ? now : RefreshSources::TickCount(); }
    uint64_t now = 0;
};

TEST_F(OverlayAppTest, TwentyCorrectionsASecondOverARealTaskbarThenATwoSecondPause) {
    // Static: the program's teardown comes after the test's body.
    static TestClock clock;
    clock.now = 0;
    app.sources = &clock;
    StartShell();
    StartApp();
    const HWND taskbar = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(taskbar); }));
    Overlay& overlay = *OverlayOf(taskbar);
    const auto overlayAbove = [&] {
        for (HWND above = GetWindow(overlay.hwnd, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
            if (above == taskbar) return false;
        return true;
    };
    // The shell's thread applies the raise; a message to it waits for that.
    // No message of this thread is handled in between, so only the calls
    // below correct the z-order.
    const auto raise = [&] {
        SetWindowPos(taskbar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(taskbar, WM_NULL, 0, 0, SMTO_BLOCK, 2000, &ignored);
    };
    // Raised and corrected `times` times at the test clock's time; how many
    // corrections were made.
    const auto raiseAndCorrect = [&](int times) {
        int corrected = 0;
        for (int i = 0; i < times; ++i) {
            raise();
            EXPECT_FALSE(overlayAbove()) << i;
            overlay.KeepAboveTaskbar();
            corrected += overlayAbove();
        }
        return corrected;
    };
    // A fresh one-second window, on a clock far from the real one's counts.
    uint64_t& testNow = clock.now;
    testNow = 10'000'000;
    // Twenty within 999 ms of the first, then none for two seconds.
    EXPECT_EQ(raiseAndCorrect(19), 19);
    testNow += 999;
    EXPECT_EQ(raiseAndCorrect(3), 1);
    const uint64_t pauseStart = testNow;
    testNow = pauseStart + 1999;
    EXPECT_EQ(raiseAndCorrect(1), 0);
    // The next correction comes once the pause is over.
    testNow = pauseStart + 2000;
    EXPECT_EQ(raiseAndCorrect(1), 1);
    testNow = 0;
}

}  // namespace
