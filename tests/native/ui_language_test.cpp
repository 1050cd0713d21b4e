/*
 * Tests how the interface language is picked: the system language ID sets a default, an exact
 * stored code may override it, and the message table must have distinct, non-empty text in both
 * languages for every message.
 */
#include <gtest/gtest.h>

#include <cwchar>

#include "settings/message_table.h"
#include "settings/ui_language_choice.h"

// All Russian sublanguages share 0x19 in the low bits, so 0x0819 gives Russian while 0x0422 gives
// English. A zero ID also falls back to English.
TEST(UiLanguage, SystemDefaultIsRussianForAnyRussianSublanguage) {
    EXPECT_EQ(DefaultUiLanguage(0x0419), UiLanguageRussian);
    EXPECT_EQ(DefaultUiLanguage(0x0819), UiLanguageRussian);  // Russian (Moldova)
    EXPECT_EQ(DefaultUiLanguage(0x0409), UiLanguageEnglish);
    EXPECT_EQ(DefaultUiLanguage(0x0422), UiLanguageEnglish);  // Ukrainian
    EXPECT_EQ(DefaultUiLanguage(0x0000), UiLanguageEnglish);
}

// Matching is exact and case-sensitive with no trimming, so "RU" or "en " keep the default. A
// missing value (nullopt) keeps it too.
TEST(UiLanguage, OnlyExactCodesOverrideTheDefault) {
    EXPECT_EQ(ChooseUiLanguage(UiLanguageEnglish, std::wstring_view(L"ru")), UiLanguageRussian);
    EXPECT_EQ(ChooseUiLanguage(UiLanguageRussian, std::wstring_view(L"en")), UiLanguageEnglish);
    for (const wchar_t* other : {L"RU", L"en ", L"", L"de", L"r"}) {
        EXPECT_EQ(ChooseUiLanguage(UiLanguageRussian, std::wstring_view(other)), UiLanguageRussian);
        EXPECT_EQ(ChooseUiLanguage(UiLanguageEnglish, std::wstring_view(other)), UiLanguageEnglish);
    }
    EXPECT_EQ(ChooseUiLanguage(UiLanguageRussian, std::nullopt), UiLanguageRussian);
}

// Each ID from 0 to kMessageCount - 1 is checked. Texts that are the same in both languages fail,
// which shows an untranslated copy.
TEST(MessageTable, EveryMessageExistsInBothLanguages) {
    for (int id = 0; id < kMessageCount; ++id) {
        const wchar_t* russian = LookUpMessage(static_cast<MessageId>(id), UiLanguageRussian);
        const wchar_t* english = LookUpMessage(static_cast<MessageId>(id), UiLanguageEnglish);
        EXPECT_GT(wcslen(russian), 0u);
        EXPECT_GT(wcslen(english), 0u);
        EXPECT_STRNE(russian, english);
    }
    // The ellipsis is one character, not three dots.
    EXPECT_STREQ(LookUpMessage(MenuUninstall, UiLanguageEnglish), L"Uninstall\u2026");
    EXPECT_STREQ(LookUpMessage(ErrorAutomationConnect, UiLanguageRussian),
                 L"Не удалось подключиться к UI Automation: панель задач не прочитать.");
}
