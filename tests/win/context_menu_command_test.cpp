// What each choice of the context menu does, carried out in this process with
// the window that was in front before the menu opened. Another process's menu
// loop under Wine does not take every click from outside on a busy machine;
// the real program's menu is opened and closed in context_menu_test.cpp.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/menu_commands.h"
#include "settings/autostart.h"
#include "settings/message_table.h"
#include "settings/ui_language_choice.h"
#include "support/app_windows.h"
#include "support/folder_windows.h"
#include "support/menus.h"
#include "support/process.h"
#include "support/program_copy.h"

using namespace testsupport;

namespace {

constexpr DWORD kWaitMs = 10000;
constexpr wchar_t kOtherRunValue[] = L"Other.Application";

class ContextMenuCommand : public AppWindowsInProcess {
protected:
    void TearDown() override {
        AppWindowsInProcess::TearDown();
        DeleteUserValue(kRunKey, kOtherRunValue);
        for (const wchar_t* name : kLegacyAutostartValues) DeleteUserValue(kRunKey, name);
    }

    // Carries out `command` on this thread while another thread waits for
    // the box it shows, reads it and presses `button`; none when no box came.
    std::optional<MessageBoxInfo> CarryOutAnswering(UINT command, int button) {
        std::optional<MessageBoxInfo> box;
        std::thread answer([&] {
            box = WaitForMessageBox(GetCurrentProcessId(), kWaitMs);
            if (box) PressButton(box->window, button);
        });
        app.CarryOutMenuCommand(command, user.get());
        answer.join();
        return box;
    }

    // The menu's owner holds the foreground while the menu is open.
    bool OwnerInFront() {
        return PumpUntil([&] {
            SetForegroundWindow(app.popupWindow);
            return GetForegroundWindow() == app.popupWindow;
        });
    }

    static std::wstring QuotedExe() { return L"\"" + GetExePath() + L"\""; }

    ForegroundWindow user;
};

TEST_F(ContextMenuCommand, AutostartTogglesByWhatTheEntryHolds) {
    std::wstring upperCase = QuotedExe();
    CharUpperBuffW(upperCase.data(), static_cast<DWORD>(upperCase.size()));
    struct Case {
        const char* name;
        std::optional<std::wstring> text;  // none: a number
        bool enabled;
    };
    const std::vector<Case> cases = {
        {"this copy", QuotedExe(), true},
        {"other letter case", upperCase, true},
        {"unquoted", GetExePath(), false},
        {"with arguments", QuotedExe() + L" --start", false},
        {"another copy", L"\"C:\\Other\\Vornik.Kestrola.exe\"", false},
        {"number", std::nullopt, false},
        {"longer than the buffer", QuotedExe() + std::wstring(600, L' '), false},
    };
    // Neither another program's entry nor the earlier names may be touched.
    SetUserString(kRunKey, kOtherRunValue, L"C:\\Other\\app.exe");
    SetUserDword(kRunKey, L"Pellion", 7);
    SetUserString(kRunKey, L"Vornik.Pellion", L"C:\\old\\Vornik.Pellion.exe");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text)
            SetUserString(kRunKey, kAutostartValue, *c.text);
        else
            SetUserDword(kRunKey, kAutostartValue, 1);
        app.CarryOutMenuCommand(CmdAutostart, user.get());
        // Enabled turns off (only the current name goes); anything else turns
        // on with exactly this copy's quoted path.
        EXPECT_EQ(ReadUserString(kRunKey, kAutostartValue),
                  c.enabled ? std::nullopt : std::optional<std::wstring>(QuotedExe()));
    }
    // Off again from the written entry, then on from nothing.
    app.CarryOutMenuCommand(CmdAutostart, user.get());
    EXPECT_EQ(ReadUserString(kRunKey, kAutostartValue), std::nullopt);
    app.CarryOutMenuCommand(CmdAutostart, user.get());
    EXPECT_EQ(ReadUserString(kRunKey, kAutostartValue), std::optional<std::wstring>(QuotedExe()));

    EXPECT_EQ(ReadUserString(kRunKey, kOtherRunValue), std::optional<std::wstring>(L"C:\\Other\\app.exe"));
    EXPECT_EQ(ReadUserString(kRunKey, L"Vornik.Pellion"), std::optional<std::wstring>(L"C:\\old\\Vornik.Pellion.exe"));
    DWORD pellion = 0, size = sizeof(pellion);
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"Pellion", RRF_RT_REG_DWORD, nullptr, &pellion, &size),
              ERROR_SUCCESS);
}

TEST_F(ContextMenuCommand, LanguageIsStoredAndTheDeclinedQuestionGivesTheForegroundBack) {
    struct Case {
        UINT command;
        const wchar_t* stored;
        UiLanguage language;
    };
    // The language already chosen is chosen again: the same value is written.
    for (const Case& c : {Case{CmdLangRussian, L"ru", UiLanguageRussian}, Case{CmdLangEnglish, L"en", UiLanguageEnglish},
                          Case{CmdLangEnglish, L"en", UiLanguageEnglish}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.stored)));
        app.CarryOutMenuCommand(c.command, user.get());
        EXPECT_EQ(ReadUserString(kSettingsKey, kLanguageValue), std::optional<std::wstring>(c.stored));

        ASSERT_TRUE(OwnerInFront());
        const auto box = CarryOutAnswering(CmdUninstall, IDNO);
        ASSERT_TRUE(box.has_value()) << "no question";
        EXPECT_EQ(box->text, LookUpMessage(UninstallConfirm, c.language));
        EXPECT_FALSE(app.menuActive);
        EXPECT_TRUE(PumpUntil([&] { return user.IsForeground(); }, kWaitMs)) << "the user's window stayed behind";
    }
}

TEST_F(ContextMenuCommand, DismissedMenuGivesTheForegroundBackAndExitQuitsWithZero) {
    ASSERT_TRUE(OwnerInFront());
    app.CarryOutMenuCommand(0, user.get());
    EXPECT_TRUE(PumpUntil([&] { return user.IsForeground(); }, kWaitMs));
    EXPECT_EQ(ReadUserString(kRunKey, kAutostartValue), std::nullopt) << "a dismissed menu changes nothing";

    app.CarryOutMenuCommand(CmdExit, user.get());
    MSG quit = {};
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the message loop was not told to end";
    EXPECT_EQ(quit.wParam, 0u);
}

TEST_F(ContextMenuCommand, OpenFolderShowsTheProgramFolderInExplorer) {
    const std::wstring exe = GetExePath();
    const std::wstring folder = exe.substr(0, exe.rfind(L'\\'));
    const std::wstring folderName = folder.substr(folder.rfind(L'\\') + 1);
    ASSERT_TRUE(FolderWindows(folderName).empty());
    app.CarryOutMenuCommand(CmdOpenFolder, user.get());
    EXPECT_TRUE(CloseFolderWindows(folderName));
}

}  // namespace
