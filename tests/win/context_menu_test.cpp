#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "base/app_identity.h"
#include "diag/diagnostics_report.h"
#include "settings/autostart.h"
#include "settings/message_table.h"
#include "settings/ui_language_choice.h"
#include "overlay/overlay.h"
#include "support/fake_shell.h"
#include "support/menus.h"
#include "support/program_copy.h"
#include "support/renderer_fixture.h"

using namespace testsupport;

namespace {

constexpr DWORD kWaitMs = 10000;
constexpr DWORD kCleanupMs = 60000;
constexpr wchar_t kOtherRunValue[] = L"Other.Application";

// The items a user clicks, by position in the menu and then in its submenu.
// Items: start with Windows, open folder, language (submenu: Russian,
// English), separator, uninstall, exit.
using MenuPath = std::initializer_list<size_t>;
const MenuPath kChooseAutostart = {0};
const MenuPath kChooseOpenFolder = {1};
const MenuPath kChooseRussian = {2, 0};
const MenuPath kChooseEnglish = {2, 1};
const MenuPath kChooseUninstall = {4};
const MenuPath kChooseExit = {5};

// Where the menu's items stand in its window (offsets from its top-left
// corner), measured on the same menu opened in this process: Wine keeps a
// menu's items in the process that made it, so the program's menu cannot be
// measured from here. The same prefix, fonts and DPI give the same layout.
std::vector<RECT> MeasureMenuItems() {
    App app;
    app.instance = GetModuleHandleW(nullptr);
    g_app = &app;
    std::vector<RECT> items;
    if (app.RegisterClasses() && app.CreateWindows()) {
        std::thread driver([&] {
            const HWND menuWindow = WaitForMenuWindow(GetCurrentProcessId(), kWaitMs);
            if (!menuWindow) return;
            const HMENU menu = MenuOfWindow(menuWindow);
            const RECT window = WindowRect(menuWindow);
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                RECT item = {};
                GetMenuItemRect(menuWindow, menu, static_cast<UINT>(i), &item);
                OffsetRect(&item, -window.left, -window.top);
                items.push_back(item);
            }
            PressMenuKey(GetCurrentProcessId(), VK_ESCAPE);
        });
        app.ShowContextMenu();
        driver.join();
    }
    app.TearDown();
    g_app = nullptr;
    return items;
}

bool Above(HWND window, HWND other);

// The real program, copied into a folder of its own, on the test desktop with
// a secondary taskbar, and the foreground held by a window of the test. The
// menu is opened by a right click on the program's overlay.
class ContextMenu : public testing::Test {
protected:
    static void SetUpTestSuite() { menuItems = MeasureMenuItems(); }

    void SetUp() override {
        ASSERT_EQ(menuItems.size(), 6u) << "the menu's items could not be measured";
        ASSERT_TRUE(registration.ok());
        ASSERT_TRUE(copy.ok());
        ASSERT_TRUE(shell.Start(fakeshell::StandardScenario())) << testing::PrintToString(shell.LastError());
        ASSERT_TRUE(user.IsForeground());
        // The last test's program may still be ending: a start meanwhile would end at once.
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
        for (const wchar_t* key : {kRunKey, kStartupApprovedRunKey}) {
            for (const wchar_t* name : {kAutostartValue, kLegacyAutostartValues[0], kLegacyAutostartValues[1]})
                DeleteUserValue(key, name);
            DeleteUserValue(key, kOtherRunValue);
        }
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);
    }

    // The user, working in their window, right-clicks the overlay.
    void OpenMenu() {
        ASSERT_TRUE(user.TakeForeground());
        const RECT rect = WindowRect(overlay);
        RightClickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
        menuWindow = WaitForMenuWindow(program.id(), kWaitMs);
        ASSERT_NE(menuWindow, nullptr) << "the menu did not open; " << Describe();
        // Its owner takes the foreground, so that a click elsewhere closes it.
        ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == popup; }, kWaitMs));
    }
    // Clicks the items of `path` in the menu's own windows, as a user would.
    // Keys are not used: the menu opens under the cursor, and Wine's X11
    // driver turns the pointer entering the new menu window into a mouse move
    // at the place of the right click, on the menu's border, that may come
    // after keys and clears the item they selected; a click carries its own
    // point, so such a late move cannot change what it chooses.
    void Choose(MenuPath path) {
        OpenMenu();
        HWND shown = menuWindow;
        size_t level = 0;
        for (size_t index : path) {
            const RECT window = WindowRect(shown);
            const RECT item = level == 0 ? menuItems[index] : SubmenuItem(index);
            LeftClickAt({(window.left + window.right) / 2, window.top + (item.top + item.bottom) / 2});
            if (++level == path.size()) break;
            ASSERT_TRUE(WaitUntil([&] { return (shown = OtherMenuWindow(menuWindow)) != nullptr; }, kWaitMs))
                << "the submenu did not open";
        }
        ASSERT_TRUE(WaitUntil([&] { return !MenuWindowOpen(program.id()); }, kWaitMs))
            << "the menu stayed open; " << Describe();
    }
    // What a failure to open or to choose needs to be understood: the
    // overlay, the foreground, the program's menu and input state.
    std::string Describe() const {
        const RECT o = WindowRect(overlay);
        std::string text = "overlay " + std::to_string(o.left) + "," + std::to_string(o.top) + "," +
                           std::to_string(o.right) + "," + std::to_string(o.bottom) +
                           (IsWindowVisible(overlay) ? " visible" : " hidden") +
                           (Above(overlay, shell.Taskbar(L"secondary")) ? " above its taskbar" : " below its taskbar");
        const POINT centre = {(o.left + o.right) / 2, (o.top + o.bottom) / 2};
        const HWND atCentre = WindowFromPoint(centre);
        text += atCentre == overlay ? ", the overlay is under its centre" : ", another window is under its centre";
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
        POINT cursor = {};
        GetCursorPos(&cursor);
        text += ", cursor " + std::to_string(cursor.x) + "," + std::to_string(cursor.y);
        return text;
    }
    // Opens the menu and closes it with Escape.
    void Dismiss() {
        OpenMenu();
        ASSERT_TRUE(PressMenuKey(program.id(), VK_ESCAPE));
        ASSERT_TRUE(WaitUntil([&] { return !MenuWindowOpen(program.id()); }, kWaitMs)) << "the menu stayed open";
    }
    // A submenu's items have the height and the margin of the menu's first one.
    static RECT SubmenuItem(size_t index) {
        const RECT& first = menuItems[0];
        const LONG height = first.bottom - first.top;
        const LONG top = first.top + static_cast<LONG>(index) * height;
        return {first.left, top, first.right, top + height};
    }
    HWND OtherMenuWindow(HWND known) const {
        for (HWND window : FindTopLevelWindows(program.id(), L"#32768"))
            if (window != known && IsWindowVisible(window)) return window;
        return nullptr;
    }

    // The next message box of the program, after `previous` has gone.
    std::optional<MessageBoxInfo> NextBox(HWND previous = nullptr) {
        if (previous && !WaitUntil([&] { return !IsWindow(previous); }, kWaitMs)) return std::nullopt;
        return WaitForMessageBox(program.id(), kWaitMs);
    }

    bool WaitForUserString(const wchar_t* key, const wchar_t* name, const std::optional<std::wstring>& expected) {
        return WaitUntil([&] { return ReadUserString(key, name) == expected; }, kWaitMs);
    }

    std::wstring QuotedExe() const { return L"\"" + copy.exe() + L"\""; }

    fakeshell::DoubleRegistration registration;
    ProgramCopy copy{TempFolder() + L"\\kestrola-menu\\Program"};
    fakeshell::FakeShell shell;
    ForegroundWindow user;
    ChildProcess program;
    HWND popup = nullptr;
    HWND overlay = nullptr;
    HWND menuWindow = nullptr;
    static std::vector<RECT> menuItems;
};

std::vector<RECT> ContextMenu::menuItems;

bool Above(HWND window, HWND other) {
    for (HWND above = GetWindow(window, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
        if (above == other) return false;
    return true;
}

TEST_F(ContextMenu, NothingMovesWhileTheMenuOrTheUninstallQuestionIsOpen) {
    const HWND taskbar = shell.Taskbar(L"secondary");
    ASSERT_NE(taskbar, nullptr);
    struct Case {
        const char* what;
        LONG taskbarTop;
        bool question;
    };
    for (const Case& c : {Case{"menu", 200, false}, Case{"uninstall question", 400, true}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WaitUntil([&] { return Above(overlay, taskbar); }, kWaitMs));
        const RECT before = WindowRect(overlay);
        std::optional<MessageBoxInfo> box;
        if (c.question) {
            Choose(kChooseUninstall);
            box = NextBox();
            ASSERT_TRUE(box.has_value());
        } else {
            OpenMenu();
        }
        // The taskbar moves down and comes up above the overlay.
        ASSERT_TRUE(shell.MoveTaskbar(L"secondary", {0, c.taskbarTop, 1920, c.taskbarTop + 48}));
        SetWindowPos(taskbar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ASSERT_FALSE(Above(overlay, taskbar));
        // Many refresh periods and reader passes: the overlay neither follows
        // nor comes back up.
        EXPECT_FALSE(
            WaitUntil([&] { return !SameRect(WindowRect(overlay), before) || Above(overlay, taskbar); }, 1500));
        if (c.question) {
            EXPECT_TRUE(IsWindowVisible(box->window));
            PressButton(box->window, IDNO);
        } else {
            EXPECT_TRUE(MenuWindowOpen(program.id()));
            ASSERT_TRUE(PressMenuKey(program.id(), VK_ESCAPE));
        }
        EXPECT_TRUE(
            WaitUntil([&] { return WindowRect(overlay).top >= c.taskbarTop && Above(overlay, taskbar); }, kWaitMs));
    }
    EXPECT_TRUE(program.Running());
}

TEST_F(ContextMenu, AutostartItemTogglesByWhatTheEntryHolds) {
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
        {"unquoted", copy.exe(), false},
        {"with arguments", QuotedExe() + L" --start", false},
        {"another copy", L"\"C:\\Other\\Vornik.Kestrola.exe\"", false},
        {"number", std::nullopt, false},
        {"longer than the buffer", QuotedExe() + std::wstring(600, L' '), false},
    };
    // Neither another program's entry nor the earlier names (written after
    // the start's migration) may be touched.
    SetUserString(kRunKey, kOtherRunValue, L"C:\\Other\\app.exe");
    SetUserDword(kRunKey, L"Pellion", 7);
    SetUserString(kRunKey, L"Vornik.Pellion", L"C:\\old\\Vornik.Pellion.exe");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text)
            SetUserString(kRunKey, kAutostartValue, *c.text);
        else
            SetUserDword(kRunKey, kAutostartValue, 1);
        Choose(kChooseAutostart);
        // Enabled turns off (only the current name goes); anything else turns
        // on with exactly this copy's quoted path.
        const std::optional<std::wstring> expected =
            c.enabled ? std::nullopt : std::optional<std::wstring>(QuotedExe());
        EXPECT_TRUE(WaitForUserString(kRunKey, kAutostartValue, expected))
            << "entry now: " << testing::PrintToString(ReadUserString(kRunKey, kAutostartValue));
    }
    // Off again from the written entry, then on from nothing.
    Choose(kChooseAutostart);
    EXPECT_TRUE(WaitForUserString(kRunKey, kAutostartValue, std::nullopt));
    Choose(kChooseAutostart);
    EXPECT_TRUE(WaitForUserString(kRunKey, kAutostartValue, QuotedExe()));

    EXPECT_EQ(ReadUserString(kRunKey, kOtherRunValue), std::optional<std::wstring>(L"C:\\Other\\app.exe"));
    EXPECT_EQ(ReadUserString(kRunKey, L"Vornik.Pellion"), std::optional<std::wstring>(L"C:\\old\\Vornik.Pellion.exe"));
    DWORD pellion = 0, size = sizeof(pellion);
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"Pellion", RRF_RT_REG_DWORD, nullptr, &pellion, &size),
              ERROR_SUCCESS);
    EXPECT_TRUE(program.Running());
}

TEST_F(ContextMenu, LanguageChoiceIsStoredAndTheNextBoxUsesIt) {
    struct Case {
        MenuPath path;
        const wchar_t* stored;
        UiLanguage language;
    };
    for (const Case& c : {Case{kChooseRussian, L"ru", UiLanguageRussian}, Case{kChooseEnglish, L"en", UiLanguageEnglish},
                          Case{kChooseEnglish, L"en", UiLanguageEnglish}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.stored)));
        Choose(c.path);
        EXPECT_TRUE(WaitForUserString(kSettingsKey, kLanguageValue, std::wstring(c.stored)));

        Choose(kChooseUninstall);
        const auto box = NextBox();
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->text, LookUpMessage(UninstallConfirm, c.language));
        PressButton(box->window, IDNO);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box->window); }, kWaitMs));
    }
    EXPECT_TRUE(program.Running());
}

TEST_F(ContextMenu, EscapeGivesTheForegroundBackAndExitQuitsWithZero) {
    Dismiss();
    EXPECT_TRUE(PumpUntil([&] { return user.IsForeground(); }, kWaitMs));
    EXPECT_TRUE(program.Running());

    Choose(kChooseExit);
    EXPECT_EQ(program.WaitForExit(kWaitMs), std::optional<DWORD>(0));
}

TEST_F(ContextMenu, UninstallAsksWithNoAsDefaultThenRemovesEverything) {
    for (const wchar_t* key : {kRunKey, kStartupApprovedRunKey})
        for (const wchar_t* name : {kAutostartValue, kLegacyAutostartValues[0], kLegacyAutostartValues[1]})
            SetUserString(key, name, QuotedExe());
    SetUserString(kRunKey, kOtherRunValue, L"C:\\Other\\app.exe");
    SetUserString(kSettingsKey, kLanguageValue, L"en");
    SetUserString(std::wstring(kSettingsKey).append(L"\\Nested").c_str(), L"Value", L"x");
    const std::wstring report = DiagnosticsReportPath();
    ScratchFolder reportFolder(report.substr(0, report.rfind(L'\\')));
    ASSERT_TRUE(reportFolder.ok());
    ASSERT_TRUE(WriteTextFile(report, "report"));

    // Enter answers the question with its default button: No.
    Choose(kChooseUninstall);
    const auto question = NextBox();
    ASSERT_TRUE(question.has_value());
    EXPECT_EQ(question->text, LookUpMessage(UninstallConfirm, UiLanguageEnglish));
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == question->window; }, kWaitMs));
    ForegroundWatch watch(user.get());
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question->window); }, kWaitMs));
    EXPECT_TRUE(WaitUntil([&] { return watch.seen(); }, kWaitMs)) << "the user's window did not get the foreground back";
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(ReadUserString(kRunKey, kAutostartValue), std::optional<std::wstring>(QuotedExe()));
    EXPECT_TRUE(FileExists(report));

    Choose(kChooseUninstall);
    const auto again = NextBox(question->window);
    ASSERT_TRUE(again.has_value());
    PressButton(again->window, IDYES);
    const auto done = NextBox(again->window);
    ASSERT_TRUE(done.has_value());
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
    EXPECT_TRUE(FileExists(copy.exe()));
    // Meanwhile a right click on the overlay opens no menu (whose autostart
    // item would register a file about to go), and a second uninstall ends
    // at once without a question.
    const RECT rect = WindowRect(overlay);
    RightClickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    EXPECT_EQ(WaitForMenuWindow(program.id(), 2000), nullptr) << "a menu opened under the uninstall's box";
    ChildProcess second;
    ASSERT_TRUE(copy.Start(second, L"--uninstall"));
    EXPECT_EQ(second.WaitForExit(kWaitMs), std::optional<DWORD>(1)) << "a second uninstall went on";

    PressButton(done->window, IDOK);
    EXPECT_EQ(program.WaitForExit(kWaitMs), std::optional<DWORD>(0));
    EXPECT_TRUE(WaitUntil([&] { return !FileExists(copy.exe()) && !FolderExists(copy.folder()); }, kCleanupMs));
}

// Explorer windows titled with the folder name (Wine's explorer titles its
// window with the folder it shows), of any process.
std::vector<HWND> FolderWindows(const wchar_t* folderName) {
    std::vector<HWND> found;
    for (HWND window = FindWindowExW(nullptr, nullptr, nullptr, folderName); window;
         window = FindWindowExW(nullptr, window, nullptr, folderName))
        if (IsWindowVisible(window)) found.push_back(window);
    return found;
}

TEST_F(ContextMenu, OpenFolderShowsTheProgramFolderInExplorer) {
    ASSERT_TRUE(FolderWindows(L"Program").empty());
    Choose(kChooseOpenFolder);
    std::vector<HWND> shown;
    EXPECT_TRUE(WaitUntil([&] { return !(shown = FolderWindows(L"Program")).empty(); }, kWaitMs));
    // Closed as the user would: an explorer ended by force leaves Wine's
    // next explorer unable to show anything.
    for (HWND window : shown) {
        DWORD id = 0;
        GetWindowThreadProcessId(window, &id);
        HANDLE explorer = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
        PostMessageW(window, WM_CLOSE, 0, 0);
        if (!explorer) continue;
        if (WaitForSingleObject(explorer, kWaitMs) != WAIT_OBJECT_0) TerminateProcess(explorer, 0);
        CloseHandle(explorer);
    }
    EXPECT_TRUE(program.Running());
}

}  // namespace
