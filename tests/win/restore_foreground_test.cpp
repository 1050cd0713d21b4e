#include <gtest/gtest.h>
#include <windows.h>

#include "app/app.h"
#include "support/layout_target_process.h"
#include "support/process.h"
#include "support/program_copy.h"

// After the menu or the uninstall question, the foreground goes back to the
// user's window, unless another program took it while they were open.

namespace {

HWND OwnWindow(const wchar_t* title) {
    return CreateWindowExW(0, L"STATIC", title, WS_POPUP | WS_VISIBLE, 300, 300, 100, 50, nullptr, nullptr, nullptr,
                           nullptr);
}

TEST(RestoreForeground, GivesItBackUnlessAnotherProgramTookIt) {
    testsupport::ForegroundWindow user;
    ASSERT_TRUE(user.IsForeground());

    // This program's own window in front, as the menu's owner is.
    const HWND own = OwnWindow(L"menu owner");
    ASSERT_TRUE(SetForegroundWindow(own));
    ASSERT_EQ(GetForegroundWindow(), own);
    RestoreForeground(user.get());
    EXPECT_TRUE(testsupport::PumpUntil([&] { return user.IsForeground(); }, 3000)) << "from the program's own window";

    // Nobody in front, as when the question box has just closed.
    SetForegroundWindow(GetDesktopWindow());
    const HWND left = GetForegroundWindow();
    ASSERT_TRUE(left == nullptr || left == GetDesktopWindow());
    RestoreForeground(user.get());
    EXPECT_TRUE(testsupport::PumpUntil([&] { return user.IsForeground(); }, 3000)) << "from nobody";

    // Another program's window took the foreground meanwhile: it keeps it.
    LayoutTargetProcess other;
    ASSERT_TRUE(other.Start());
    ASSERT_EQ(GetForegroundWindow(), other.top());
    RestoreForeground(user.get());
    testsupport::PumpMessages();
    EXPECT_EQ(GetForegroundWindow(), other.top()) << "another program's window lost the foreground";
    EXPECT_FALSE(user.IsForeground());

    // The window to give it back to is gone: nothing happens.
    const HWND gone = CreateWindowExW(0, L"STATIC", L"closed meanwhile", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      nullptr, nullptr);
    DestroyWindow(gone);
    ASSERT_TRUE(SetForegroundWindow(own));
    ASSERT_EQ(GetForegroundWindow(), own);
    RestoreForeground(gone);
    EXPECT_EQ(GetForegroundWindow(), own);
    DestroyWindow(own);
}

}  // namespace
