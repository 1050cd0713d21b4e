#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/package_install.h"

namespace {

TEST(PackageInstall, ThePackageManagersFolderLayoutsNameTheirRemovalCommand) {
    const struct {
        const wchar_t* exePath;
        const wchar_t* command;     // null: not a package manager's install
        const wchar_t* confirming;  // what must exist for the guess to hold
    } cases[] = {
        {L"C:\\Users\\me\\AppData\\Local\\Microsoft\\WinGet\\Packages\\"
         L"Vornik.Kestrola_Microsoft.Winget.Source_8wekyb3d8bbwe\\Vornik.Kestrola.exe",
         L"winget uninstall --id Vornik.Kestrola --exact", L""},
        {L"C:\\Program Files\\WinGet\\Packages\\Some_Id_Microsoft.Winget.Source_8wekyb3d8bbwe\\bin\\Vornik.Kestrola.exe",
         L"winget uninstall --id Some_Id --exact", L""},
        {L"C:\\Users\\me\\AppData\\Local\\Microsoft\\winget\\packages\\Fork.Kestrola_private\\Vornik.Kestrola.exe",
         L"winget uninstall --id Fork.Kestrola --exact", L""},
        {L"C:\\Users\\me\\AppData\\Local\\Microsoft\\WinGet\\Links\\kestrola.exe",
         L"winget uninstall --id Vornik.Kestrola --exact", L""},
        {L"C:\\Users\\me\\scoop\\apps\\vornik-kestrola\\current\\Vornik.Kestrola.exe", L"scoop uninstall vornik-kestrola",
         L"C:\\Users\\me\\scoop\\apps\\vornik-kestrola\\current"},
        {L"D:\\scoop\\Apps\\vornik-kestrola\\1.2.0\\Vornik.Kestrola.exe", L"scoop uninstall vornik-kestrola",
         L"D:\\scoop\\Apps\\vornik-kestrola\\current"},
        // Look-alikes: too shallow, or no package folder of winget's form.
        {L"D:\\apps\\Vornik.Kestrola.exe", nullptr, nullptr},
        {L"D:\\apps\\kestrola\\Vornik.Kestrola.exe", nullptr, nullptr},
        {L"C:\\WinGet\\Packages\\Vornik.Kestrola.exe", nullptr, nullptr},
        {L"C:\\WinGet\\Packages\\NoSource\\Vornik.Kestrola.exe", nullptr, nullptr},
        {L"C:\\WinGet\\Links\\sub\\Vornik.Kestrola.exe", nullptr, nullptr},
        {L"C:\\Tools\\Vornik.Kestrola.exe", nullptr, nullptr},
        {L"Vornik.Kestrola.exe", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<PackageInstall> install = DetectPackageInstall(c.exePath);
        if (!c.command) {
            EXPECT_FALSE(install.has_value()) << testing::PrintToString(c.exePath);
            continue;
        }
        ASSERT_TRUE(install.has_value()) << testing::PrintToString(c.exePath);
        EXPECT_EQ(install->removalCommand, c.command);
        EXPECT_EQ(install->confirmingPath, c.confirming);
    }
}

}  // namespace
