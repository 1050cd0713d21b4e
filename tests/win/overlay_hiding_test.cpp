// When an overlay hides: a taskbar that cannot carry it, a full-screen
// window in front; and how it comes back.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "support/layout_target_process.h"
#include "support/overlay_app_fixture.h"

namespace {

TEST_F(OverlayAppTest, HiddenWhileTheTaskbarCannotCarryItAndBackWithoutANewPresentation) {
    StartShell();
    StartApp();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary); }));
    Overlay& overlay = *OverlayOf(secondary);
    PumpAWhile(1000);
    const size_t count = log.CountFor(overlay.hwnd);

    struct Case {
        const wchar_t* what;
        const wchar_t* hide;
        const wchar_t* restore;
    };
    const Case cases[] = {
        {L"taskbar hidden", L"hide secondary", L"show secondary"},
        // Auto-hidden: a 4 px strip left on the monitor.
        {L"taskbar slid off its monitor", L"move secondary 0,-44,1920,4", L"move secondary 0,0,1920,48"},
        {L"42 of 48 rows on", L"move secondary 0,-6,1920,42", L"move secondary 0,0,1920,48"},
        // The tray starts at 40: the overlay would begin left of the taskbar.
        {L"no room before the tray", L"set secondary-tray rect=40,0,88,48", L"set secondary-tray rect=1800,0,1896,48"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.what)));
        ASSERT_TRUE(shell.Send(c.hide)) << testing::PrintToString(shell.LastError());
        EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(overlay.hwnd) && !overlay.shown; }));
        ASSERT_TRUE(shell.Send(c.restore));
        // Shown again in its place.
        EXPECT_TRUE(PumpUntil([&] { return ShownBeforeTheTray(secondary); }));
        PumpAWhile(700);
        EXPECT_EQ(log.CountFor(overlay.hwnd), count) << log.DescribeFor(overlay.hwnd, count);
    }

    // 44 of 48 rows (over 90 %) on its monitor still carry the overlay, moved with the taskbar.
    ASSERT_TRUE(shell.Send(L"move secondary 0,-4,1920,44"));
    EXPECT_TRUE(PumpUntil(
        [&] { return Shown(secondary) && SameRect(WindowRect(overlay.hwnd), BeforeTheClock({0, -4, 1920, 44})); }));
}

TEST_F(OverlayAppTest, CaptionlessWindowCoveringTheMonitorHidesTheOverlay) {
    StartShell();
    StartApp();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary); }));
    const HWND overlay = OverlayOf(secondary)->hwnd;

    LayoutTargetProcess player;
    ASSERT_TRUE(player.Start());
    const HWND window = player.top();
    player.MakeCaptionless({0, 0, 1920, 1080});
    ASSERT_EQ(GetForegroundWindow(), window);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(overlay); }));

    // A maximized window with its caption is an ordinary window.
    SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ShowWindow(window, SW_MAXIMIZE);
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(window) != FALSE; }, 3000));
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(overlay) != FALSE; }));
}

}  // namespace
