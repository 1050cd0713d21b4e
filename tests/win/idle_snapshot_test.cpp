// What an idle refresh costs in the snapshot's way from the reader to the
// overlays: a notice only for a new snapshot, that snapshot taken once, and
// no allocation in a refresh with nothing new.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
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

// An idle update finds the inputs of the content it presented and computes
// nothing; each input, changed alone, makes one update compute again. The
// updates are called with inputs the test holds, so the reader's passes
// cannot change anything meanwhile.
TEST_F(IdleCost, IdleUpdatesComputeNoContentUntilAnInputChanges) {
    Start();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary); }, 15000));
    Overlay* overlay = OverlayOf(secondary);
    ASSERT_NE(overlay, nullptr);
    const TaskbarSnapshot seen = app.reader.copySnapshot();
    const SecondaryTaskbarInfo* entry = FindTaskbarEntry(seen.taskbars, secondary);
    ASSERT_NE(entry, nullptr);
    IndicatorView indicator = IndicatorViewOf(seen.indicator);
    ASSERT_FALSE(indicator.lines.empty());
    uint64_t snapshotNumber = 1000;
    HKL layout = reinterpret_cast<HKL>(static_cast<uintptr_t>(0x04090409));
    bool darkTaskbar = false;
    ForegroundView foreground;
    const auto computedOver = [&](int updates) {
        const uint32_t before = overlay->contentComputations;
        for (int i = 0; i < updates; ++i) {
            foreground.BeginRefresh(nullptr);
            const RefreshInputs inputs{indicator, snapshotNumber, layout, darkTaskbar, foreground, sources};
            overlay->Update(inputs, entry);
        }
        return overlay->contentComputations - before;
    };
    ASSERT_EQ(computedOver(1), 1u) << "inputs of its own";
    EXPECT_EQ(computedOver(30), 0u) << "nothing changed";

    struct Change {
        const char* what;
        std::function<bool()> make;
    };
    const Change changes[] = {
        {"the foreground layout",
         [&] {
             layout = reinterpret_cast<HKL>(static_cast<uintptr_t>(0x04190419));
             return true;
         }},
        {"the theme",
         [&] {
             darkTaskbar = true;
             return true;
         }},
        {"the taskbar's place", [&] { return shell.MoveTaskbar(L"secondary", {0, 60, 1920, 108}); }},
        {"a new snapshot",
         [&] {
             indicator.lines[0].text = L"DEU";
             ++snapshotNumber;
             return true;
         }},
    };
    for (const Change& change : changes) {
        ASSERT_TRUE(change.make()) << change.what;
        EXPECT_EQ(computedOver(10), 1u) << change.what;
        EXPECT_TRUE(Shown(secondary)) << change.what;
    }
    ASSERT_FALSE(overlay->runs.empty());
    EXPECT_EQ(overlay->runs[0].text, L"DEU");
    RECT placed{};
    ASSERT_TRUE(GetWindowRect(overlay->hwnd, &placed));
    EXPECT_EQ(placed.top, 60);
}

}  // namespace
