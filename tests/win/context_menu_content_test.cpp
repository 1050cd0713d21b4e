/*
 * Checks the context menu's items for each interface language and autostart entry, in this test's
 * own process. Each case stores the language and a Run entry naming this copy or another, opens
 * the menu through ShowMenu, and reads it and its language submenu inside the callback while the
 * menu is open. The expected layout has six items: autostart, open folder, the language submenu, a
 * separator, uninstall and exit. Only the autostart check mark depends on the entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/autostart.h"
#include "settings/ui_language.h"
#include "settings/ui_language_choice.h"
#include "support/app_windows.h"
#include "support/menus.h"
#include "support/process.h"

using namespace testsupport;

namespace {

// The menu opened by a direct call, read through its handle.
using ContextMenuContent = AppWindowsInProcess;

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
        // The size check keeps a shorter menu from indexing past its end; the ASSERT below then
        // reports the wrong count.
        if (items.size() > 2 && items[2].submenu) languages = ReadMenuItems(items[2].submenu);
    });
    // ShowMenu has returned, so the menu has closed and the app must no longer count itself as in
    // one.
    EXPECT_FALSE(app.menuActive);

    ASSERT_EQ(items.size(), 6u);
    const MessageId texts[] = {MenuAutostart, MenuOpenFolder, MenuLanguage};
    const UINT ids[] = {1, 2};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(items[i].text, LookUpMessage(texts[i], c.language)) << i;
    // Item 2 is checked by its submenu rather than by a command id, so ids are compared for the
    // first two only.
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
    // The submenu is indexed by the enum's value, so this holds only while Russian is 0 and
    // English is 1, the order checked above.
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
