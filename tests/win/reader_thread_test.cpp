#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "reader/taskbar_reader.h"
#include "reader_test_support.h"
#include "support/fake_shell.h"
#include "support/taskbar_shapes.h"

using fakeshell::Call;
using readertest::kNotifyMessage;
using testsupport::PumpUntil;

namespace {
constexpr DWORD kWaitMs = 10000;
constexpr WPARAM kSnapshotChanged = 0;
constexpr WPARAM kAutomationUnavailable = 1;

class ReaderThread : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registration.ok());
        ASSERT_TRUE(control.ok());
        ASSERT_TRUE(sink.window() != nullptr);
        liveAtStart = control.LiveObjects();
    }

    testing::AssertionResult startShell(const std::wstring& scenario = readertest::threeTaskbarScenario()) {
        if (shell.Start(scenario)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << testing::PrintToString(shell.LastError());
    }

    // Notices come only with a new snapshot.
    bool waitForNotices(size_t count) {
        return PumpUntil([&] { return sink.count(kSnapshotChanged) >= count; }, kWaitMs);
    }

    // Pass starts are told by the double's look-ups of the primary taskbar,
    // one a pass; waits for `count` more and returns when each was seen.
    std::vector<ULONGLONG> passStarts(size_t count) {
        const HWND primary = shell.Taskbar(L"primary");
        std::vector<ULONGLONG> starts;
        LONG seen = control.Count(Call::ElementFromHandle, primary);
        PumpUntil(
            [&] {
                for (const LONG now = control.Count(Call::ElementFromHandle, primary); seen < now; ++seen)
                    starts.push_back(GetTickCount64());
                return starts.size() >= count;
            },
            kWaitMs);
        return starts;
    }

    fakeshell::DoubleRegistration registration;
    fakeshell::DoubleControl control;
    fakeshell::FakeShell shell;
    readertest::NotifySink sink;
    LONG liveAtStart = 0;
    TaskbarReader reader;  // last, so that it stops first
};

const SecondaryTaskbarInfo* lastEntryFor(const TaskbarSnapshot& snapshot, HWND window) {
    const SecondaryTaskbarInfo* found = nullptr;
    for (const SecondaryTaskbarInfo& entry : snapshot.taskbars) {
        if (entry.hwnd == window) found = &entry;
    }
    return found;
}
}  // namespace

TEST_F(ReaderThread, PublishesThePrimaryIndicatorAndEverySecondaryTaskbar) {
    ASSERT_TRUE(startShell());
    const TaskbarSnapshot initial = reader.copySnapshot();
    EXPECT_FALSE(initial.indicator.found);
    EXPECT_EQ(initial.indicator.dpi, 96u);
    EXPECT_TRUE(initial.taskbars.empty());

    ASSERT_TRUE(reader.start(sink.window(), kNotifyMessage));
    ASSERT_TRUE(waitForNotices(1));
    const TaskbarSnapshot snapshot = reader.copySnapshot();

    const PrimaryIndicator& indicator = snapshot.indicator;
    EXPECT_TRUE(indicator.found);
    EXPECT_TRUE(indicator.fresh);
    EXPECT_EQ(indicator.buttonRect.left, 1728);
    EXPECT_EQ(indicator.buttonRect.top, 1032);
    EXPECT_EQ(indicator.buttonRect.right, 1776);
    EXPECT_EQ(indicator.buttonRect.bottom, 1080);
    EXPECT_EQ(indicator.dpi, readertest::SessionDpi(shell.Taskbar(L"primary")));
    ASSERT_EQ(indicator.lines.size(), 1u);
    EXPECT_EQ(indicator.lines[0].text, L"ENG");
    EXPECT_EQ(indicator.lines[0].rect.left, 1737);
    EXPECT_EQ(indicator.lines[0].rect.top, 1046);
    EXPECT_EQ(indicator.lines[0].rect.right, 1767);
    EXPECT_EQ(indicator.lines[0].rect.bottom, 1066);
    EXPECT_EQ(indicator.style.fontName, L"Segoe UI");
    EXPECT_EQ(indicator.style.fontSize, 9.0f);
    EXPECT_TRUE(indicator.style.hasTextColor);
    EXPECT_EQ(indicator.style.textColor, 0xF0E0D0u);

    const std::vector<HWND> order = readertest::secondaryTaskbarsInSearchOrder();
    ASSERT_EQ(snapshot.taskbars.size(), 2u);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(snapshot.taskbars[0].hwnd, order[0]);
    EXPECT_EQ(snapshot.taskbars[1].hwnd, order[1]);

    const SecondaryTaskbarInfo* secondary = lastEntryFor(snapshot, shell.Taskbar(L"secondary"));
    ASSERT_NE(secondary, nullptr);
    EXPECT_TRUE(secondary->valid);
    EXPECT_FALSE(secondary->vertical);
    EXPECT_EQ(secondary->trayStart, fakeshell::kSecondaryClockLeft);
    EXPECT_EQ(secondary->farEdge, 1920);
    EXPECT_TRUE(secondary->hasContentEnd);
    EXPECT_EQ(secondary->contentEnd, fakeshell::kSecondaryContentEnd);

    const SecondaryTaskbarInfo* side = lastEntryFor(snapshot, shell.Taskbar(L"side"));
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(side->valid);
    EXPECT_TRUE(side->vertical);
    EXPECT_EQ(side->trayStart, 900);
    EXPECT_EQ(side->farEdge, 1080);
    EXPECT_TRUE(side->hasContentEnd);
    EXPECT_EQ(side->contentEnd, 200);

    // Later passes pick up changes.
    ASSERT_TRUE(shell.SetName(L"indicator-text", L"DEU"));
    reader.wake();
    EXPECT_TRUE(PumpUntil(
        [&] {
            const TaskbarSnapshot s = reader.copySnapshot();
            return s.indicator.lines.size() == 1 && s.indicator.lines[0].text == L"DEU";
        },
        kWaitMs));
    EXPECT_EQ(sink.count(kAutomationUnavailable), 0u);
}

TEST_F(ReaderThread, TenWakesInOneWaitGiveOneBurst) {
    ASSERT_TRUE(startShell());
    ASSERT_TRUE(reader.start(sink.window(), kNotifyMessage));
    ASSERT_TRUE(waitForNotices(1));

    // Wake ten times while a pass is held up in a slow search, so that every
    // wake lands before the worker waits again.
    const HWND primary = shell.Taskbar(L"primary");
    ASSERT_TRUE(shell.SetSlow(L"primary", 1000, fakeshell::kOpSearch));
    control.ResetCounts();
    ASSERT_TRUE(PumpUntil([&] { return control.Count(Call::ElementFromHandle, primary) > 0; }, kWaitMs));
    for (int i = 0; i < 10; ++i) reader.wake();
    ASSERT_TRUE(shell.SetSlow(L"primary", 0, fakeshell::kOpSearch));

    // After the slow pass: one burst, a pass at once and six more 50 ms
    // apart; then the idle rhythm of 500 ms.
    const std::vector<ULONGLONG> starts = passStarts(8);
    ASSERT_EQ(starts.size(), 8u);
    for (size_t i = 1; i < 7; ++i) EXPECT_LT(starts[i] - starts[i - 1], 300u) << "burst pass " << i;
    EXPECT_GE(starts[7] - starts[6], 300u);
}

// The UI thread hears of a pass only when its snapshot differs from the
// last one, and then takes the one copy the reader left for it, once.
TEST_F(ReaderThread, NoticeAndCopyOnlyForAChangedSnapshot) {
    ASSERT_TRUE(startShell());
    ASSERT_TRUE(reader.start(sink.window(), kNotifyMessage));
    ASSERT_TRUE(waitForNotices(1));
    TaskbarSnapshot taken;
    // A burst of passes over an unchanged desktop.
    const auto burst = [&] {
        reader.wake();
        const size_t passes = passStarts(8).size();
        testsupport::PumpMessages();
        return passes;
    };
    ASSERT_EQ(burst(), 8u);
    const size_t settled = sink.count(kSnapshotChanged);
    ASSERT_TRUE(reader.takeSnapshot(taken));
    ASSERT_EQ(burst(), 8u);
    EXPECT_EQ(sink.count(kSnapshotChanged), settled) << "nothing changed";
    EXPECT_FALSE(reader.hasNewSnapshot());
    EXPECT_FALSE(reader.takeSnapshot(taken));

    ASSERT_TRUE(shell.SetName(L"indicator-text", L"DEU"));
    ASSERT_EQ(burst(), 8u);
    EXPECT_EQ(sink.count(kSnapshotChanged), settled + 1);
    ASSERT_TRUE(reader.takeSnapshot(taken));
    ASSERT_EQ(taken.indicator.lines.size(), 1u);
    EXPECT_EQ(taken.indicator.lines[0].text, L"DEU");
    EXPECT_EQ(taken.taskbars.size(), 2u);
    EXPECT_FALSE(reader.takeSnapshot(taken)) << "taken once";
}

TEST_F(ReaderThread, StopDuringAPassPublishesNothing) {
    ASSERT_TRUE(startShell());
    ASSERT_TRUE(reader.start(sink.window(), kNotifyMessage));
    ASSERT_TRUE(waitForNotices(1));

    // Catch a pass in a slow search of the primary taskbar, move a secondary
    // taskbar and ask for the stop meanwhile.
    const HWND primary = shell.Taskbar(L"primary");
    ASSERT_TRUE(shell.SetSlow(L"primary", 1500, fakeshell::kOpSearch));
    control.ResetCounts();
    ASSERT_TRUE(PumpUntil([&] { return control.Count(Call::ElementFromHandle, primary) > 0; }, kWaitMs));
    ASSERT_TRUE(shell.MoveTaskbar(L"secondary", RECT{0, 0, 1500, 48}));
    const size_t noticesBefore = sink.count(kSnapshotChanged);
    // What the pass had begun by the stop, counted right before it: on a busy
    // machine the move above can outlast the slow search, and the pass may
    // have gone on to the next taskbars meanwhile, but none after the stop.
    const wchar_t* const secondaryNames[] = {L"secondary", L"side"};
    LONG begunBeforeStop[2] = {};
    for (size_t i = 0; i < 2; ++i)
        begunBeforeStop[i] = control.Count(Call::ElementFromHandle, shell.Taskbar(secondaryNames[i]));
    reader.stop();

    testsupport::PumpMessages();
    EXPECT_EQ(sink.count(kSnapshotChanged), noticesBefore);
    const TaskbarSnapshot snapshot = reader.copySnapshot();
    const SecondaryTaskbarInfo* secondary = lastEntryFor(snapshot, shell.Taskbar(L"secondary"));
    ASSERT_NE(secondary, nullptr);
    EXPECT_EQ(secondary->farEdge, 1920);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(control.Count(Call::ElementFromHandle, shell.Taskbar(secondaryNames[i])), begunBeforeStop[i])
            << secondaryNames[i];
}

TEST_F(ReaderThread, StopWithoutSecondaryTaskbarsLetsThePassPublish) {
    ASSERT_TRUE(startShell(readertest::primaryTaskbarFragment(L"null")));
    ASSERT_TRUE(reader.start(sink.window(), kNotifyMessage));
    ASSERT_EQ(passStarts(1).size(), 1u);
    ASSERT_FALSE(reader.copySnapshot().indicator.found);

    const HWND primary = shell.Taskbar(L"primary");
    ASSERT_TRUE(shell.SetSlow(L"primary", 1500, fakeshell::kOpSearch));
    ASSERT_TRUE(shell.SetName(L"indicator-text", L"ENG"));
    control.ResetCounts();
    ASSERT_TRUE(PumpUntil([&] { return control.Count(Call::ElementFromHandle, primary) > 0; }, kWaitMs));
    reader.stop();

    const TaskbarSnapshot snapshot = reader.copySnapshot();
    EXPECT_TRUE(snapshot.indicator.fresh);
    ASSERT_EQ(snapshot.indicator.lines.size(), 1u);
    EXPECT_EQ(snapshot.indicator.lines[0].text, L"ENG");
    EXPECT_TRUE(snapshot.taskbars.empty());
}

TEST_F(ReaderThread, ReportsAutomationThatCannotBeCreated) {
    ASSERT_TRUE(control.FailCreation(REGDB_E_CLASSNOTREG));
    ASSERT_TRUE(reader.start(sink.window(), kNotifyMessage));
    ASSERT_TRUE(PumpUntil([&] { return sink.count(kAutomationUnavailable) > 0; }, kWaitMs));
    reader.stop();
    testsupport::PumpMessages();
    EXPECT_EQ(sink.count(kSnapshotChanged), 0u);
    EXPECT_EQ(sink.notices().size(), 1u);
    EXPECT_FALSE(reader.copySnapshot().indicator.found);
    EXPECT_EQ(control.LiveObjects(), liveAtStart);
}

TEST_F(ReaderThread, StopIsSafeBeforeStartAndTwice) {
    reader.stop();
    ASSERT_TRUE(startShell());
    ASSERT_TRUE(reader.start(sink.window(), kNotifyMessage));
    ASSERT_TRUE(waitForNotices(1));
    reader.stop();
    reader.stop();
    reader.wake();
    // The worker released every UI Automation object before it ended.
    EXPECT_EQ(control.LiveObjects(), liveAtStart);
}
