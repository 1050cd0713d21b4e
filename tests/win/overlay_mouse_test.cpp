// The overlay's mouse states: hover dropped when the overlay moves away from
// a resting cursor, a press lost to another capture.
#include <gtest/gtest.h>
#include <windows.h>

#include "support/menus.h"
#include "support/overlay_app_fixture.h"

namespace {

TEST_F(OverlayAppTest, OverlayMovingFromUnderARestingCursorDropsItsHoverLook) {
    StartShell();
    StartApp();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary); }));
    Overlay& overlay = *OverlayOf(secondary);
    // The cursor rests on the overlay, which is lit (as after a mouse move).
    SetCursorPos((overlay.rect.left + overlay.rect.right) / 2, (overlay.rect.top + overlay.rect.bottom) / 2);
    overlay.hot = true;
    const size_t before = log.CountFor(overlay.hwnd);
    // The clock moves 300 px to the left: the overlay leaves the cursor
    // behind, which sends no leave notice.
    ASSERT_TRUE(shell.Send(L"set secondary-tray rect=1500,0,1596,48"));
    ASSERT_TRUE(PumpUntil([&] { return overlay.rect.right <= 1500; }));
    EXPECT_FALSE(overlay.hot);
    EXPECT_GT(log.CountFor(overlay.hwnd), before);
    testsupport::ParkCursorAwayFromOverlays();
}

TEST_F(OverlayAppTest, PressLostToAnotherCaptureIsReleasedAndRedrawn) {
    StartShell();
    StartApp();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary); }));
    Overlay& overlay = *OverlayOf(secondary);
    PumpAWhile(300);
    const size_t before = log.CountFor(overlay.hwnd);
    SendMessageW(overlay.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_TRUE(overlay.pressed);
    EXPECT_EQ(GetCapture(), overlay.hwnd);
    EXPECT_EQ(log.CountFor(overlay.hwnd), before + 1);

    // Another window takes the mouse: no click, the pressed look goes.
    const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                       nullptr);
    SetCapture(other);
    EXPECT_FALSE(overlay.pressed);
    EXPECT_EQ(log.CountFor(overlay.hwnd), before + 2);
    EXPECT_EQ(app.lastSwitchTick, 0u);
    // The release that follows finds nothing pressed.
    ReleaseCapture();
    SendMessageW(overlay.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(log.CountFor(overlay.hwnd), before + 2);
    DestroyWindow(other);
}

}  // namespace
