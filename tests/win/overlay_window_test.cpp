#include <gtest/gtest.h>
#include <windows.h>

#include "overlay/overlay.h"
#include "render/renderer.h"
#include "support/menus.h"
#include "support/process.h"
#include "support/program_copy.h"

// One overlay window in this process with an owner that counts what the
// overlay passes on, over a plain topmost stand-in for its taskbar.

namespace {

class CountingOwner final : public OverlayOwner {
public:
    void OnOverlayLeftClick() override { ++leftClicks; }
    void OnOverlayRightClick() override { ++rightClicks; }
    uint64_t TickCount() override { return GetTickCount64(); }
    int leftClicks = 0;
    int rightClicks = 0;
};

class OverlayWindow : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(renderer.CreateFactories());
        classRegistered = RegisterOverlayClass(GetModuleHandleW(nullptr));
        ASSERT_TRUE(classRegistered);
        taskbar = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC", L"taskbar",
                                  WS_POPUP, 0, 1000, 800, 40, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(taskbar, SW_SHOWNOACTIVATE);
        overlay = new Overlay(&owner, &renderer, GetModuleHandleW(nullptr), taskbar);
        ASSERT_NE(overlay->hwnd, nullptr);
        overlay->rect = kRect;
        SetWindowPos(overlay->hwnd, nullptr, kRect.left, kRect.top, kRect.right - kRect.left,
                     kRect.bottom - kRect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void TearDown() override {
        delete overlay;
        if (taskbar) DestroyWindow(taskbar);
        if (classRegistered) UnregisterClassW(kOverlayWindowClass, GetModuleHandleW(nullptr));
        testsupport::ParkCursorAwayFromOverlays();
    }

    static constexpr RECT kRect = {700, 1000, 748, 1040};
    Renderer renderer;
    CountingOwner owner;
    HWND taskbar = nullptr;
    Overlay* overlay = nullptr;
    bool classRegistered = false;
};

// A press and a release with the cursor at a point: only a release inside
// the overlay's rectangle, right and bottom edges excluded, is a click.
TEST_F(OverlayWindow, ReleaseCountsAsAClickOnlyInsideTheRectangle) {
    overlay->SetShown(true);
    struct Case {
        const char* where;
        POINT point;
        bool click;
    };
    const Case cases[] = {
        {"top-left corner", {700, 1000}, true},
        {"last pixel inside", {747, 1039}, true},
        {"right edge", {748, 1020}, false},
        {"bottom edge", {720, 1040}, false},
        {"left of it", {699, 1020}, false},
        {"above it", {720, 999}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const int before = owner.leftClicks;
        SendMessageW(overlay->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ASSERT_TRUE(SetCursorPos(c.point.x, c.point.y));
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            POINT cursor = {};
            return GetCursorPos(&cursor) && cursor.x == c.point.x && cursor.y == c.point.y;
        }));
        SendMessageW(overlay->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(owner.leftClicks - before, c.click ? 1 : 0);
        EXPECT_FALSE(overlay->pressed);
    }
    EXPECT_EQ(owner.rightClicks, 0);
}

// Shown, hidden and shown again while the user's window holds the
// foreground: the overlay never takes it, and stays out of the task switcher
// and the taskbar (a tool window that never activates, on top of others).
TEST_F(OverlayWindow, ShowingNeverTakesTheForegroundAndTheWindowIsAToolWindow) {
    testsupport::ForegroundWindow user;
    ASSERT_TRUE(user.IsForeground());
    for (int round = 0; round < 2; ++round) {
        overlay->SetShown(true);
        ASSERT_TRUE(IsWindowVisible(overlay->hwnd));
        testsupport::PumpMessages();
        EXPECT_TRUE(user.IsForeground()) << round;
        EXPECT_NE(GetActiveWindow(), overlay->hwnd) << round;
        overlay->SetShown(false);
        EXPECT_FALSE(IsWindowVisible(overlay->hwnd));
    }
    const LONG_PTR exStyle = GetWindowLongPtrW(overlay->hwnd, GWL_EXSTYLE);
    for (const LONG_PTR flag : {LONG_PTR{WS_EX_TOOLWINDOW}, LONG_PTR{WS_EX_NOACTIVATE}, LONG_PTR{WS_EX_TOPMOST}})
        EXPECT_EQ(exStyle & flag, flag) << std::hex << flag;
    EXPECT_EQ(exStyle & WS_EX_APPWINDOW, 0);
    EXPECT_EQ(GetWindow(overlay->hwnd, GW_OWNER), nullptr);
    // A click on it leaves the foreground where it is.
    EXPECT_EQ(SendMessageW(overlay->hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(user.get()),
                           MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATE);
}

}  // namespace
