#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/app_identity.h"
#include "support/fake_shell.h"
#include "support/program_copy.h"

using namespace testsupport;

namespace {

// More than the 5000 ms `--quit` waits for the instance.
constexpr DWORD kWaitMs = 15000;

bool InstanceWindowExists() { return FindWindowW(kMainWindowClass, nullptr) != nullptr; }

// `--quit` run from a copy of the program in a folder of its own: it ends the
// running instance whichever copy that is.
class QuitCommand : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registration.ok());
        ASSERT_TRUE(copy.ok());
        ASSERT_FALSE(InstanceWindowExists()) << "an instance of an earlier test still runs";
    }

    std::optional<DWORD> RunQuit() {
        ChildProcess quit;
        if (!copy.Start(quit, L"--quit")) return std::nullopt;
        return quit.WaitForExit(kWaitMs);
    }

    fakeshell::DoubleRegistration registration;
    ProgramCopy copy{TempFolder() + L"\\kestrola-quit\\Program"};
};

TEST_F(QuitCommand, EndsTheRunningInstanceOfAnotherCopy) {
    ChildProcess running;
    ASSERT_TRUE(running.Start(ProgramPath(), L""));
    ASSERT_TRUE(WaitUntil([&] { return !FindTopLevelWindows(running.id(), kMainWindowClass, kAppTitle).empty(); },
                          kWaitMs));

    EXPECT_EQ(RunQuit(), std::optional<DWORD>(0));
    // Ended by the time `--quit` returned, with the exit code of a normal quit.
    EXPECT_EQ(running.WaitForExit(0), std::optional<DWORD>(0));
    EXPECT_FALSE(ProgramInstanceNameHeld());
}

TEST_F(QuitCommand, SucceedsWhenNoInstanceRuns) { EXPECT_EQ(RunQuit(), std::optional<DWORD>(0)); }

// A hung instance: the window the program's copies look for, in a process
// (this test's) whose thread does not read its messages while `--quit` runs.
TEST_F(QuitCommand, FailsWithoutEndingAnInstanceThatDoesNotQuit) {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kMainWindowClass;
    ASSERT_NE(RegisterClassExW(&windowClass), 0);
    const HWND hung = CreateWindowExW(WS_EX_TOOLWINDOW, kMainWindowClass, kAppTitle, WS_POPUP, 0, 0, 0, 0, nullptr,
                                      nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(hung, nullptr);

    EXPECT_EQ(RunQuit(), std::optional<DWORD>(1));
    EXPECT_TRUE(IsWindow(hung));
    // The request is waiting for it, unanswered.
    MSG message = {};
    EXPECT_TRUE(PeekMessageW(&message, hung, WM_REMOTE_QUIT, WM_REMOTE_QUIT, PM_REMOVE));

    DestroyWindow(hung);
    UnregisterClassW(kMainWindowClass, windowClass.hInstance);
}

}  // namespace
