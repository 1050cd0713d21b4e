#include <gtest/gtest.h>

#include "app/app.h"
#include "settings/autostart.h"
#include "support/fake_shell.h"
#include "support/process.h"

using namespace testsupport;

namespace {

class AutostartMigration : public testing::Test {
protected:
    // Also before: a run stopped half way leaves its values behind.
    void SetUp() override {
        RemoveAutostartValues();
        ASSERT_TRUE(registration.ok());
    }
    void TearDown() override { RemoveAutostartValues(); }
    static void RemoveAutostartValues() {
        for (const wchar_t* name : {kAutostartValue, kLegacyAutostartValues[0], kLegacyAutostartValues[1]})
            DeleteUserValue(kRunKey, name);
    }

    // Starts the program, waits until it is up (migration runs before its
    // windows exist) and asks it to quit.
    void RunProgramOnce() {
        ChildProcess program;
        ASSERT_TRUE(program.Start(ProgramPath(), L""));
        ASSERT_TRUE(WaitUntil([&] { return !FindTopLevelWindows(program.id(), kMainWindowClass).empty(); }, 10000));
        PostMessageW(FindTopLevelWindows(program.id(), kMainWindowClass).front(), WM_REMOTE_QUIT, 0, 0);
        EXPECT_EQ(program.WaitForExit(10000), std::optional<DWORD>(0));
    }

    fakeshell::DoubleRegistration registration;
};

TEST_F(AutostartMigration, EarlierNamesAreReplacedByOneCurrentEntry) {
    SetUserString(kRunKey, L"Pellion", L"C:\\old\\Pellion.exe");
    SetUserString(kRunKey, L"Vornik.Pellion", L"\"C:\\old\\Vornik.Pellion.exe\" --quiet");
    RunProgramOnce();
    EXPECT_FALSE(ReadUserString(kRunKey, L"Pellion").has_value());
    EXPECT_FALSE(ReadUserString(kRunKey, L"Vornik.Pellion").has_value());
    // The program as Wine names it: the test's own view of the same file.
    const auto entry = ReadUserString(kRunKey, kAutostartValue);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->front(), L'"');
    EXPECT_EQ(entry->back(), L'"');
    EXPECT_NE(entry->find(L"Vornik.Kestrola.exe"), std::wstring::npos);
}

TEST_F(AutostartMigration, NonStringEarlierEntryIsLeftAlone) {
    SetUserDword(kRunKey, L"Pellion", 1);
    RunProgramOnce();
    DWORD value = 0, size = sizeof(value);
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"Pellion", RRF_RT_REG_DWORD, nullptr, &value, &size),
              ERROR_SUCCESS);
    EXPECT_FALSE(ReadUserString(kRunKey, kAutostartValue).has_value());
}

TEST_F(AutostartMigration, NothingToMigrateWritesNothing) {
    RunProgramOnce();
    EXPECT_FALSE(ReadUserString(kRunKey, kAutostartValue).has_value());
}

}  // namespace
