// The foreground layout the refresh cycle keeps, with the program's own
// windows now and then in front: the whole program in this process, against
// the fake shell.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/app.h"
#include "support/app_in_process.h"

namespace {

const HKL kEnglish = reinterpret_cast<HKL>(static_cast<uintptr_t>(0x04090409));
const HKL kRussian = reinterpret_cast<HKL>(static_cast<uintptr_t>(0x04190419));

// Windows keeps a layout per thread, where Wine answers every thread with the
// caller's own: here the program's UI thread has Russian and every other
// thread English, and the test says which window is in front.
class PerThreadLayouts final : public RefreshSources {
public:
    HWND ForegroundWindow() override { return foreground; }
    HKL LayoutOfThread(DWORD threadId) override { return threadId == GetCurrentThreadId() ? kRussian : kEnglish; }
    void WakeReader(TaskbarReader& reader) override {
        ++wakes;
        RefreshSources::WakeReader(reader);
    }

    HWND foreground = nullptr;
    int wakes = 0;
};

class RefreshLayout : public AppInProcess {
protected:
    PerThreadLayouts sources;
};

TEST_F(RefreshLayout, ProgramsOwnWindowInFrontKeepsTheUsersLayout) {
    StartShell();
    // The user works in a window of another process.
    sources.foreground = shell.Taskbar(L"primary");
    ASSERT_NE(sources.foreground, nullptr);
    app.sources = &sources;
    StartApp(nullptr);
    ASSERT_EQ(app.currentLayout, kEnglish);
    const int wakes = sources.wakes;

    // The menu's owner takes the foreground after a right click; an overlay
    // could come in front too. Neither is where the user types.
    ASSERT_FALSE(app.overlays.empty());
    for (HWND own : {app.popupWindow, app.overlays.front()->hwnd}) {
        sources.foreground = own;
        app.Refresh();
        EXPECT_EQ(app.currentLayout, kEnglish) << (own == app.popupWindow ? "menu owner" : "overlay");
        EXPECT_EQ(sources.wakes, wakes) << "the reader was woken for the program's own layout";
    }
}

}  // namespace
