#include <gtest/gtest.h>

#include "app/app.h"
#include "support/process.h"

namespace {

// An App with its two windows but no reader, hooks or refresh timer, so the
// WinEvent callbacks can be called directly (Wine delivers no reorder events).
class AppZOrderTest : public testing::Test {
protected:
    void SetUp() override {
        app.instance = GetModuleHandleW(nullptr);
        g_app = &app;
        ASSERT_TRUE(app.CreateWindows());
        topLevel = CreateWindowExW(0, L"STATIC", L"top", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        child = CreateWindowExW(0, L"STATIC", L"child", WS_CHILD, 0, 0, 5, 5, topLevel, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        DestroyWindow(topLevel);
        app.TearDown();
        UnregisterClassW(kMainWindowClass, app.instance);
        g_app = nullptr;
    }

    // Pumps messages until the burst's ticks have run out (or the deadline).
    bool PumpUntilBurstEnds(DWORD timeoutMs) {
        return testsupport::PumpUntil([&] { return app.zorderTicksLeft <= 0; }, timeoutMs);
    }

    void Reorder(HWND window, LONG objectId = OBJID_WINDOW, LONG childId = CHILDID_SELF) {
        OnZOrderEvent(nullptr, EVENT_OBJECT_REORDER, window, objectId, childId, 0, 0);
    }

    App app;
    HWND topLevel = nullptr;
    HWND child = nullptr;
};

TEST_F(AppZOrderTest, ReorderOfTopLevelWindowChecksAtOnceAndOnFourTicks) {
    Reorder(topLevel);
    EXPECT_EQ(app.zorderChecks, 1u);
    EXPECT_EQ(app.zorderTicksLeft, 4);
    ASSERT_TRUE(PumpUntilBurstEnds(3000));
    EXPECT_EQ(app.zorderChecks, 5u);

    // The timer was killed with the last tick: no further checks arrive.
    const uint32_t after = app.zorderChecks;
    EXPECT_FALSE(testsupport::PumpUntil([&] { return app.zorderChecks != after; }, 200));
}

TEST_F(AppZOrderTest, SecondEventDuringBurstRestartsIt) {
    Reorder(nullptr);
    // Let one tick pass, then a second event: four ticks are counted from it.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return app.zorderTicksLeft == 3; }, 2000));
    OnZOrderEvent(nullptr, EVENT_SYSTEM_CAPTURESTART, child, OBJID_CLIENT, 7, 0, 0);
    EXPECT_EQ(app.zorderTicksLeft, 4);
    ASSERT_TRUE(PumpUntilBurstEnds(3000));
    EXPECT_EQ(app.zorderChecks, 1u + 1u + 1u + 4u);
}

TEST_F(AppZOrderTest, FilteredEventsStartNothing) {
    Reorder(child);
    Reorder(topLevel, OBJID_WINDOW, 2);
    Reorder(topLevel, OBJID_TITLEBAR);
    EXPECT_EQ(app.zorderChecks, 0u);
    EXPECT_EQ(app.zorderTicksLeft, 0);
}

TEST_F(AppZOrderTest, NoChecksWhileRefreshingOrMenuIsOpen) {
    app.menuActive = true;
    Reorder(topLevel);
    EXPECT_EQ(app.zorderChecks, 0u);
    ASSERT_TRUE(PumpUntilBurstEnds(3000));
    EXPECT_EQ(app.zorderChecks, 0u);
}

TEST_F(AppZOrderTest, OtherTimerIdsGetDefaultHandling) {
    EXPECT_EQ(App::WindowProc(app.messageWindow, WM_TIMER, 7, 0), 0);
    EXPECT_EQ(app.zorderChecks, 0u);
    EXPECT_FALSE(app.refreshing);
}

}  // namespace
