// The real program's menu, opened and closed as a user would: a right click
// on its overlay opens it, Escape or a click elsewhere closes it, and the
// user's window gets the foreground back. What each item does is carried out
// in the test's own process (context_menu_command_test.cpp,
// context_menu_uninstall_test.cpp): under Wine, another process's menu loop
// does not take every click on an item from outside on a busy machine.
#include <gtest/gtest.h>

#include <string>

#include "base/app_identity.h"
#include "base/same_rect.h"
#include "overlay/overlay.h"
#include "settings/autostart.h"
#include "support/fake_shell.h"
#include "support/menus.h"
#include "support/program_copy.h"
#include "support/renderer_fixture.h"

using namespace testsupport;

namespace {

constexpr DWORD kWaitMs = 10000;

bool Above(HWND window, HWND other) {
    for (HWND above = GetWindow(window, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
        if (above == other) return false;
    return true;
}

POINT Centre(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

// The real program, copied into a folder of its own, on the test desktop with
// a secondary taskbar, and the foreground held by a window of the test. Every
// case starts its own program and ends it, with any menu it left open.
class ContextMenu : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registration.ok());
        ASSERT_TRUE(copy.ok());
        ASSERT_TRUE(ParkCursorAwayFromOverlays());
        DeleteUserValue(kRunKey, kAutostartValue);
        ASSERT_TRUE(shell.Start(fakeshell::StandardScenario())) << testing::PrintToString(shell.LastError());
        taskbar = shell.Taskbar(L"secondary");
        ASSERT_NE(taskbar, nullptr);
        ASSERT_TRUE(user.IsForeground());
        // The last case's program may still be ending: a start meanwhile would end at once.
        ASSERT_TRUE(WaitForProgramInstanceNameFree(kWaitMs)) << "another instance of the program still runs";
        ASSERT_TRUE(copy.Start(program)) << "CreateProcess error " << GetLastError();
        popup = copy.WaitForPopupWindow(program, kWaitMs);
        ASSERT_NE(popup, nullptr);
        WaitUntil(
            [&] {
                for (HWND window : FindTopLevelWindows(program.id(), kOverlayWindowClass))
                    if (IsWindowVisible(window)) overlay = window;
                return overlay != nullptr;
            },
            kWaitMs);
        ASSERT_NE(overlay, nullptr) << "no overlay on the secondary taskbar";
        ASSERT_TRUE(user.IsForeground());
    }
    void TearDown() override {
        if (MenuWindowOpen(program.id())) {
            PressMenuKey(program.id(), VK_ESCAPE);
            WaitUntil([&] { return !MenuWindowOpen(program.id()); }, kWaitMs);
        }
        program.Terminate();
        DeleteUserValue(kRunKey, kAutostartValue);
    }

    // The user, working in their window, right-clicks the overlay once it
    // stands above its taskbar and takes the click; the step ends when the
    // menu is drawn and tracking: its window shown, the program's thread in
    // menu mode and the menu's owner in front (so that a click elsewhere
    // closes it).
    void OpenMenu() {
        ASSERT_TRUE(user.TakeForeground());
        RECT rect = {};
        ASSERT_TRUE(WaitUntil(
            [&] {
                rect = WindowRect(overlay);
                return IsWindowVisible(overlay) && Above(overlay, taskbar) && WindowFromPoint(Centre(rect)) == overlay;
            },
            kWaitMs))
            << "the overlay is not in front; " << Describe();
        // The pointer away from the overlay, and the overlay showing it: the
        // look it settles on the first time, the look it had before the last
        // opening afterwards (the pointer rested on it while the menu was up).
        ASSERT_TRUE(ParkCursorAwayFromOverlays());
        Picture shot, previous;
        if (idle.empty()) {
            ASSERT_TRUE(CaptureUntil(rect, idle, [&](const Picture& p) {
                const bool settled = p.pixels == previous.pixels;
                previous = p;
                return settled;
            })) << "the overlay's look does not settle";
        } else {
            ASSERT_TRUE(CaptureUntil(rect, shot, [&](const Picture& p) { return p.pixels == idle.pixels; }, kWaitMs))
                << "the overlay still shows the pointer on it; " << Describe();
        }
        // The pointer comes to rest on the overlay, and the screen shows its
        // hover look: the overlay takes the pointer's input now.
        MoveMouseTo(Centre(rect));
        ASSERT_TRUE(CaptureUntil(rect, shot, [&](const Picture& p) { return p.pixels != idle.pixels; }, kWaitMs))
            << "the overlay does not show the pointer on it; " << Describe();
        RightClickAt(Centre(rect));
        ASSERT_TRUE(WaitUntil(
            [&] {
                menuWindow = WaitForMenuWindow(program.id(), 0);
                return menuWindow && InMenuMode() && GetForegroundWindow() == popup;
            },
            kWaitMs))
            << "the menu did not open; " << Describe();
    }
    bool InMenuMode() const {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        return GetGUIThreadInfo(GetWindowThreadProcessId(popup, nullptr), &info) &&
               (info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE)) != 0;
    }
    // The menu closes without a command, and the user's window has the
    // foreground again.
    void ExpectClosedWithTheForegroundBack() {
        ASSERT_TRUE(WaitForMenuClosed()) << "the menu stayed open; " << Describe();
        EXPECT_TRUE(PumpUntil([&] { return user.IsForeground(); }, kWaitMs))
            << "the user's window did not get the foreground back; " << Describe();
        EXPECT_EQ(ReadUserString(kRunKey, kAutostartValue), std::nullopt) << "closing the menu chose an item";
        EXPECT_TRUE(program.Running());
    }
    bool WaitForMenuClosed() {
        return WaitUntil([&] { return !MenuWindowOpen(program.id()) && !InMenuMode(); }, kWaitMs);
    }
    // What a failure to open or to close needs to be understood: the
    // overlay, the foreground, the program's menu and input state.
    std::string Describe() const {
        const RECT o = WindowRect(overlay);
        std::string text = "overlay " + std::to_string(o.left) + "," + std::to_string(o.top) + "," +
                           std::to_string(o.right) + "," + std::to_string(o.bottom) +
                           (IsWindowVisible(overlay) ? " visible" : " hidden") +
                           (Above(overlay, taskbar) ? " above its taskbar" : " below its taskbar");
        text += WindowFromPoint(Centre(o)) == overlay ? ", the overlay is under its centre"
                                                       : ", another window is under its centre";
        const HWND foreground = GetForegroundWindow();
        DWORD owner = 0;
        if (foreground) GetWindowThreadProcessId(foreground, &owner);
        text += foreground == popup ? ", foreground: the menu's owner"
                : foreground == user.get() ? ", foreground: the user's window"
                : owner == program.id()    ? ", foreground: another window of the program"
                                           : ", foreground: another window (" + std::to_string(owner) + ")";
        for (HWND window : FindTopLevelWindows(program.id(), L"#32768")) {
            const RECT m = WindowRect(window);
            text += std::string(", menu window ") + (IsWindowVisible(window) ? "visible " : "hidden ") +
                    std::to_string(m.left) + "," + std::to_string(m.top) + "," + std::to_string(m.right) + "," +
                    std::to_string(m.bottom);
        }
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        if (GetGUIThreadInfo(GetWindowThreadProcessId(popup, nullptr), &info))
            text += std::string(", program thread") + ((info.flags & GUI_INMENUMODE) ? " in menu mode" : "") +
                    (info.hwndCapture ? " with capture" : "");
        GUITHREADINFO front = {};
        front.cbSize = sizeof(front);
        if (GetGUIThreadInfo(0, &front) && front.hwndCapture) {
            DWORD holder = 0;
            GetWindowThreadProcessId(front.hwndCapture, &holder);
            text += ", the foreground thread's capture is held by a window of process " + std::to_string(holder);
        }
        DWORD_PTR ignored = 0;
        if (!SendMessageTimeoutW(overlay, WM_NULL, 0, 0, SMTO_BLOCK, 2000, &ignored))
            text += ", the program's thread does not answer";
        POINT cursor = {};
        GetCursorPos(&cursor);
        text += ", cursor " + std::to_string(cursor.x) + "," + std::to_string(cursor.y);
        return text;
    }

    fakeshell::DoubleRegistration registration;
    ProgramCopy copy{TempFolder() + L"\\kestrola-menu\\Program"};
    fakeshell::FakeShell shell;
    ForegroundWindow user;
    ChildProcess program;
    HWND taskbar = nullptr;
    HWND popup = nullptr;
    HWND overlay = nullptr;
    HWND menuWindow = nullptr;
    Picture idle;  // the overlay's look with the pointer away from it
};

TEST_F(ContextMenu, ClosesOnEscapeOrAClickElsewhereAndGivesTheForegroundBack) {
    struct Case {
        const char* what;
        bool escape;  // otherwise a click on the empty desktop
    };
    // One program, opened twice: the second opening starts with the pointer
    // still on the overlay from the first.
    for (const Case& c : {Case{"Escape", true}, Case{"click elsewhere", false}}) {
        SCOPED_TRACE(c.what);
        OpenMenu();
        if (HasFatalFailure()) return;
        if (c.escape)
            ASSERT_TRUE(PressMenuKey(program.id(), VK_ESCAPE));
        else
            LeftClickAt(kCursorAway);
        ExpectClosedWithTheForegroundBack();
        if (HasFatalFailure()) return;
    }
}

TEST_F(ContextMenu, NothingMovesWhileTheMenuIsOpen) {
    ASSERT_TRUE(WaitUntil([&] { return Above(overlay, taskbar); }, kWaitMs));
    const RECT before = WindowRect(overlay);
    OpenMenu();
    if (HasFatalFailure()) return;
    // The taskbar moves down and comes up above the overlay.
    ASSERT_TRUE(shell.MoveTaskbar(L"secondary", {0, 200, 1920, 248}));
    SetWindowPos(taskbar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_FALSE(Above(overlay, taskbar));
    // Many refresh periods and reader passes: the overlay neither follows
    // nor comes back up.
    EXPECT_FALSE(WaitUntil([&] { return !SameRect(WindowRect(overlay), before) || Above(overlay, taskbar); }, 1500));
    EXPECT_TRUE(MenuWindowOpen(program.id())) << Describe();
    ASSERT_TRUE(PressMenuKey(program.id(), VK_ESCAPE));
    ASSERT_TRUE(WaitForMenuClosed());
    EXPECT_TRUE(WaitUntil([&] { return WindowRect(overlay).top >= 200 && Above(overlay, taskbar); }, kWaitMs));
    EXPECT_TRUE(program.Running());
}

}  // namespace
