#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "settings/autostart.h"
#include "settings/ui_language.h"
#include "settings/ui_language_choice.h"
#include "support/menus.h"
#include "support/process.h"

using namespace testsupport;

namespace {

constexpr DWORD kWaitMs = 10000;

// An App with its two windows (no reader, no hooks) in the test process: Wine
// keeps a menu's items in the process that made it, so only here can the
// menu be read through its handle. The menu is opened by a direct call.
class ContextMenuContent : public testing::Test {
protected:
    void SetUp() override {
        app.instance = GetModuleHandleW(nullptr);
        g_app = &app;
        ASSERT_TRUE(app.RegisterClasses());
        ASSERT_TRUE(app.CreateWindows());
    }
    void TearDown() override {
        app.TearDown();
        g_app = nullptr;
        DeleteUserValue(kRunKey, kAutostartValue);
        DeleteUserValue(kSettingsKey, kLanguageValue);
    }

    // Shows the menu on this thread; `whileOpen` runs on another thread once
    // the menu window is up, then Escape closes the menu.
    void ShowMenu(const std::function<void(HWND menuWindow)>& whileOpen) {
        std::thread driver([&] {
            const HWND menuWindow = WaitForMenuWindow(GetCurrentProcessId(), kWaitMs);
            if (menuWindow) whileOpen(menuWindow);
            PressKey(VK_ESCAPE);
        });
        app.ShowContextMenu();
        driver.join();
    }

    App app;
};

struct ContentCase {
    const char* name;
    UiLanguage language;
    bool entryIsThisCopy;  // otherwise it names another copy
    bool checked;
};

class ContextMenuItems : public ContextMenuContent, public testing::WithParamInterface<ContentCase> {};

TEST_P(ContextMenuItems, ShowTheSettingsInTheInterfaceLanguage) {
    const ContentCase& c = GetParam();
    SetUiLanguage(c.language);
    SetUserString(kRunKey, kAutostartValue,
                  c.entryIsThisCopy ? GetAutostartCommand() : L"\"C:\\Other\\Vornik.Kestrola.exe\"");

    std::vector<MenuItemInfo> items, languages;
    ShowMenu([&](HWND menuWindow) {
        items = ReadMenuItems(MenuOfWindow(menuWindow));
        if (items.size() > 2 && items[2].submenu) languages = ReadMenuItems(items[2].submenu);
    });
    EXPECT_FALSE(app.menuActive);

    ASSERT_EQ(items.size(), 6u);
    const MessageId texts[] = {MenuAutostart, MenuOpenFolder, MenuLanguage};
    const UINT ids[] = {1, 2};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(items[i].text, LookUpMessage(texts[i], c.language)) << i;
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(items[i].id, ids[i]) << i;
    EXPECT_EQ(items[0].checked, c.checked);
    EXPECT_FALSE(items[1].checked);
    EXPECT_NE(items[2].submenu, nullptr);
    EXPECT_TRUE(items[3].separator);
    EXPECT_EQ(items[4].id, 5u);
    EXPECT_EQ(items[4].text, LookUpMessage(MenuUninstall, c.language));
    EXPECT_EQ(items[5].id, 6u);
    EXPECT_EQ(items[5].text, LookUpMessage(MenuExit, c.language));

    // Each language in its own language; the radio mark on the current one.
    ASSERT_EQ(languages.size(), 2u);
    EXPECT_EQ(languages[0].id, 3u);
    EXPECT_EQ(languages[0].text, L"Русский");
    EXPECT_EQ(languages[1].id, 4u);
    EXPECT_EQ(languages[1].text, L"English");
    const MenuItemInfo& marked = languages[c.language];
    const MenuItemInfo& other = languages[1 - c.language];
    EXPECT_TRUE(marked.checked && marked.radio);
    EXPECT_FALSE(other.checked);
}

INSTANTIATE_TEST_SUITE_P(
    LanguageAndAutostart, ContextMenuItems,
    testing::Values(ContentCase{"english_enabled", UiLanguageEnglish, true, true},
                    ContentCase{"russian_enabled", UiLanguageRussian, true, true},
                    ContentCase{"english_other_copy", UiLanguageEnglish, false, false}),
    [](const testing::TestParamInfo<ContentCase>& info) { return std::string(info.param.name); });

}  // namespace
