// The overlay set following the taskbars, and the refresh cycle that drives it:
// one overlay per secondary taskbar, nothing presented while nothing changes,
// no refresh inside a refresh.
#include <gtest/gtest.h>
#include <windows.h>

#include "support/overlay_app_fixture.h"

namespace {

TEST_F(OverlayAppTest, OneOverlayPerSecondaryTaskbarAsTaskbarsComeAndGo) {
    StartShell();
    StartApp();
    const HWND first = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(first); }));
    PumpAWhile(700);
    const size_t firstBefore = log.CountFor(OverlayOf(first)->hwnd);
    // Taskbars are added: the overlay already shown is not presented again.
    ASSERT_TRUE(shell.AddTaskbar(fakeshell::SecondaryTaskbarScenario(L"second", {0, 100, 1920, 148}, fakeshell::kSecondaryClockLeft)));
    ASSERT_TRUE(shell.AddTaskbar(fakeshell::SecondaryTaskbarScenario(L"third", {0, 200, 1920, 248}, fakeshell::kSecondaryClockLeft)));
    const HWND second = shell.Taskbar(L"second");
    const HWND third = shell.Taskbar(L"third");
    ASSERT_TRUE(PumpUntil(
        [&] { return ShownBeforeTheTray(first) && ShownBeforeTheTray(second) && ShownBeforeTheTray(third); }));
    PumpAWhile(700);
    EXPECT_EQ(log.CountFor(OverlayOf(first)->hwnd), firstBefore) << log.DescribeFor(OverlayOf(first)->hwnd, firstBefore);
    ASSERT_EQ(app.overlays.size(), 3u);
    EXPECT_EQ(OverlayWindows().size(), 3u);

    // The middle one goes: its overlay window with it; the others keep their
    // order and are not presented again.
    const HWND middleOverlay = OverlayOf(second)->hwnd;
    const HWND firstOverlay = OverlayOf(first)->hwnd;
    const HWND thirdOverlay = OverlayOf(third)->hwnd;
    PumpAWhile(700);
    const size_t firstCount = log.CountFor(firstOverlay);
    const size_t thirdCount = log.CountFor(thirdOverlay);
    ASSERT_TRUE(shell.RemoveTaskbar(L"second"));
    ASSERT_TRUE(PumpUntil([&] { return app.overlays.size() == 2; }));
    EXPECT_FALSE(IsWindow(middleOverlay));
    EXPECT_EQ(app.overlays[0]->taskbar, first);
    EXPECT_EQ(app.overlays[1]->taskbar, third);
    PumpAWhile(700);
    EXPECT_EQ(log.CountFor(firstOverlay), firstCount) << log.DescribeFor(firstOverlay, firstCount);
    EXPECT_EQ(log.CountFor(thirdOverlay), thirdCount) << log.DescribeFor(thirdOverlay, thirdCount);
    EXPECT_EQ(OverlayWindows().size(), 2u);

    // A shell restart: new taskbar windows, new overlays, none of the old ones.
    ASSERT_TRUE(shell.Restart());
    const HWND newFirst = shell.Taskbar(L"secondary");
    const HWND newThird = shell.Taskbar(L"third");
    ASSERT_TRUE(PumpUntil([&] { return ShownBeforeTheTray(newFirst) && ShownBeforeTheTray(newThird); }));
    EXPECT_EQ(app.overlays.size(), 2u);
    EXPECT_FALSE(IsWindow(firstOverlay));
    EXPECT_FALSE(IsWindow(thirdOverlay));
    EXPECT_EQ(OverlayWindows().size(), 2u);

    // The shell down: no overlay at all; up again: one per taskbar.
    ASSERT_TRUE(shell.TaskbarsDown());
    ASSERT_TRUE(PumpUntil([&] { return app.overlays.empty(); }));
    EXPECT_TRUE(OverlayWindows().empty());
    ASSERT_TRUE(shell.TaskbarsUp());
    ASSERT_TRUE(PumpUntil(
        [&] { return ShownBeforeTheTray(shell.Taskbar(L"secondary")) && ShownBeforeTheTray(shell.Taskbar(L"third")); }));
    EXPECT_EQ(app.overlays.size(), 2u);
    EXPECT_EQ(OverlayWindows().size(), 2u);
}

TEST_F(OverlayAppTest, IdleDesktopCausesNoPresentationAndNoMove) {
    StartShell();
    StartApp();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary); }));
    // The reader's first passes come quickly after start-up; let them pass.
    PumpAWhile(1000);
    const size_t count = log.presented.size();
    const HWND overlay = OverlayOf(secondary)->hwnd;
    const RECT before = WindowRect(overlay);
    PumpAWhile(10000);
    EXPECT_EQ(log.presented.size(), count) << log.DescribeFor(overlay, 0);
    EXPECT_TRUE(SameRect(WindowRect(overlay), before));
    EXPECT_TRUE(IsWindowVisible(overlay));
}

// A refresh asked for while a refresh runs (here from inside the presentation
// it makes, as a notice dispatched during a wait in it would be) does
// nothing: no presentation inside a presentation, no second overlay.
class NestedRefreshRequest : public PresentObserver {
public:
    void OnPixels(HWND, const RECT&, const uint32_t*, int, int) override {
        ++depth;
        deepest = depth > deepest ? depth : deepest;
        if (depth == 1 && app) {
            ++requests;
            app->Refresh();
        }
        --depth;
    }
    App* app = nullptr;
    int depth = 0;
    int deepest = 0;
    int requests = 0;
};

TEST_F(OverlayAppTest, RefreshRequestedDuringARefreshDoesNothing) {
    StartShell();
    NestedRefreshRequest nested;
    nested.app = &app;
    app.renderer.SetPresentObserver(&nested);
    ASSERT_EQ(app.Start(GetModuleHandleW(nullptr)), 0);
    started = true;
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary) && nested.requests > 0; }));
    // A change the next refresh presents, with a request inside it again.
    ASSERT_TRUE(shell.SetName(L"indicator-text", L"DEU"));
    const int before = nested.requests;
    ASSERT_TRUE(PumpUntil([&] { return nested.requests > before; }, 3000));
    EXPECT_EQ(nested.deepest, 1);
    EXPECT_EQ(app.overlays.size(), 1u);
    EXPECT_EQ(OverlayWindows().size(), 1u);
    EXPECT_FALSE(app.refreshing);
    nested.app = nullptr;
}

}  // namespace
