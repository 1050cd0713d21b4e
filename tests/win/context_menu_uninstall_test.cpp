// The menu's uninstall: the question holds every overlay still and lets no
// menu or second uninstall start, and a confirmed uninstall removes
// everything and ends the program. A confirmed uninstall deletes the running
// executable, so it runs in a copy of this test program that carries out the
// command while the test answers its boxes.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "app/menu_commands.h"
#include "base/same_rect.h"
#include "diag/diagnostics_report.h"
#include "settings/autostart.h"
#include "settings/message_table.h"
#include "settings/running_instance_win.h"
#include "settings/ui_language_choice.h"
#include "support/app_in_process.h"
#include "support/app_windows.h"
#include "support/files.h"
#include "support/menus.h"
#include "support/process.h"
#include "support/program_copy.h"
#include "support/renderer_fixture.h"

using namespace testsupport;

namespace {

constexpr DWORD kWaitMs = 10000;
constexpr DWORD kCleanupMs = 60000;
constexpr wchar_t kOtherRunValue[] = L"Other.Application";
constexpr wchar_t kInCopyVariable[] = L"KESTROLA_TEST_MENU_UNINSTALL_COPY";

bool Above(HWND window, HWND other) {
    for (HWND above = GetWindow(window, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
        if (above == other) return false;
    return true;
}

using ContextMenuQuestion = AppInProcess;

TEST_F(ContextMenuQuestion, OverlaysHoldStillUntilItIsAnswered) {
    StartShell();
    StartApp(nullptr);
    const HWND taskbar = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(taskbar) && Above(OverlayOf(taskbar)->hwnd, taskbar); }));
    const HWND overlay = OverlayOf(taskbar)->hwnd;
    const RECT before = WindowRect(overlay);
    ForegroundWindow user;

    // While the question is open the taskbar moves down and comes up above
    // the overlay; many refresh periods and reader passes go by.
    std::atomic<bool> asked{false}, moved{false}, raised{false}, followed{false};
    std::atomic<bool> menuOpened{false};
    std::optional<DWORD> secondUninstall;
    std::thread answer([&] {
        const auto box = WaitForMessageBox(GetCurrentProcessId(), kWaitMs);
        if (!box) return;
        asked = true;
        // A right click on the overlay is handled by the question's own
        // message loop; it must come back without a menu (whose autostart
        // item would register a file about to go, whose uninstall would nest).
        DWORD_PTR ignored = 0;
        if (!SendMessageTimeoutW(overlay, WM_RBUTTONUP, 0, 0, SMTO_NORMAL, kWaitMs, &ignored)) {
            menuOpened = true;
            PressMenuKey(GetCurrentProcessId(), VK_ESCAPE);
        }
        // A second uninstall, from the command line, ends at once.
        ChildProcess second;
        if (second.Start(BesideTests(L"Vornik.Kestrola.exe"), L"--uninstall")) {
            secondUninstall = second.WaitForExit(kWaitMs);
            if (!secondUninstall) {
                if (const auto nested = WaitForMessageBox(second.id(), kWaitMs)) PressButton(nested->window, IDNO);
                second.WaitForExit(kWaitMs);
            }
        }
        moved = shell.MoveTaskbar(L"secondary", {0, 400, 1920, 448});
        SetWindowPos(taskbar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        raised = !Above(overlay, taskbar);
        followed = WaitUntil([&] { return !SameRect(WindowRect(overlay), before) || Above(overlay, taskbar); }, 1500);
        PressButton(box->window, IDNO);
    });
    app.CarryOutMenuCommand(CmdUninstall, user.get());
    answer.join();
    ASSERT_TRUE(asked) << "no question";
    EXPECT_FALSE(menuOpened) << "a right click opened the menu under the uninstall's question";
    EXPECT_EQ(secondUninstall, std::optional<DWORD>(1)) << "a second uninstall went on";
    ASSERT_TRUE(moved && raised);
    EXPECT_FALSE(followed) << "the overlay moved or came up while the question was open";
    EXPECT_FALSE(app.menuActive);
    // Answered: the overlay follows its taskbar and comes back above it.
    EXPECT_TRUE(PumpUntil([&] { return WindowRect(overlay).top >= 400 && Above(overlay, taskbar); }, kWaitMs));
}

// Runs only in the copy that the next test starts.
TEST_F(AppWindowsInProcess, ConfirmedUninstallInACopyOfTheTests) {
    if (GetEnvironmentVariableW(kInCopyVariable, nullptr, 0) == 0) GTEST_SKIP() << "runs in a copy of the tests";
    // As a started program holds it: its own marker must not count as an
    // instance in another session.
    app.instanceMarker = CreateInstanceMarker(GetExePath());
    ASSERT_TRUE(app.instanceMarker);
    app.CarryOutMenuCommand(CmdUninstall, nullptr);
    MSG quit = {};
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the message loop was not told to end";
    EXPECT_EQ(quit.wParam, 0u);
    // The clean-up has started: the process ends without waiting for the
    // reader, which may hang in a call to the shell.
    EXPECT_TRUE(app.endsWithoutReader);
}

// Whatever a failed case left in the registry goes with it.
class ContextMenuUninstall : public testing::Test {
protected:
    void TearDown() override {
        for (const wchar_t* key : {kRunKey, kStartupApprovedRunKey})
            for (const wchar_t* name : {kAutostartValue, kLegacyAutostartValues[0], kLegacyAutostartValues[1]})
                DeleteUserValue(key, name);
        DeleteUserValue(kRunKey, kOtherRunValue);
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);
    }
};

TEST_F(ContextMenuUninstall, ConfirmedRemovesEverythingThenTheProgramQuitsWithZero) {
    ScratchFolder folder(TempFolder() + L"\\kestrola-menu-uninstall\\Program");
    ASSERT_TRUE(folder.ok());
    const std::wstring copy = folder / L"win_tests.exe";
    ASSERT_TRUE(CopyFileW(BesideTests(L"win_tests.exe").c_str(), copy.c_str(), FALSE));
    const std::wstring quoted = L"\"" + copy + L"\"";
    for (const wchar_t* key : {kRunKey, kStartupApprovedRunKey})
        for (const wchar_t* name : {kAutostartValue, kLegacyAutostartValues[0], kLegacyAutostartValues[1]})
            SetUserString(key, name, quoted);
    SetUserString(kRunKey, kOtherRunValue, L"C:\\Other\\app.exe");
    SetUserString(kSettingsKey, kLanguageValue, L"en");
    SetUserString(std::wstring(kSettingsKey).append(L"\\Nested").c_str(), L"Value", L"x");
    const std::wstring report = DiagnosticsReportPath();
    ScratchFolder reportFolder(report.substr(0, report.rfind(L'\\')));
    ASSERT_TRUE(reportFolder.ok());
    ASSERT_TRUE(WriteTextFile(report, "report"));

    ChildProcess program;
    ASSERT_TRUE(program.Start(copy, L"--gtest_filter=AppWindowsInProcess.ConfirmedUninstallInACopyOfTheTests",
                              {std::wstring(kInCopyVariable) + L"=1"}));
    const auto question = WaitForMessageBox(program.id(), kWaitMs);
    ASSERT_TRUE(question.has_value()) << "no question";
    EXPECT_EQ(question->text, LookUpMessage(UninstallConfirm, UiLanguageEnglish));
    PressButton(question->window, IDYES);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(question->window); }, kWaitMs));
    const auto done = WaitForMessageBox(program.id(), kWaitMs);
    ASSERT_TRUE(done.has_value()) << "no final box";
    EXPECT_EQ(done->text, LookUpMessage(UninstallDone, UiLanguageEnglish));
    // Everything but the executable is gone before the final box shows.
    for (const wchar_t* key : {kRunKey, kStartupApprovedRunKey})
        for (const wchar_t* name : {kAutostartValue, kLegacyAutostartValues[0], kLegacyAutostartValues[1]})
            EXPECT_FALSE(ReadUserString(key, name).has_value());
    EXPECT_EQ(ReadUserString(kRunKey, kOtherRunValue), std::optional<std::wstring>(L"C:\\Other\\app.exe"));
    HKEY settings = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &settings), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(FileExists(report));
    EXPECT_FALSE(FolderExists(reportFolder.path()));
    EXPECT_TRUE(FileExists(copy));

    PressButton(done->window, IDOK);
    EXPECT_EQ(program.WaitForExit(kWaitMs), std::optional<DWORD>(0)) << "the copy's test failed or did not end";
    EXPECT_TRUE(WaitUntil([&] { return !FileExists(copy) && !FolderExists(folder.path()); }, kCleanupMs));
}

}  // namespace
