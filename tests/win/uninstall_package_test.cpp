#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/autostart.h"
#include "settings/message_table.h"
#include "settings/ui_language_choice.h"
#include "support/files.h"
#include "support/program_copy.h"
#include "support/uninstall_run.h"

using namespace testsupport;

namespace {

constexpr DWORD kCleanupMs = 60000;
constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The key winget names a portable package's entry after: its id and source.
constexpr wchar_t kWingetEntry[] = L"Vornik.Kestrola_Microsoft.Winget.Source_8wekyb3d8bbwe";

// An install laid out as a package manager lays it out, with or without the
// manager's records. With them, uninstall keeps the files and names the
// removal command the records give; without them (or for a path that only
// looks like one) the folder is an ordinary one: the file is deleted.
struct PackageCase {
    const char* name;
    const wchar_t* programFolder;  // under the test's scratch folder
    enum Records { None, Scoop, ScoopGlobal, Winget } records;
    const wchar_t* command;  // null: an ordinary folder
};

class PackageInstallUninstall : public UninstallTest, public testing::WithParamInterface<PackageCase> {
protected:
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, entryKey.c_str());
        UninstallTest::TearDown();
    }
    const std::wstring entryKey = std::wstring(kUninstallKey) + L"\\" + kWingetEntry;
};

TEST_P(PackageInstallUninstall, TheManagersRecordsDecide) {
    const PackageCase& c = GetParam();
    ScratchFolder root(TempFolder() + L"\\kestrola-package");
    ASSERT_TRUE(root.ok());
    ProgramCopy copy(root / c.programFolder);
    ASSERT_TRUE(copy.ok());
    std::vector<std::wstring> environment;
    if (c.records == PackageCase::Scoop || c.records == PackageCase::ScoopGlobal) {
        ASSERT_TRUE(WriteTextFile(copy.folder() + L"\\install.json", "{\"bucket\": \"extras\"}"));
        ASSERT_TRUE(WriteTextFile(copy.folder() + L"\\manifest.json", "{\"version\": \"1.2.0\"}"));
        // The global root is Scoop's own setting; here it names the test's root.
        environment.push_back(L"SCOOP_GLOBAL=" + (c.records == PackageCase::ScoopGlobal ? root / L"scoop" : root / L"elsewhere"));
    }
    if (c.records == PackageCase::Winget) {
        SetUserString(entryKey.c_str(), L"WinGetPackageIdentifier", L"Vornik.Kestrola");
        SetUserString(entryKey.c_str(), L"InstallLocation", copy.folder());
    }
    SetUserString(kRunKey, kAutostartValue, L"\"" + copy.exe() + L"\"");

    ChildProcess uninstall;
    const UninstallOutcome outcome = UninstallAnsweringYes(copy.exe(), uninstall, environment);
    ASSERT_TRUE(outcome.finalBox.has_value());
    EXPECT_EQ(outcome.exitCode, std::optional<DWORD>(0));
    EXPECT_FALSE(ReadUserString(kRunKey, kAutostartValue).has_value());
    EXPECT_FALSE(ReadUserString(kSettingsKey, kLanguageValue).has_value());
    if (c.command) {
        EXPECT_EQ(outcome.finalBox->text,
                  std::wstring(LookUpMessage(UninstallPackage, UiLanguageEnglish)) + L"\n\n" + c.command);
        EXPECT_TRUE(ChildProcessIds(uninstall.id(), L"cmd.exe").empty());
        EXPECT_TRUE(FileExists(copy.exe()));
        return;
    }
    EXPECT_EQ(outcome.finalBox->text, LookUpMessage(UninstallDone, UiLanguageEnglish));
    ASSERT_TRUE(WaitForChildProcessesToEnd(uninstall.id(), L"cmd.exe", kCleanupMs));
    EXPECT_FALSE(FileExists(copy.exe()));
}

INSTANTIATE_TEST_SUITE_P(
    ScoopAndWinget, PackageInstallUninstall,
    testing::Values(
        PackageCase{"ScoopVersionFolder", L"scoop\\apps\\vornik-kestrola\\1.2.0", PackageCase::Scoop,
                    L"scoop uninstall vornik-kestrola"},
        PackageCase{"ScoopUnderAnAppsFolder", L"apps\\scoop\\apps\\vornik-kestrola\\1.2.0", PackageCase::Scoop,
                    L"scoop uninstall vornik-kestrola"},
        PackageCase{"ScoopGlobal", L"scoop\\apps\\vornik-kestrola\\1.2.0", PackageCase::ScoopGlobal,
                    L"scoop uninstall vornik-kestrola --global"},
        PackageCase{"ScoopLayoutWithoutRecords", L"scoop\\apps\\vornik-kestrola\\1.2.0", PackageCase::None, nullptr},
        PackageCase{"LookAlikeCurrentFolder", L"tools\\apps\\kestrola\\current", PackageCase::None, nullptr},
        PackageCase{"WingetAnyPortableRoot", L"PortableApps\\Kestrola", PackageCase::Winget,
                    L"winget uninstall --id Vornik.Kestrola --exact"},
        PackageCase{"WingetLayoutWithoutEntry", L"Microsoft\\WinGet\\Packages\\Old_copy", PackageCase::None, nullptr},
        PackageCase{"WingetLinksLookAlike", L"Downloads\\winget\\links", PackageCase::None, nullptr}),
    [](const testing::TestParamInfo<PackageCase>& info) { return std::string(info.param.name); });

}  // namespace
