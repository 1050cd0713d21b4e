#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "settings/message_table.h"
#include "settings/ui_language_choice.h"
#include "support/fake_shell.h"
#include "support/process.h"

using namespace testsupport;

namespace {

constexpr DWORD kWaitMs = 10000;

enum class Stored { None, Text, Number };

struct LanguageCase {
    const char* name;
    Stored stored;
    const wchar_t* text;
    UiLanguage onEnglishSystem;
    UiLanguage onRussianSystem;
};

// The reader's fatal error box shows message 9 in the interface language; the
// test raises it the way it happens for real, with no UI Automation client to
// be had (the double refuses to be created).
// Wine takes the system UI language from the Unix locale of the whole process
// tree, so ctest runs these cases once more under LC_ALL=ru_RU.UTF-8; the
// program inherits the test's own system language.
class MessageLanguageTest : public testing::TestWithParam<LanguageCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(registration.ok());
        ASSERT_TRUE(control.FailCreation(REGDB_E_CLASSNOTREG));
    }
    void TearDown() override { DeleteUserValue(kSettingsKey, kLanguageValue); }
    fakeshell::DoubleRegistration registration;
    fakeshell::DoubleControl control;
};

TEST_P(MessageLanguageTest, ErrorBoxUsesTheChosenLanguage) {
    const LanguageCase& c = GetParam();
    DeleteUserValue(kSettingsKey, kLanguageValue);
    if (c.stored == Stored::Text) SetUserString(kSettingsKey, kLanguageValue, c.text);
    if (c.stored == Stored::Number) SetUserDword(kSettingsKey, kLanguageValue, 1);

    const bool russianSystem = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN;
    ASSERT_EQ(russianSystem, GetEnvironmentVariableW(L"EXPECT_RUSSIAN_SYSTEM", nullptr, 0) != 0)
        << "the run's locale did not give the expected system UI language";
    const UiLanguage expected = russianSystem ? c.onRussianSystem : c.onEnglishSystem;
    ChildProcess program;
    ASSERT_TRUE(program.Start(ProgramPath(), L""));

    const auto box = WaitForMessageBox(program.id(), kWaitMs);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->caption, kAppTitle);
    EXPECT_EQ(box->text, LookUpMessage(ErrorAutomationConnect, expected));
    PressButton(box->window, IDOK);
    EXPECT_EQ(program.WaitForExit(kWaitMs), std::optional<DWORD>(1));
}

INSTANTIATE_TEST_SUITE_P(
    StoredChoiceAndSystemLanguage, MessageLanguageTest,
    testing::Values(LanguageCase{"ru", Stored::Text, L"ru", UiLanguageRussian, UiLanguageRussian},
                    LanguageCase{"en", Stored::Text, L"en", UiLanguageEnglish, UiLanguageEnglish},
                    LanguageCase{"upper_case_RU", Stored::Text, L"RU", UiLanguageEnglish, UiLanguageRussian},
                    LanguageCase{"en_with_blank", Stored::Text, L"en ", UiLanguageEnglish, UiLanguageRussian},
                    LanguageCase{"too_long", Stored::Text, L"russian!", UiLanguageEnglish, UiLanguageRussian},
                    LanguageCase{"dword", Stored::Number, nullptr, UiLanguageEnglish, UiLanguageRussian},
                    LanguageCase{"none", Stored::None, nullptr, UiLanguageEnglish, UiLanguageRussian}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

}  // namespace
