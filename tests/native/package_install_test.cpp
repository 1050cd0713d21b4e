/*
 * Checks that JudgePackageInstall reports a removal command only when a package manager's own
 * records stand behind the executable's folder. For Scoop, both records must be present and the
 * path must run apps, the package name, then a version or current folder above the file. For
 * winget, an entry must be flagged for this folder and its id must be one word. Every case runs
 * through one loop, and a null expected command means no install may be reported.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/package_install.h"

namespace {

const wchar_t kScoopExe[] = L"C:\\Users\\me\\scoop\\apps\\vornik-kestrola\\1.2.0\\Vornik.Kestrola.exe";
const ScoopRecords kNoScoop = {};
// The flags, as the cases use them, are: install.json present, manifest.json present, and a global
// install, which appends --global to the command.
const ScoopRecords kScoop = {true, true, false};

// The records decide; the path only names Scoop's app.
TEST(PackageInstall, OnlyTheManagersRecordsMakeAPackage) {
    // Winget entries are pairs of an id and a flag. Only an entry flagged true names a package, so
    // Other.App and an unflagged Vornik.Kestrola are passed over.
    const struct {
        const char* name;
        InstallRecords records;
        const wchar_t* command;  // null: an ordinary folder
    } cases[] = {
        {"scoop version folder", {kScoopExe, kScoop, {}}, L"scoop uninstall vornik-kestrola"},
        {"scoop through current",
         {L"C:\\Users\\me\\scoop\\apps\\vornik-kestrola\\current\\Vornik.Kestrola.exe", kScoop, {}},
         L"scoop uninstall vornik-kestrola"},
        {"scoop global", {L"C:\\ProgramData\\scoop\\apps\\vornik-kestrola\\1.2.0\\Vornik.Kestrola.exe", {true, true, true}, {}},
         L"scoop uninstall vornik-kestrola --global"},
        // A root below a folder that is itself called "apps": the name is
        // taken from the folders right above the file.
        {"scoop root under apps", {L"D:\\apps\\scoop\\apps\\vornik-kestrola\\1.2.0\\Vornik.Kestrola.exe", kScoop, {}},
         L"scoop uninstall vornik-kestrola"},
        {"scoop without install.json", {kScoopExe, {false, true, false}, {}}, nullptr},
        {"scoop without manifest.json", {kScoopExe, {true, false, false}, {}}, nullptr},
        {"records outside scoop's layout", {L"D:\\apps\\kestrola\\Vornik.Kestrola.exe", kScoop, {}}, nullptr},
        {"look-alike current folder",
         {L"D:\\tools\\apps\\kestrola\\current\\Vornik.Kestrola.exe", kNoScoop, {}}, nullptr},
        {"winget entry for this folder",
         {L"D:\\Portable\\Kestrola\\Vornik.Kestrola.exe", kNoScoop, {{L"Other.App", false}, {L"Vornik.Kestrola", true}}},
         L"winget uninstall --id Vornik.Kestrola --exact"},
        {"winget folder name without entry",
         {L"C:\\Users\\me\\AppData\\Local\\Microsoft\\WinGet\\Packages\\Old_copy\\Vornik.Kestrola.exe", kNoScoop,
          {{L"Vornik.Kestrola", false}}},
         nullptr},
        {"winget entry with an id that is no word", {L"D:\\k\\Vornik.Kestrola.exe", kNoScoop, {{L"a b", true}}}, nullptr},
        {"nothing", {L"C:\\Tools\\Vornik.Kestrola.exe", kNoScoop, {}}, nullptr},
        {"file name only", {L"Vornik.Kestrola.exe", kScoop, {}}, nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<PackageInstall> install = JudgePackageInstall(c.records);
        if (!c.command) {
            EXPECT_FALSE(install.has_value()) << c.name;
            continue;
        }
        // ASSERT_TRUE ends the whole test on failure, so no later case runs and the dereference
        // below never meets an empty optional.
        ASSERT_TRUE(install.has_value()) << c.name;
        EXPECT_EQ(install->removalCommand, c.command) << c.name;
    }
}

}  // namespace
