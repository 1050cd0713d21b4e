// The fake shell's taskbar windows and its commands.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "support/fake_shell.h"
#include "support/process.h"
#include "support/program_fixture.h"
#include "support/renderer_fixture.h"
#include "support/uia_double_client.h"

namespace {

using namespace uiatest;

// The bars must be found by the shell's own class names, so a program that looks up the tray by
// class reaches the fake's windows. The no-activate and tool-window styles let the bars show
// without taking focus.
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
    // These are edges of the standard scenario's primary rectangle, as the live window reports
    // them.
    EXPECT_EQ(rect.top, 1032);
    EXPECT_EQ(rect.right, 1920);
    const LONG_PTR exStyle = GetWindowLongPtrW(primary, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_NOACTIVATE);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(IsWindowVisible(primary));
    EXPECT_NE(GetForegroundWindow(), primary);
}

// The session's theme says what the standard desktop's taskbars show: dark
// (the program draws its own label in the theme's colours).
TEST(FakeShellWindows, StandardDesktopIsDarkInTheRegistryAsOnScreen) {
    // On entry, `size` must hold the buffer's byte count. RRF_RT_REG_DWORD makes the call fail,
    // rather than fill the buffer, when the value has another type.
    DWORD light = 1;
    DWORD size = sizeof(light);
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kLightThemeValue, RRF_RT_REG_DWORD, nullptr, &light, &size),
              ERROR_SUCCESS)
        << "the session sets no theme";
    // Zero means the dark theme.
    EXPECT_EQ(light, 0u);

    fakeshell::FakeShell shell;
    ASSERT_TRUE(shell.Start(fakeshell::StandardScenario())) << shell.LastError();
    // A patch of each bar inside its panes' outlines, away from every button.
    for (const RECT& patch : {RECT{20, 1040, 40, 1060}, RECT{20, 12, 40, 32}}) {
        Picture shot;
        // A pixel counts as not dark when its channels sum to at least 3 * 0x40 = 192, an average
        // of 64 or more. For example, (70, 60, 70) sums to 200 and fails the patch.
        const auto notDark = [](const Pixel& x) { return x.r + x.g + x.b >= 3 * 0x40; };
        // Capturing repeats until the patch is non-empty and has no such pixel, because the bars
        // may not be painted yet. An empty capture never passes.
        EXPECT_TRUE(CaptureUntil(patch, shot, [&](const Picture& p) { return !p.empty() && !FindInk(p, notDark).any(); }))
            << "the bar at " << patch.left << "," << patch.top << " is not dark";
    }
}

TEST(FakeShellWindows, BadScenariosAndCommandsAreRejectedWithTheReason) {
    fakeshell::FakeShell shell;
    EXPECT_FALSE(shell.Start(L"taskbar a primary rect=0,0,10,10\n  element type=nonsense\n"));
    EXPECT_NE(shell.LastError().find(L"line 2"), std::wstring::npos) << shell.LastError();
    EXPECT_FALSE(shell.running());

    ASSERT_TRUE(shell.Start(fakeshell::StandardScenario())) << shell.LastError();
    // An unknown ref, a move with three numbers, and a taskbar named like an existing one are each
    // refused. The ping afterwards shows the shell still answers commands.
    EXPECT_FALSE(shell.SetName(L"no-such-ref", L"X"));
    EXPECT_FALSE(shell.Send(L"move primary 1,2,3"));
    EXPECT_FALSE(shell.AddTaskbar(L"taskbar primary secondary rect=0,0,10,10"));  // name in use
    EXPECT_TRUE(shell.Send(L"ping"));

    // A taskbar name or element ref given twice, at the start or in one
    // addition, or already in use.
    const std::wstring bar = L"taskbar b secondary rect=0,0,10,10\n  element type=button rect=0,0,5,5 ref=";
    const struct {
        bool atStart;
        std::wstring text;
    } repeats[] = {
        {true, L"taskbar a primary rect=0,20,10,30\ntaskbar a secondary rect=0,0,10,10\n"},
        {true, L"taskbar a primary rect=0,20,10,30\n  element type=button rect=0,20,5,25 ref=x\n" + bar + L"x\n"},
        {false, bar + L"x\n  element type=button rect=5,0,10,5 ref=x\n"},
        {false, bar + L"indicator\n"},
    };
    // The cases are: two taskbars named `a` at start; ref `x` in two taskbars at start; ref `x`
    // twice in one addition; and ref `indicator`, which the running standard scenario already
    // holds.
    for (const auto& repeat : repeats) {
        const bool accepted = repeat.atStart ? shell.Start(repeat.text) : shell.AddTaskbar(repeat.text);
        EXPECT_FALSE(accepted) << testing::PrintToString(repeat.text);
        EXPECT_NE(shell.LastError().find(L"used twice"), std::wstring::npos) << testing::PrintToString(shell.LastError());
        // A refused Start leaves no shell, so the standard scenario starts again before the next
        // case. The later cases are additions and need a running shell.
        if (repeat.atStart) {
            ASSERT_TRUE(shell.Start(fakeshell::StandardScenario())) << shell.LastError();
        }
    }
}

TEST(FakeShellWindows, TaskbarsComeGoAndMove) {
    fakeshell::FakeShell shell;
    ASSERT_TRUE(shell.Start(fakeshell::StandardScenario())) << shell.LastError();
    // The added bar's role is secondary, so its window gets the secondary tray class.
    ASSERT_TRUE(shell.AddTaskbar(L"taskbar third secondary rect=0,100,48,900\n"
                                 L"  element class=SystemTray.NormalButton type=button rect=0,800,48,848\n"))
        << shell.LastError();
    HWND third = shell.Taskbar(L"third");
    ASSERT_NE(third, nullptr);
    wchar_t className[64] = {};
    GetClassNameW(third, className, 64);
    EXPECT_STREQ(className, L"Shell_SecondaryTrayWnd");

    // The move changes the real window, which then reports left 100 and bottom 1000.
    ASSERT_TRUE(shell.MoveTaskbar(L"third", RECT{100, 200, 148, 1000})) << shell.LastError();
    RECT rect{};
    GetWindowRect(third, &rect);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.bottom, 1000);

    ASSERT_TRUE(shell.ShowTaskbar(L"third", false));
    EXPECT_FALSE(IsWindowVisible(third));
    // Removal destroys the window and drops its name, so the name then maps to null.
    ASSERT_TRUE(shell.RemoveTaskbar(L"third"));
    EXPECT_FALSE(IsWindow(third));
    EXPECT_EQ(shell.Taskbar(L"third"), nullptr);

    HWND primary = shell.Taskbar(L"primary");
    // Restart makes new windows: the old handle is dead, and the name maps to a fresh, live
    // handle.
    ASSERT_TRUE(shell.Restart());
    EXPECT_FALSE(IsWindow(primary));
    EXPECT_NE(shell.Taskbar(L"primary"), primary);
    EXPECT_TRUE(IsWindow(shell.Taskbar(L"primary")));

    HWND secondary = shell.Taskbar(L"secondary");
    // TaskbarsDown takes away every bar, so no secondary-class window remains. TaskbarsUp makes
    // the bars again under new handles.
    ASSERT_TRUE(shell.TaskbarsDown());
    EXPECT_EQ(shell.Taskbar(L"secondary"), nullptr);
    EXPECT_EQ(FindWindowW(L"Shell_SecondaryTrayWnd", nullptr), nullptr);
    ASSERT_TRUE(shell.TaskbarsUp());
    EXPECT_NE(shell.Taskbar(L"secondary"), secondary);
    EXPECT_EQ(FindWindowW(L"Shell_SecondaryTrayWnd", nullptr), shell.Taskbar(L"secondary"));
}

// A test process that dies without stopping its fake shell takes it along.
TEST(FakeShellWindows, EndsWithItsParentProcess) {
    // A suspended process of the shell's own executable acts as the parent. It never runs; it only
    // has to exist and then be terminated.
    const std::wstring exe = fakeshell::PathBesideExe(L"fake_shell.exe");
    testsupport::ChildProcess parent;
    ASSERT_TRUE(parent.StartSuspended(exe, L""));
    testsupport::TempFile scenario(L"fake_shell_orphan");
    ASSERT_TRUE(scenario.Write("taskbar lone primary rect=0,0,100,40\n"));

    testsupport::ChildProcess shell;
    // The shell is told the parent's pid and reads a scenario file holding one taskbar.
    ASSERT_TRUE(shell.Start(exe, L"--scenario \"" + scenario.path() + L"\" --parent " + std::to_wstring(parent.id())));
    fakeshell::shared::Mapping mapping;
    ASSERT_TRUE(mapping.Open());
    // The wait ends once the shell writes its pid into the shared mapping, or once it exits early;
    // the next check tells these apart.
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] { return mapping.get()->shellPid == shell.id() || !shell.Running(); }, fakeshell::kDefaultTimeoutMs));
    EXPECT_EQ(mapping.get()->shellPid, shell.id());

    parent.Terminate();
    EXPECT_TRUE(shell.WaitForExit(fakeshell::kDefaultTimeoutMs).has_value());
}

TEST(FakeShellWindows, StopEndsTheProcessAndForgetsItsTaskbars) {
    fakeshell::FakeShell shell;
    ASSERT_TRUE(shell.Start(fakeshell::StandardScenario())) << shell.LastError();
    HANDLE process = nullptr;
    // A separate SYNCHRONIZE handle outlives whatever Stop does to the shell's own handle. The
    // zero-timeout wait then shows that the process had already ended when Stop returned.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), shell.process(), GetCurrentProcess(), &process, SYNCHRONIZE,
                                FALSE, 0));
    HWND primary = shell.Taskbar(L"primary");
    shell.Stop();
    EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_OBJECT_0);
    CloseHandle(process);
    EXPECT_EQ(shell.Taskbar(L"primary"), nullptr);
    // Wine's own desktop process keeps a hidden, empty Shell_TrayWnd; the
    // fake shell's are gone.
    EXPECT_FALSE(IsWindow(primary));
}

// Windows: only CUIAutomation8 objects answer IUIAutomation2.

}  // namespace
