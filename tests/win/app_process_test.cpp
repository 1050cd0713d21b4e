#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "base/unique_handle.h"
#include "support/fake_shell.h"
#include "support/process.h"

using namespace testsupport;

namespace {

constexpr DWORD kStartMs = 10000;

// The program's hidden top-level window, once it is up.
HWND WaitForPopupWindow(const ChildProcess& program) {
    HWND popup = nullptr;
    WaitUntil(
        [&] {
            const auto windows = FindTopLevelWindows(program.id(), kMainWindowClass, kAppTitle);
            popup = windows.empty() ? nullptr : windows.front();
            return popup != nullptr;
        },
        kStartMs);
    return popup;
}

// The program runs on only with a UI Automation client: these tests register
// the double (with no fake taskbars, the reader just finds nothing).
class ProgramInstance : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(registration.ok()); }
    fakeshell::DoubleRegistration registration;
};

TEST_F(ProgramInstance, SecondStartExitsAtOnceWhileFirstRuns) {
    ChildProcess first;
    ASSERT_TRUE(first.Start(ProgramPath(), L""));
    ASSERT_NE(WaitForPopupWindow(first), nullptr);

    ChildProcess second;
    ASSERT_TRUE(second.Start(ProgramPath(), L""));
    EXPECT_EQ(second.WaitForExit(kStartMs), std::optional<DWORD>(0));
    EXPECT_TRUE(first.Running());
}

TEST_F(ProgramInstance, RemoteQuitEndsTheProgramWithExitCodeZero) {
    for (const bool toMessageWindow : {false, true}) {
        ChildProcess program;
        ASSERT_TRUE(program.Start(ProgramPath(), L""));
        HWND popup = WaitForPopupWindow(program);
        ASSERT_NE(popup, nullptr);
        const auto messageWindows = FindMessageOnlyWindows(program.id(), kMainWindowClass);
        ASSERT_EQ(messageWindows.size(), 1u);
        EXPECT_FALSE(IsWindowVisible(popup));

        // Posted from this process, as another copy of the program would.
        PostMessageW(toMessageWindow ? messageWindows.front() : popup, WM_REMOTE_QUIT, 0, 0);
        EXPECT_EQ(program.WaitForExit(kStartMs), std::optional<DWORD>(0)) << "message window: " << toMessageWindow;
        EXPECT_EQ(CountWindowsOf(program.id()), 0u);
    }
}

TEST_F(ProgramInstance, UninstallDeclinedExitsWithOneAndKeepsTheInstance) {
    ChildProcess running;
    ASSERT_TRUE(running.Start(ProgramPath(), L""));
    ASSERT_NE(WaitForPopupWindow(running), nullptr);

    ChildProcess uninstall;
    ASSERT_TRUE(uninstall.Start(ProgramPath(), L"--uninstall"));
    const auto box = WaitForMessageBox(uninstall.id(), kStartMs);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->caption, kAppTitle);
    PressButton(box->window, IDNO);
    EXPECT_EQ(uninstall.WaitForExit(kStartMs), std::optional<DWORD>(1));
    EXPECT_TRUE(running.Running());
}

}  // namespace

// A kernel object of another kind under the mutex's name leaves the program
// without single-instance protection, but it still runs.
TEST_F(ProgramInstance, StartsWhenTheInstanceMutexCannotBeCreated) {
    UniqueKernelHandle squatter(CreateEventW(nullptr, TRUE, FALSE, L"Local\\Vornik.Kestrola.SingleInstance"));
    ASSERT_TRUE(squatter);
    ChildProcess program;
    ASSERT_TRUE(program.Start(ProgramPath(), L""));
    const HWND popup = WaitForPopupWindow(program);
    EXPECT_NE(popup, nullptr);
    if (popup) PostMessageW(popup, WM_REMOTE_QUIT, 0, 0);
    EXPECT_EQ(program.WaitForExit(kStartMs), std::optional<DWORD>(0));
}
