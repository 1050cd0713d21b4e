// What an idle refresh costs in the snapshot's way from the reader to the
// overlays: a notice only for a new snapshot, that snapshot taken once, and
// no allocation in a refresh with nothing new.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "support/allocation_count.h"
#include "support/idle_cost_fixture.h"

namespace {

TEST_F(IdleCost, ReaderNoticeRefreshesOnlyWhenThePassPublishedSomethingNew) {
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Shown(shell.Taskbar(L"secondary")); }, 15000));
    // No messages are pumped from here on: only the notices sent below refresh.
    const auto notice = [&] {
        const int before = sources.foregroundReads;
        App::WindowProc(app.messageWindow, WM_READER_NOTIFY, 0, 0);
        return sources.foregroundReads - before;
    };
    const auto lastPublishedLabel = [&] {
        const TaskbarSnapshot snapshot = app.reader.copySnapshot();
        return snapshot.indicator.lines.empty() ? std::wstring() : snapshot.indicator.lines[0].text;
    };
    // The refreshes of the pumped loop have seen the latest snapshot or the
    // one before it; one notice catches up.
    notice();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(notice(), 0) << "nothing new";

    ASSERT_TRUE(shell.SetName(L"indicator-text", L"DEU"));
    const ULONGLONG deadline = GetTickCount64() + 15000;
    while (lastPublishedLabel() != L"DEU" && GetTickCount64() < deadline) Sleep(10);
    ASSERT_EQ(lastPublishedLabel(), L"DEU");
    EXPECT_EQ(notice(), 1) << "a new snapshot";
    EXPECT_EQ(notice(), 0);
}

// Nothing changing: a refresh finds what the last one drew and allocates
// nothing, with two overlays shown and the theme read once a second.
TEST_F(IdleCost, IdleRefreshesAllocateNothing) {
    Start(fakeshell::StandardScenario() + SecondTaskbar());
    const HWND secondary = shell.Taskbar(L"secondary");
    const HWND second = shell.Taskbar(L"second");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary) && Shown(second); }, 15000));
    TimedRefreshes(3);
    const int taken = sources.snapshotsTaken;
    long allocations = 0;
    {
        AllocationCounter counter;
        TimedRefreshes(100);
        allocations = counter.count();
    }
    ASSERT_EQ(sources.snapshotsTaken, taken) << "the snapshot changed meanwhile";
    EXPECT_EQ(allocations, 0);
    // For `make bench`, which reports the figure.
    RecordProperty("idle_refresh_allocations", static_cast<int>(allocations));
    RecordProperty("idle_refreshes", 100);
    EXPECT_TRUE(Shown(secondary) && Shown(second));
}

// The reader leaves one copy of each new snapshot; the refresh takes it once
// and keeps it while nothing changes.
TEST_F(IdleCost, EachNewSnapshotIsTakenOnce) {
    Start();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary); }, 15000));
    // No messages are pumped from here on: only the refreshes below run.
    Refreshes(1);
    const int before = sources.snapshotsTaken;
    Refreshes(30);
    EXPECT_EQ(sources.snapshotsTaken, before) << "nothing new";

    ASSERT_TRUE(shell.SetName(L"indicator-text", L"DEU"));
    ASSERT_TRUE(ReaderPublished(L"DEU"));
    Refreshes(30);
    EXPECT_EQ(sources.snapshotsTaken, before + 1);
    ASSERT_FALSE(OverlayOf(secondary)->runs.empty());
    EXPECT_EQ(OverlayOf(secondary)->runs[0].text, L"DEU");
}

}  // namespace
