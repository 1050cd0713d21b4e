#include <gtest/gtest.h>

#include <memory>

#include "app/app.h"
#include "support/process.h"

namespace {

constexpr UINT kZOrderOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

// An App with its two windows but no reader, hooks or refresh timer, and one
// shown overlay over a topmost stand-in for a taskbar, so the WinEvent
// callbacks can be called directly (Wine delivers no reorder events) and the
// z-order correction seen in the real window list.
class AppZOrderTest : public testing::Test {
protected:
    void SetUp() override {
        app.instance = GetModuleHandleW(nullptr);
        g_app = &app;
        ASSERT_TRUE(app.RegisterClasses());
        ASSERT_TRUE(app.CreateWindows());
        topLevel = CreateWindowExW(0, L"STATIC", L"top", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        child = CreateWindowExW(0, L"STATIC", L"child", WS_CHILD, 0, 0, 5, 5, topLevel, nullptr, nullptr, nullptr);
        taskbar = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC", L"taskbar",
                                  WS_POPUP, 0, 1000, 800, 40, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(taskbar, SW_SHOWNOACTIVATE);
        app.overlays.push_back(std::make_unique<Overlay>(&app, &app.renderer, app.instance, taskbar));
        overlay = app.overlays.back().get();
        ASSERT_NE(overlay->hwnd, nullptr);
        overlay->SetShown(true);
        RaiseTaskbar();
    }
    void TearDown() override {
        app.TearDown();
        DestroyWindow(taskbar);
        DestroyWindow(topLevel);
        g_app = nullptr;
    }

    void RaiseTaskbar() { SetWindowPos(taskbar, HWND_TOP, 0, 0, 0, 0, kZOrderOnly); }
    bool OverlayAboveTaskbar() const {
        for (HWND above = GetWindow(overlay->hwnd, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
            if (above == taskbar) return false;
        return true;
    }
    bool PumpUntilBurstEnds(DWORD timeoutMs) {
        return testsupport::PumpUntil([&] { return app.zorderTicksLeft <= 0; }, timeoutMs);
    }
    void Reorder(HWND window, LONG objectId = OBJID_WINDOW, LONG childId = CHILDID_SELF) {
        OnZOrderEvent(nullptr, EVENT_OBJECT_REORDER, window, objectId, childId, 0, 0);
    }

    App app;
    HWND topLevel = nullptr;
    HWND child = nullptr;
    HWND taskbar = nullptr;
    Overlay* overlay = nullptr;
};

TEST_F(AppZOrderTest, ReorderPutsTheOverlayBackAtOnceAndOnTheBurstTicks) {
    ASSERT_FALSE(OverlayAboveTaskbar());
    Reorder(topLevel);
    EXPECT_TRUE(OverlayAboveTaskbar());
    EXPECT_EQ(app.zorderTicksLeft, 4);

    // The taskbar comes up again during the burst: a tick corrects it.
    RaiseTaskbar();
    EXPECT_TRUE(testsupport::PumpUntil([&] { return OverlayAboveTaskbar(); }, 2000));
    EXPECT_GT(app.zorderTicksLeft, 0);
    ASSERT_TRUE(PumpUntilBurstEnds(3000));

    // The timer died with the last tick: nothing corrects any more.
    RaiseTaskbar();
    EXPECT_FALSE(testsupport::PumpUntil([&] { return OverlayAboveTaskbar(); }, 200));
}

// Another topmost window standing above the taskbar stays above the overlay:
// the overlay goes directly above its own taskbar, not to the top of every
// topmost window.
TEST_F(AppZOrderTest, CorrectionPutsTheOverlayDirectlyAboveItsTaskbarOnly) {
    const HWND other = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC", L"other",
                                       WS_POPUP, 900, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(other, SW_SHOWNOACTIVATE);
    SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, kZOrderOnly);
    ASSERT_EQ(GetWindow(taskbar, GW_HWNDPREV), other);
    ASSERT_FALSE(OverlayAboveTaskbar());
    Reorder(topLevel);
    EXPECT_EQ(GetWindow(overlay->hwnd, GW_HWNDNEXT), taskbar);
    EXPECT_EQ(GetWindow(overlay->hwnd, GW_HWNDPREV), other);
    DestroyWindow(other);
}

TEST_F(AppZOrderTest, SecondEventDuringBurstRestartsIt) {
    Reorder(nullptr);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return app.zorderTicksLeft == 3; }, 2000));
    OnZOrderEvent(nullptr, EVENT_SYSTEM_CAPTURESTART, child, OBJID_CLIENT, 7, 0, 0);
    EXPECT_EQ(app.zorderTicksLeft, 4);
}

TEST_F(AppZOrderTest, FilteredEventsHiddenOverlaysAndOpenMenusCorrectNothing) {
    Reorder(child);
    Reorder(topLevel, OBJID_WINDOW, 2);
    Reorder(topLevel, OBJID_TITLEBAR);
    EXPECT_FALSE(OverlayAboveTaskbar());
    EXPECT_EQ(app.zorderTicksLeft, 0);

    app.menuActive = true;
    Reorder(topLevel);
    ASSERT_TRUE(PumpUntilBurstEnds(3000));
    EXPECT_FALSE(OverlayAboveTaskbar());

    app.menuActive = false;
    overlay->SetShown(false);
    RaiseTaskbar();
    Reorder(topLevel);
    EXPECT_FALSE(OverlayAboveTaskbar());
}

TEST_F(AppZOrderTest, MainWindowDispatchesRefreshesByTimerIdAndNotice) {
    struct Case {
        UINT message;
        WPARAM wParam;
        bool refreshes;
    };
    const Case cases[] = {
        {WM_TIMER, TIMER_REFRESH, true},
        // No reader here: the snapshot is still the initial one, so a notice
        // brings nothing new and leaves the work to the timer.
        {WM_READER_NOTIFY, 0, false},
        {WM_TIMER, 7, false},
        {WM_TIMER, 0, false},
    };
    for (const Case& c : cases) {
        app.lastThemePollTick = 0;
        EXPECT_EQ(App::WindowProc(app.messageWindow, c.message, c.wParam, 0), 0);
        // Every refresh reads the theme when a second has passed since the last read.
        EXPECT_EQ(app.lastThemePollTick != 0, c.refreshes) << c.message << " " << c.wParam;
        EXPECT_FALSE(app.refreshing);
    }
}

}  // namespace
