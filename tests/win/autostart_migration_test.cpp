#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/app.h"
#include "settings/autostart.h"
#include "settings/registry_text_win.h"
#include "support/fake_shell.h"
#include "support/process.h"
#include "support/program_copy.h"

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
        for (const wchar_t* key : {kRunKey, kStartupApprovedRunKey})
            for (const wchar_t* name : {kAutostartValue, kLegacyAutostartValues[0], kLegacyAutostartValues[1]})
                DeleteUserValue(key, name);
    }

    // Starts the program, waits until it is up (migration runs before its
    // windows exist) and asks it to quit.
    static void RunProgramOnce(const std::wstring& exe = ProgramPath()) {
        ChildProcess program;
        ASSERT_TRUE(program.Start(exe, L""));
        ASSERT_TRUE(WaitUntil([&] { return !FindTopLevelWindows(program.id(), kMainWindowClass).empty(); }, 10000));
        PostMessageW(FindTopLevelWindows(program.id(), kMainWindowClass).front(), WM_REMOTE_QUIT, 0, 0);
        EXPECT_EQ(program.WaitForExit(10000), std::optional<DWORD>(0));
    }

    fakeshell::DoubleRegistration registration;
};

void SetUserValue(const wchar_t* key, const wchar_t* name, DWORD type, const std::wstring& text) {
    RegSetKeyValueW(HKEY_CURRENT_USER, key, name, type, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

bool ValueExists(const wchar_t* key, const wchar_t* name) {
    return RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

// One start of a copy in a folder with a Cyrillic name, from one set of
// entries. The current entry is written only when an earlier name's string
// was found, then as exactly this copy's quoted path.
struct MigrationCase {
    const char* name;
    const wchar_t* pellion;         // REG_SZ "Pellion", or null
    const wchar_t* vornikPellion;   // REG_SZ "Vornik.Pellion", or null
    const wchar_t* expandPellion;   // REG_EXPAND_SZ "Pellion", or null
    const wchar_t* current;         // the current entry before, or null
    bool expectCurrentIsThisCopy;
};

class AutostartMigrationTable : public AutostartMigration, public testing::WithParamInterface<MigrationCase> {};

TEST_P(AutostartMigrationTable, MovesOnlyStringEntriesOfEarlierNamesAndLeavesStartupApprovalAlone) {
    const MigrationCase& c = GetParam();
    ProgramCopy copy(TempFolder() + L"\\kestrola-migration\\Кестрола Программа");
    ASSERT_TRUE(copy.ok());
    if (c.pellion) SetUserValue(kRunKey, L"Pellion", REG_SZ, c.pellion);
    if (c.vornikPellion) SetUserValue(kRunKey, L"Vornik.Pellion", REG_SZ, c.vornikPellion);
    if (c.expandPellion) SetUserValue(kRunKey, L"Pellion", REG_EXPAND_SZ, c.expandPellion);
    if (c.current) SetUserValue(kRunKey, kAutostartValue, REG_SZ, c.current);
    // The system's own record of the user's choice for the earlier name.
    const BYTE approval[12] = {2};
    RegSetKeyValueW(HKEY_CURRENT_USER, kStartupApprovedRunKey, L"Pellion", REG_BINARY, approval, sizeof(approval));

    RunProgramOnce(copy.exe());

    EXPECT_EQ(ValueExists(kRunKey, L"Pellion"), c.expandPellion != nullptr);
    EXPECT_FALSE(ValueExists(kRunKey, L"Vornik.Pellion"));
    const std::optional<std::wstring> current = ReadUserString(kRunKey, kAutostartValue);
    if (c.expectCurrentIsThisCopy)
        EXPECT_EQ(current, std::optional<std::wstring>(L"\"" + copy.exe() + L"\""));
    else
        EXPECT_EQ(current, c.current ? std::optional<std::wstring>(c.current) : std::nullopt);
    EXPECT_TRUE(ValueExists(kStartupApprovedRunKey, L"Pellion"));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, AutostartMigrationTable,
    testing::Values(
        MigrationCase{"OnlyFirstEarlierName", L"C:\\old\\Pellion.exe", nullptr, nullptr, nullptr, true},
        MigrationCase{"OnlySecondEarlierName", nullptr, L"\"C:\\old\\Vornik.Pellion.exe\" --quiet", nullptr, nullptr,
                      true},
        MigrationCase{"AnotherCopysEntryIsOverwritten", L"C:\\old\\Pellion.exe", nullptr, nullptr,
                      L"\"C:\\Other Copy\\Vornik.Kestrola.exe\"", true},
        MigrationCase{"AnotherCopysEntryAloneStays", nullptr, nullptr, nullptr,
                      L"\"C:\\Other Copy\\Vornik.Kestrola.exe\"", false},
        // An expandable string is not a string entry: neither moved nor read.
        MigrationCase{"ExpandableEarlierEntryStays", nullptr, nullptr, L"%SystemRoot%\\Pellion.exe", nullptr, false}),
    [](const testing::TestParamInfo<MigrationCase>& info) { return std::string(info.param.name); });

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

// The comparison behind the menu's check mark: letter case is ignored in
// every script, as the file system ignores it, not only in Latin.
TEST(AutostartEntry, MatchesThisCopyIgnoringCaseInEveryScript) {
    const std::wstring command = L"\"C:\\Программы\\Ёлка\\Vornik.Kestrola.exe\"";
    EXPECT_TRUE(SameAutostartCommand(L"\"c:\\ПРОГРАММЫ\\ёЛКА\\VORNIK.KESTROLA.EXE\"", command));
    EXPECT_FALSE(SameAutostartCommand(L"\"C:\\Программы\\Елка\\Vornik.Kestrola.exe\"", command));
    EXPECT_FALSE(SameAutostartCommand(L"C:\\Программы\\Ёлка\\Vornik.Kestrola.exe", command));
    EXPECT_FALSE(SameAutostartCommand(command + L" --quiet", command));
}

// A value of the right name but another type reads as missing, an
// expandable string included (the registry would expand it otherwise).
TEST(AutostartEntry, OnlyAPlainStringEntryCounts) {
    DeleteUserValue(kRunKey, kAutostartValue);
    SetUserValue(kRunKey, kAutostartValue, REG_EXPAND_SZ, GetAutostartCommand());
    EXPECT_FALSE(ReadRegistryText(HKEY_CURRENT_USER, kRunKey, kAutostartValue).has_value());
    EXPECT_FALSE(IsAutostartEnabled());
    SetUserValue(kRunKey, kAutostartValue, REG_SZ, GetAutostartCommand());
    EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, kRunKey, kAutostartValue), GetAutostartCommand());
    EXPECT_TRUE(IsAutostartEnabled());
    DeleteUserValue(kRunKey, kAutostartValue);
}

}  // namespace
