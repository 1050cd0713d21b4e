#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/uninstall_choices.h"

namespace {

TEST(UninstallChoices, TheAutostartEntryNamesItsFileQuotedOrAtABlank) {
    using Paths = std::vector<std::wstring>;
    EXPECT_EQ(AutostartEntryPaths(L"\"C:\\Program Files\\K\\Vornik.Kestrola.exe\""),
              Paths{L"C:\\Program Files\\K\\Vornik.Kestrola.exe"});
    EXPECT_EQ(AutostartEntryPaths(L"  \"C:\\K\\Vornik.Kestrola.exe\" --flag"), Paths{L"C:\\K\\Vornik.Kestrola.exe"});
    EXPECT_EQ(AutostartEntryPaths(L"C:\\K\\Vornik.Kestrola.exe"), Paths{L"C:\\K\\Vornik.Kestrola.exe"});
    EXPECT_EQ(AutostartEntryPaths(L"C:\\Program Files\\K\\x.exe --a"),
              (Paths{L"C:\\Program Files\\K\\x.exe --a", L"C:\\Program Files\\K\\x.exe", L"C:\\Program"}));
    EXPECT_EQ(AutostartEntryPaths(L""), Paths{});
    EXPECT_EQ(AutostartEntryPaths(L"\"\""), Paths{});
    EXPECT_EQ(AutostartEntryPaths(L"\"C:\\unclosed"), Paths{});
}

TEST(UninstallChoices, OnlyAnotherExistingCopyKeepsItsEntryAndIsNamedInTheFinalBox) {
    EXPECT_TRUE(KeepAutostartEntry({true, false}));
    EXPECT_FALSE(KeepAutostartEntry({true, true}));
    EXPECT_FALSE(KeepAutostartEntry({false, false}));
    const struct {
        UninstallEnd end;
        MessageId alone;
        MessageId withOther;
    } cases[] = {
        {UninstallEnd::CleanupStarted, UninstallDone, UninstallDoneOtherCopy},
        {UninstallEnd::ByHand, UninstallByHand, UninstallByHandOtherCopy},
        {UninstallEnd::Package, UninstallPackage, UninstallPackageOtherCopy},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FinalUninstallMessage(c.end, false), c.alone);
        EXPECT_EQ(FinalUninstallMessage(c.end, true), c.withOther);
    }
}

}  // namespace
