/*
 * Starts the real program as a child process against a fake shell and a registered automation
 * double, and checks how the reader's start decides the program's fate. When the double is told to
 * refuse creation, the program shows a message box with the automation error and exits with 1 once
 * it is closed. When automation works, the program keeps reading the primary taskbar without an
 * error box until a remote quit request ends it with 0. By then it holds no automation objects.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "app/app.h"
#include "reader_test_support.h"
#include "settings/message_table.h"
#include "settings/ui_language_choice.h"
#include "support/fake_shell.h"
#include "support/process.h"

using fakeshell::Call;
using testsupport::ChildProcess;
using testsupport::ProgramPath;

namespace {
// Upper bound for each wait on the child: its message box, its reader passes and its exit.
constexpr DWORD kWaitMs = 15000;
}  // namespace

TEST(ReaderInProgram, AutomationThatCannotBeCreatedEndsTheProgramWithBoxNine) {
    fakeshell::DoubleRegistration registration;
    fakeshell::DoubleControl control;
    ASSERT_TRUE(registration.ok());
    ASSERT_TRUE(control.ok());
    ASSERT_TRUE(control.FailCreation(REGDB_E_CLASSNOTREG));
    // With no stored language choice, the box's text is expected in the language derived from the
    // user's default UI language.
    testsupport::DeleteUserValue(kSettingsKey, kLanguageValue);

    ChildProcess program;
    ASSERT_TRUE(program.Start(ProgramPath(), L""));
    const auto box = testsupport::WaitForMessageBox(program.id(), kWaitMs);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->caption, kAppTitle);
    EXPECT_EQ(box->text, LookUpMessage(ErrorAutomationConnect, DefaultUiLanguage(GetUserDefaultUILanguage())));
    // Creation may be tried more than once, so only at least one attempt is required.
    EXPECT_GE(control.TotalCount(Call::CreateAutomation), 1);
    testsupport::PressButton(box->window, IDOK);
    // Closing the box lets the fatal path finish; exit code 1 marks it, unlike the 0 of a normal
    // quit.
    EXPECT_EQ(program.WaitForExit(kWaitMs), std::optional<DWORD>(1));
}

TEST(ReaderInProgram, WorkingAutomationKeepsTheProgramRunning) {
    fakeshell::DoubleRegistration registration;
    fakeshell::DoubleControl control;
    fakeshell::FakeShell shell;
    ASSERT_TRUE(registration.ok());
    ASSERT_TRUE(shell.Start(readertest::threeTaskbarScenario())) << testing::PrintToString(shell.LastError());
    // Counts from the shell's own start are dropped so that only the program's calls are counted.
    control.ResetCounts();

    ChildProcess program;
    ASSERT_TRUE(program.Start(ProgramPath(), L""));
    // Three passes of the program's reader, then neither an error box nor an end.
    const HWND primary = shell.Taskbar(L"primary");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return control.Count(Call::ElementFromHandle, primary) >= 3; }, kWaitMs));
    EXPECT_TRUE(program.Running());
    // "#32770" is the dialog window class that message boxes use, so no such window means no error
    // box.
    EXPECT_TRUE(testsupport::FindTopLevelWindows(program.id(), L"#32770").empty());

    const auto popups = testsupport::FindTopLevelWindows(program.id(), kMainWindowClass, kAppTitle);
    ASSERT_EQ(popups.size(), 1u);
    // The program has exactly one main window, and the remote quit message posted to it is the
    // normal way to end it.
    PostMessageW(popups.front(), WM_REMOTE_QUIT, 0, 0);
    EXPECT_EQ(program.WaitForExit(kWaitMs), std::optional<DWORD>(0));
    // The worker let go of every UI Automation object before the process ended.
    EXPECT_EQ(control.LiveObjects(program.id()), 0);
}
