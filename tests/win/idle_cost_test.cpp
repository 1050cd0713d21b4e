// What an idle refresh costs, by counting the calls it makes: the theme read,
// the reader's wakes, the foreground and monitor look-ups. The program runs
// in this process against the fake shell; refreshes are called directly, so
// the counts do not depend on how fast the machine is.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "app/app.h"
#include "support/allocation_count.h"
#include "support/app_in_process.h"
#include "support/fake_shell.h"
#include "support/process.h"
#include "support/program_fixture.h"

namespace {

using fakeshell::Call;

// The system calls of the refresh, counted, with a clock that moves only when
// told, and a foreground layout the test chooses (Wine gives every thread
// the caller's own).
class CountingSources final : public RefreshSources {
public:
    uint64_t TickCount() override { return now; }
    bool ReadLightTheme(DWORD& value) override {
        ++themeReads;
        return RefreshSources::ReadLightTheme(value);
    }
    HWND ForegroundWindow() override {
        ++foregroundReads;
        return foreground ? foreground : RefreshSources::ForegroundWindow();
    }
    HKL LayoutOfThread(DWORD threadId) override {
        return layout ? layout : RefreshSources::LayoutOfThread(threadId);
    }
    void WakeReader(TaskbarReader& reader) override {
        ++wakes;
        RefreshSources::WakeReader(reader);
    }
    bool NearestMonitor(HWND window, MonitorFacts& facts) override {
        ++monitorLookups;
        return RefreshSources::NearestMonitor(window, facts);
    }
    HMONITOR NearestMonitorHandle(HWND window) override {
        ++monitorHandleLookups;
        return RefreshSources::NearestMonitorHandle(window);
    }
    bool TakeSnapshot(TaskbarReader& reader, TaskbarSnapshot& into) override {
        const bool taken = RefreshSources::TakeSnapshot(reader, into);
        snapshotsTaken += taken ? 1 : 0;
        return taken;
    }

    uint64_t now = 5000000;
    HWND foreground = nullptr;
    HKL layout = nullptr;
    int themeReads = 0;
    int foregroundReads = 0;
    int wakes = 0;
    int monitorLookups = 0;
    int monitorHandleLookups = 0;
    int snapshotsTaken = 0;
};

const HKL kEnglish = reinterpret_cast<HKL>(static_cast<uintptr_t>(0x04090409));
const HKL kRussian = reinterpret_cast<HKL>(static_cast<uintptr_t>(0x04190419));

std::wstring SecondTaskbar() {
    return L"taskbar second secondary rect=0,100,1920,148\n"
           L"  element class=SystemTray.NormalButton id=SystemTrayIcon type=button rect=900,100,948,148"
           L" ref=second-tray\n";
}

// A plain window of this process at a screen rectangle, destroyed with the test.
class PlainWindow {
public:
    PlainWindow(const RECT& rect, DWORD style) {
        window_ = CreateWindowExW(0, L"STATIC", L"stand-in", style, rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~PlainWindow() {
        if (window_) DestroyWindow(window_);
    }
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;
    HWND get() const { return window_; }

private:
    HWND window_ = nullptr;
};

class IdleCost : public AppInProcess {
protected:
    void SetUp() override {
        AppInProcess::SetUp();
        ASSERT_TRUE(control.ok());
    }
    void Start(const std::wstring& scenario = fakeshell::StandardScenario()) {
        StartShell(scenario);
        if (HasFatalFailure()) return;
        // A window of another process in front, so the foreground layout is
        // looked up (this process's own windows are passed over).
        sources.foreground = shell.Taskbar(L"primary");
        app.sources = &sources;
        StartApp(nullptr);
    }
    void Refreshes(int count) {
        for (int i = 0; i < count; ++i) app.Refresh();
    }
    // Refreshes 100 ms apart on the test's clock, as the timer gives them.
    void TimedRefreshes(int count) {
        for (int i = 0; i < count; ++i) {
            sources.now += 100;
            app.Refresh();
        }
    }
    // Waits, without pumping this thread's messages, until the reader has
    // published the indicator text `label` for the refresh to take.
    bool ReaderPublished(const wchar_t* label) {
        return testsupport::WaitUntil(
            [&] {
                const TaskbarSnapshot snapshot = app.reader.copySnapshot();
                return !snapshot.indicator.lines.empty() && snapshot.indicator.lines[0].text == label &&
                       app.reader.hasNewSnapshot();
            },
            15000);
    }

    fakeshell::DoubleControl control;
    CountingSources sources;
};

TEST_F(IdleCost, ThemeIsReadOnceASecondHoweverOftenTheRefreshRuns) {
    Start();
    ASSERT_EQ(sources.themeReads, 1) << "the first refresh reads the theme";
    Refreshes(30);
    EXPECT_EQ(sources.themeReads, 1);
    sources.now += 999;
    Refreshes(5);
    EXPECT_EQ(sources.themeReads, 1);
    sources.now += 1;
    Refreshes(5);
    EXPECT_EQ(sources.themeReads, 2);
    EXPECT_TRUE(app.darkTaskbar);

    // The new value is taken at the next read, not before.
    testsupport::SetUserDword(kThemeKey, kLightThemeValue, 1);
    sources.now += 500;
    Refreshes(3);
    EXPECT_TRUE(app.darkTaskbar);
    sources.now += 500;
    app.Refresh();
    EXPECT_FALSE(app.darkTaskbar);
    EXPECT_EQ(sources.themeReads, 3);
}

TEST_F(IdleCost, ReaderIsWokenOnceForEachForegroundLayoutChangeAndNeverElse) {
    sources.layout = kEnglish;
    Start();
    ASSERT_EQ(sources.wakes, 1) << "the first layout seen counts as a change";
    const int foregroundBefore = sources.foregroundReads;
    Refreshes(30);
    EXPECT_EQ(sources.wakes, 1);
    EXPECT_EQ(sources.foregroundReads - foregroundBefore, 30) << "one foreground read per refresh";

    struct Step {
        HKL layout;
        int wakes;
    };
    for (const Step& step : {Step{kRussian, 2}, Step{kRussian, 2}, Step{kEnglish, 3}, Step{kEnglish, 3}}) {
        sources.layout = step.layout;
        Refreshes(10);
        EXPECT_EQ(app.currentLayout, step.layout);
        EXPECT_EQ(sources.wakes, step.wakes);
    }
}

TEST_F(IdleCost, IdleProgramLetsTheReaderKeepItsOwnRhythm) {
    // The real message loop and timers, with nothing changing: the reader
    // runs a pass every 500 ms at most, so three seconds hold at most seven
    // passes (a wake on every 100 ms refresh would give about sixty).
    sources.layout = kEnglish;
    Start();
    const HWND primary = shell.Taskbar(L"primary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(shell.Taskbar(L"secondary")); }, 15000));
    control.ResetCounts();
    const int wakes = sources.wakes;
    testsupport::PumpUntil([] { return false; }, 3000);
    EXPECT_LE(control.Count(Call::ElementFromHandle, primary), 7);
    EXPECT_EQ(sources.wakes, wakes);
}

TEST_F(IdleCost, MonitorsAreLookedUpAgainOnlyWhenSomethingMoved) {
    Start(fakeshell::StandardScenario() + SecondTaskbar());
    const HWND secondary = shell.Taskbar(L"secondary");
    const HWND second = shell.Taskbar(L"second");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary) && Shown(second); }, 15000));
    ASSERT_EQ(app.overlays.size(), 2u);

    sources.monitorLookups = 0;
    Refreshes(20);
    EXPECT_EQ(sources.monitorLookups, 0) << "nothing moved";

    // One taskbar moves: its overlay looks again, once.
    ASSERT_TRUE(shell.MoveTaskbar(L"second", {0, 300, 1920, 348}));
    Refreshes(10);
    EXPECT_EQ(sources.monitorLookups, 1);

    // The display settings change: the overlay that hears of it looks again.
    struct Notice {
        UINT message;
        WPARAM wParam;
        int lookups;
    };
    const Notice notices[] = {{WM_DISPLAYCHANGE, 32, 1},
                              {WM_SETTINGCHANGE, SPI_SETWORKAREA, 1},
                              {WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER, 0}};
    for (const Notice& notice : notices) {
        const int before = sources.monitorLookups;
        SendMessageW(app.overlays.front()->hwnd, notice.message, notice.wParam, 0);
        Refreshes(10);
        EXPECT_EQ(sources.monitorLookups - before, notice.lookups) << notice.message << " " << notice.wParam;
    }
}

TEST_F(IdleCost, ForegroundDetailsAreReadOnlyForAWindowCoveringTheMonitor) {
    Start();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary); }, 15000));

    // An ordinary window in front: its rectangle settles it.
    PlainWindow ordinary({100, 100, 500, 400}, WS_POPUP | WS_VISIBLE);
    sources.foreground = ordinary.get();
    sources.monitorHandleLookups = 0;
    Refreshes(10);
    EXPECT_EQ(sources.monitorHandleLookups, 0);
    EXPECT_TRUE(Shown(secondary));

    // A captionless window covering the whole screen: looked at once per
    // refresh, and the overlay hides.
    PlainWindow player({0, 0, 1920, 1080}, WS_POPUP | WS_VISIBLE);
    sources.foreground = player.get();
    Refreshes(10);
    EXPECT_EQ(sources.monitorHandleLookups, 10);
    EXPECT_FALSE(Shown(secondary));
}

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
