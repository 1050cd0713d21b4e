/*
 * Tests the pure decisions behind uninstalling: which paths an autostart command line may name,
 * whether the autostart entry is kept, which final message is shown, and how a failed or
 * successful open-for-delete is judged. Each test calls one function over a table of cases, with
 * no shared state and no call order between the tests.
 */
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
    // An unquoted command with blanks yields candidates from longest to shortest: the whole text,
    // then the text cut at each blank from the last one back, here giving "...x.exe --a",
    // "...x.exe", then "C:\Program".
    EXPECT_EQ(AutostartEntryPaths(L"C:\\Program Files\\K\\x.exe --a"),
              (Paths{L"C:\\Program Files\\K\\x.exe --a", L"C:\\Program Files\\K\\x.exe", L"C:\\Program"}));
    EXPECT_EQ(AutostartEntryPaths(L""), Paths{});
    EXPECT_EQ(AutostartEntryPaths(L"\"\""), Paths{});
    // A quote that never closes gives no path at all, rather than everything after the quote.
    EXPECT_EQ(AutostartEntryPaths(L"\"C:\\unclosed"), Paths{});
}

TEST(UninstallChoices, OnlyAnotherExistingCopyKeepsItsEntryAndIsNamedInTheFinalBox) {
    // Of the three flag pairs checked, only true followed by false keeps the entry.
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
    // Each end has one message for the program alone and an OtherCopy message chosen when the
    // second argument is true.
    for (const auto& c : cases) {
        EXPECT_EQ(FinalUninstallMessage(c.end, false), c.alone);
        EXPECT_EQ(FinalUninstallMessage(c.end, true), c.withOther);
    }
}

// Wine has no access rights, so only a sharing violation can be made there;
// "access denied" (no right to delete the file, or to delete in its folder)
// must leave the file to the user just the same.
TEST(UninstallChoices, OnlyAnOpenForDeleteThatSucceededLetsTheCleanupBePromised) {
    constexpr unsigned long kSuccess = 0, kAccessDenied = 5, kSharingViolation = 32, kFileNotFound = 2;
    const struct {
        bool opened;
        unsigned long error;
        DeleteCheck check;
    } cases[] = {
        {true, kSuccess, DeleteCheck::Deletable},
        {false, kAccessDenied, DeleteCheck::Denied},
        {false, kSharingViolation, DeleteCheck::InUse},
        {false, kFileNotFound, DeleteCheck::Unknown},
        {false, kSuccess, DeleteCheck::Unknown},
    };
    // Only a successful open counts as Deletable; a failed open reporting error 0 or
    // file-not-found is Unknown. The message names the failing row's inputs.
    for (const auto& c : cases) EXPECT_EQ(JudgeDeleteOpen(c.opened, c.error), c.check) << c.opened << " " << c.error;
}

}  // namespace
