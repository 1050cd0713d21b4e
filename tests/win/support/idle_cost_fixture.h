#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "app/app.h"
#include "support/app_in_process.h"
#include "support/fake_shell.h"
#include "support/process.h"
#include "support/taskbar_shapes.h"

// The idle-cost tests' fixture: the program in this process against the fake
// shell, its refresh's system calls counted, refreshes called directly.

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

// A second horizontal secondary taskbar for the standard scenario, its clock
// where the standard one's is.
inline std::wstring SecondTaskbar() {
    return fakeshell::SecondaryTaskbarScenario(L"second", {0, 100, 1920, 148}, fakeshell::kSecondaryClockLeft);
}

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
