#include <gtest/gtest.h>
#include <windows.h>

#include "support/fake_shell.h"

namespace {

TEST(FakeShellWindows, StartShowsTaskbarsThatNeverActivate) {
    fakeshell::FakeShell shell;
    ASSERT_TRUE(shell.Start(fakeshell::StandardScenario())) << shell.LastError();
    HWND primary = shell.Taskbar(L"primary");
    HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_NE(primary, nullptr);
    ASSERT_NE(secondary, nullptr);
    EXPECT_EQ(FindWindowW(L"Shell_TrayWnd", nullptr), primary);
    EXPECT_EQ(FindWindowW(L"Shell_SecondaryTrayWnd", nullptr), secondary);
    RECT rect{};
    GetWindowRect(primary, &rect);
    EXPECT_EQ(rect.top, 1032);
    EXPECT_EQ(rect.right, 1920);
    const LONG_PTR exStyle = GetWindowLongPtrW(primary, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_NOACTIVATE);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(IsWindowVisible(primary));
}

}  // namespace
