/*
 * Uninstall runs and their fixture. UninstallUntilFinalBox starts the copy with --uninstall,
 * answers the first message box with Yes, waits for that box to close, and returns the next box.
 * UninstallAnsweringYes closes that final box with OK and collects the exit code.
 * ExpectUninstalled checks the end state once the cmd.exe children have ended. UninstallTest sets
 * English as the interface language, and its TearDown removes the autostart values and the
 * settings key.
 */
#include "support/uninstall_run.h"

#include "settings/autostart.h"
#include "settings/ui_language_choice.h"

namespace testsupport {

namespace {
constexpr DWORD kWaitMs = 10000;
// The longer limit applies only to waiting for the uninstaller's cmd.exe child processes. Every
// other wait uses 10 s.
constexpr DWORD kCleanupMs = 60000;
}

std::optional<MessageBoxInfo> UninstallUntilFinalBox(const std::wstring& exe, ChildProcess& uninstall,
                                                     const std::vector<std::wstring>& environment) {
    if (!uninstall.Start(exe, L"--uninstall", environment)) return std::nullopt;
    const auto question = WaitForMessageBox(uninstall.id(), kWaitMs);
    if (!question) return std::nullopt;
    PressButton(question->window, IDYES);
    // Waiting for the question box to be destroyed keeps the next wait from finding that box
    // again.
    if (!WaitUntil([&] { return !IsWindow(question->window); }, kWaitMs)) return std::nullopt;
    return WaitForMessageBox(uninstall.id(), kWaitMs);
}

UninstallOutcome UninstallAnsweringYes(const std::wstring& exe, ChildProcess& uninstall,
                                       const std::vector<std::wstring>& environment) {
    UninstallOutcome outcome;
    outcome.finalBox = UninstallUntilFinalBox(exe, uninstall, environment);
    if (outcome.finalBox) PressButton(outcome.finalBox->window, IDOK);
    // The exit code is waited for even when no final box appeared, so a run that stopped early
    // still reports how it ended.
    outcome.exitCode = uninstall.WaitForExit(kWaitMs);
    return outcome;
}

void ExpectUninstalled(const ProgramCopy& copy, bool folderStays) {
    ChildProcess uninstall;
    const UninstallOutcome outcome = UninstallAnsweringYes(copy.exe(), uninstall);
    ASSERT_TRUE(outcome.finalBox.has_value());
    EXPECT_EQ(outcome.exitCode, std::optional<DWORD>(0));
    // The file and folder checks come only after the uninstaller's cmd.exe children have ended. An
    // ASSERT stops the test if they are still running after 60 s.
    ASSERT_TRUE(WaitForChildProcessesToEnd(uninstall.id(), L"cmd.exe", kCleanupMs));
    EXPECT_FALSE(FileExists(copy.exe()));
    EXPECT_EQ(FolderExists(copy.folder()), folderStays);
}

void UninstallTest::SetUp() {
    ASSERT_TRUE(registration.ok());
    SetUserString(kSettingsKey, kLanguageValue, L"en");
}

void UninstallTest::TearDown() {
    // Both autostart keys are cleared of the current value name and the two legacy ones, which
    // makes six deletions.
    for (const wchar_t* key : {kRunKey, kStartupApprovedRunKey})
        for (const wchar_t* name : {kAutostartValue, kLegacyAutostartValues[0], kLegacyAutostartValues[1]})
            DeleteUserValue(key, name);
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
    // RegDeleteTreeW removes the key's subkeys and values but not the key itself, and
    // RegDeleteKeyW then removes the now-empty key.
    RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);
}

}  // namespace testsupport
