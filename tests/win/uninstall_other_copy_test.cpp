/*
 * Checks that uninstalling one copy of the program (B) leaves a second copy (A), and the settings
 * A still needs, in place. The fixture builds both copies in scratch folders, and UninstallB runs
 * B's uninstall answering Yes. It waits for the uninstall's cmd.exe children to end, checks that
 * B's executable is gone and hands back the final message box. One test keeps A running with
 * autostart pointing at it. The other has nothing running and walks a table of autostart entries
 * to see when the entry and the language setting are kept, and which done message appears.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "settings/autostart.h"
#include "settings/message_table.h"
#include "settings/ui_language_choice.h"
#include "support/files.h"
#include "support/program_copy.h"
#include "support/uninstall_run.h"

using namespace testsupport;

namespace {

// Limit for A to show its popup window.
constexpr DWORD kWaitMs = 10000;
// Limit for the uninstall's cmd.exe children to end; B's file is checked only after they have.
constexpr DWORD kCleanupMs = 60000;

// Copy A is the user's; copy B, a trial copy, is uninstalled.
class OtherCopyUninstall : public UninstallTest {
protected:
    void SetUp() override {
        UninstallTest::SetUp();
        // A failed assertion here ends the test before its body runs, so no test uses a copy that
        // was not made.
        ASSERT_TRUE(a.ok());
        ASSERT_TRUE(b.ok());
    }
    // B's uninstall, answered Yes: B's file goes.
    std::optional<MessageBoxInfo> UninstallB() {
        ChildProcess uninstall;
        // Fills `uninstall` so its process id can be used below to find its cmd.exe children.
        const UninstallOutcome outcome = UninstallAnsweringYes(b.exe(), uninstall);
        EXPECT_EQ(outcome.exitCode, std::optional<DWORD>(0));
        EXPECT_TRUE(WaitForChildProcessesToEnd(uninstall.id(), L"cmd.exe", kCleanupMs));
        EXPECT_FALSE(FileExists(b.exe()));
        // Callers assert that the box has a value before reading its text.
        return outcome.finalBox;
    }

    ProgramCopy a{TempFolder() + L"\\kestrola-copies\\A"};
    ProgramCopy b{TempFolder() + L"\\kestrola-copies\\B"};
};

TEST_F(OtherCopyUninstall, TheRunningAndStartingCopyKeepsRunningAndStarting) {
    const std::wstring entry = L"\"" + a.exe() + L"\"";
    SetUserString(kRunKey, kAutostartValue, entry);
    SetUserString(kStartupApprovedRunKey, kAutostartValue, L"approved");
    ChildProcess running;
    ASSERT_TRUE(a.Start(running));
    // Waiting for the popup makes sure A is up before B's uninstall looks for a running copy.
    ASSERT_NE(a.WaitForPopupWindow(running, kWaitMs), nullptr);

    const auto finalBox = UninstallB();
    ASSERT_TRUE(finalBox.has_value());
    EXPECT_EQ(finalBox->text, LookUpMessage(UninstallDoneOtherCopy, UiLanguageEnglish));
    EXPECT_TRUE(running.Running());
    EXPECT_EQ(ReadUserString(kRunKey, kAutostartValue), std::optional<std::wstring>(entry));
    EXPECT_EQ(ReadUserString(kStartupApprovedRunKey, kAutostartValue), std::optional<std::wstring>(L"approved"));
    // This test never writes the language value itself, yet it must still read "en" after B's
    // uninstall.
    EXPECT_EQ(ReadUserString(kSettingsKey, kLanguageValue), std::optional<std::wstring>(L"en"));
    EXPECT_TRUE(FileExists(a.exe()));
    // Stops A so it does not outlive the test.
    running.Terminate();
}

// Without a running copy, the autostart entry alone decides: it stays only
// when it starts another copy that exists.
TEST_F(OtherCopyUninstall, TheAutostartEntryStaysOnlyForAnotherExistingCopy) {
    const struct {
        const char* name;
        std::wstring entry;
        bool kept;
    } cases[] = {
        {"other copy", L"\"" + a.exe() + L"\"", true},
        {"other copy unquoted", a.exe(), true},
        {"this copy in other case", L"\"" + b.folder() + L"\\VORNIK.KESTROLA.EXE\"", false},
        {"missing file", L"\"" + a.folder() + L"\\gone\\Vornik.Kestrola.exe\"", false},
        {"nothing usable", L"\"\"", false},
        // Windows tries an unquoted entry at each blank: a folder found there
        // is no copy of the program.
        {"an existing folder before a blank", a.folder() + L" --minimized", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case's uninstall removed the emptied folder.
        CreateDirectoryW(b.folder().c_str(), nullptr);
        ASSERT_TRUE(CopyProgramTo(b.folder()));
        SetUserString(kRunKey, kAutostartValue, c.entry);
        // Written again on each pass, because a case that drops the entry removes this value too.
        SetUserString(kSettingsKey, kLanguageValue, L"en");
        const auto finalBox = UninstallB();
        ASSERT_TRUE(finalBox.has_value());
        // A kept entry gives the other-copy message; a dropped one gives the plain done message.
        EXPECT_EQ(finalBox->text, LookUpMessage(c.kept ? UninstallDoneOtherCopy : UninstallDone, UiLanguageEnglish));
        EXPECT_EQ(ReadUserString(kRunKey, kAutostartValue).has_value(), c.kept);
        // The language setting is kept or removed together with the autostart entry.
        EXPECT_EQ(ReadUserString(kSettingsKey, kLanguageValue).has_value(), c.kept);
    }
}

}  // namespace
