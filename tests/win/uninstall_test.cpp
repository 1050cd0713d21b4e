/*
 * Exercises `--uninstall` on copies of the real program in four settings: declined with the
 * default button, confirmed while an instance runs, laid out as the release zip with its companion
 * files, and lying directly in the Desktop or Downloads known folder. The tests drive the message
 * boxes by key or by button. They then check the registry values, the settings key, the
 * diagnostics folder and which files remain. The executable's removal is checked only after the
 * uninstall's cmd.exe children have ended. KnownFolderUninstall points the user shell folder value
 * at the copy's folder in SetUp and puts back the saved value, or deletes it, in TearDown.
 */
#include <gtest/gtest.h>
#include <shlobj.h>

#include <optional>
#include <string>
#include <vector>

#include "base/app_identity.h"
#include "diag/diagnostics_report.h"
#include "settings/autostart.h"
#include "settings/message_table.h"
#include "settings/ui_language_choice.h"
#include "support/fake_shell.h"
#include "support/menus.h"
#include "support/program_copy.h"
#include "support/uninstall_run.h"

using namespace testsupport;

namespace {

constexpr DWORD kWaitMs = 10000;
constexpr DWORD kCleanupMs = 60000;
// Longer limit for the running instance to quit after Yes is pressed.
constexpr DWORD kInstanceQuitMs = 30000;

// Tests for the key as a whole, not one value; any failure to open it counts as absent.
bool SettingsKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// `--uninstall` of a copy of the real program in a folder of its own.
class UninstallCommand : public UninstallTest {
protected:
    void SetUp() override {
        UninstallTest::SetUp();
        ASSERT_TRUE(copy.ok());
        // A file of the user's that every uninstall must leave alone.
        ASSERT_TRUE(WriteTextFile(copy.folder() + L"\\notes.txt", "the user's own file"));
    }

    ProgramCopy copy{TempFolder() + L"\\kestrola-uninstall\\Program"};
};

TEST_F(UninstallCommand, DeclinedWithTheDefaultButtonChangesNothing) {
    SetUserString(kRunKey, kAutostartValue, L"\"" + copy.exe() + L"\"");
    SetUserString(kSettingsKey, kLanguageValue, L"en");

    ChildProcess uninstall;
    ASSERT_TRUE(copy.Start(uninstall, L"--uninstall"));
    const auto box = WaitForMessageBox(uninstall.id(), kWaitMs);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->caption, kAppTitle);
    EXPECT_EQ(box->text, LookUpMessage(UninstallConfirm, UiLanguageEnglish));
    // The box has no owner window.
    EXPECT_EQ(GetWindow(box->window, GW_OWNER), nullptr);
    // The keyboard reaches the box once it is the foreground window.
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == box->window; }, kWaitMs));
    PressKey(VK_RETURN);  // the default button: No

    // Declining exits with 1; the confirmed runs below exit with 0.
    EXPECT_EQ(uninstall.WaitForExit(kWaitMs), std::optional<DWORD>(1));
    EXPECT_EQ(ReadUserString(kRunKey, kAutostartValue), std::optional<std::wstring>(L"\"" + copy.exe() + L"\""));
    EXPECT_EQ(ReadUserString(kSettingsKey, kLanguageValue), std::optional<std::wstring>(L"en"));
    // No cmd.exe child was started, and the executable is still there.
    EXPECT_TRUE(ChildProcessIds(uninstall.id(), L"cmd.exe").empty());
    EXPECT_TRUE(FileExists(copy.exe()));
}

TEST_F(UninstallCommand, StopsTheRunningInstanceThenRemovesEverythingButOtherFiles) {
    ChildProcess running;
    ASSERT_TRUE(copy.Start(running));
    ASSERT_NE(copy.WaitForPopupWindow(running, kWaitMs), nullptr);
    // Only the earlier names: the current one was never registered.
    for (const wchar_t* key : {kRunKey, kStartupApprovedRunKey})
        for (const wchar_t* name : kLegacyAutostartValues) SetUserString(key, name, L"C:\\old\\Pellion.exe");
    SetUserString(kSettingsKey, kLanguageValue, L"en");
    const std::wstring report = DiagnosticsReportPath();
    // Takes the report path up to its last backslash, so the report's own folder is the one
    // expected to vanish.
    ScratchFolder reportFolder(report.substr(0, report.rfind(L'\\')));
    ASSERT_TRUE(WriteTextFile(report, "report"));

    ChildProcess uninstall;
    ASSERT_TRUE(copy.Start(uninstall, L"--uninstall"));
    const auto question = WaitForMessageBox(uninstall.id(), kWaitMs);
    ASSERT_TRUE(question.has_value());
    PressButton(question->window, IDYES);
    // The running instance must exit with 0 after Yes, before the done box is examined.
    EXPECT_EQ(running.WaitForExit(kInstanceQuitMs), std::optional<DWORD>(0));

    // Waiting for the question box to close keeps the next lookup from finding it again.
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question->window); }, kWaitMs));
    const auto done = WaitForMessageBox(uninstall.id(), kWaitMs);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->text, LookUpMessage(UninstallDone, UiLanguageEnglish));
    EXPECT_EQ(GetWindow(done->window, GW_OWNER), nullptr);
    for (const wchar_t* key : {kRunKey, kStartupApprovedRunKey})
        for (const wchar_t* name : kLegacyAutostartValues) EXPECT_FALSE(ReadUserString(key, name).has_value());
    // The whole settings key is gone, not only the language value.
    EXPECT_FALSE(SettingsKeyExists());
    EXPECT_FALSE(FolderExists(reportFolder.path()));

    // Only after OK does the process exit and its cmd.exe children run to their end.
    PressButton(done->window, IDOK);
    EXPECT_EQ(uninstall.WaitForExit(kWaitMs), std::optional<DWORD>(0));
    ASSERT_TRUE(WaitForChildProcessesToEnd(uninstall.id(), L"cmd.exe", kCleanupMs));
    EXPECT_FALSE(FileExists(copy.exe()));
    // The user's file keeps its exact content.
    EXPECT_EQ(ReadTextFile(copy.folder() + L"\\notes.txt"), std::optional<std::string>("the user's own file"));
}

// The zip's layout: the executable with the companion files the build took
// from the same script as the release zip (beside the tests). As shipped they
// go with it and so does the folder; a README the user edited stays, and
// keeps the folder.
std::vector<std::wstring> CompanionFiles() {
    // Plain file names, subfolders excluded; empty if the companion-files folder cannot be
    // searched.
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW(BesideTests(L"companion-files\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        // This also skips the "." and ".." entries.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

class ZipLayoutUninstall : public UninstallTest, public testing::WithParamInterface<bool> {};

TEST_P(ZipLayoutUninstall, ShippedCompanionFilesGoWithTheFolderAnEditedOneKeepsIt) {
    // true: the README is edited; false: every companion file stays as shipped.
    const bool readmeEdited = GetParam();
    ProgramCopy copy(TempFolder() + L"\\kestrola-zip\\Vornik.Kestrola");
    ASSERT_TRUE(copy.ok());
    const std::vector<std::wstring> companions = CompanionFiles();
    ASSERT_GE(companions.size(), 2u) << "README and licence expected beside the tests";
    for (const std::wstring& name : companions)
        ASSERT_TRUE(CopyFileW(BesideTests(L"companion-files\\" + name).c_str(), (copy.folder() + L"\\" + name).c_str(),
                              TRUE));
    const std::wstring readme = copy.folder() + L"\\README.txt";
    const std::optional<std::string> shipped = ReadTextFile(readme);
    ASSERT_TRUE(shipped.has_value());
    if (readmeEdited) {
        // Appends a line, so the file no longer matches the shipped one.
        ASSERT_TRUE(WriteTextFile(readme, *shipped + "my notes\r\n"));
    }

    // Stops here if ExpectUninstalled hit a fatal failure.
    ASSERT_NO_FATAL_FAILURE(ExpectUninstalled(copy, /*folderStays=*/readmeEdited));
    if (!readmeEdited) return;
    EXPECT_TRUE(FileExists(readme));
    for (const std::wstring& name : companions) {
        const bool kept = FileExists(copy.folder() + L"\\" + name);
        // Of the companion files, only the README remains.
        EXPECT_EQ(kept, name == L"README.txt") << testing::PrintToString(name);
    }
}

INSTANTIATE_TEST_SUITE_P(AsShippedAndEdited, ZipLayoutUninstall, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Edited" : "AsShipped"; });

// The program lying directly in a known folder, which the test redirects to a
// folder of the prefix (Wine links the real ones to the home folder).
struct KnownFolderCase {
    const char* name;
    const wchar_t* folderName;
    const GUID* id;
    const wchar_t* shellFolderValue;
};

class KnownFolderUninstall : public UninstallTest, public testing::WithParamInterface<KnownFolderCase> {
protected:
    static constexpr wchar_t kUserShellFolders[] =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

    void SetUp() override {
        UninstallTest::SetUp();
        ASSERT_TRUE(copy.ok());
        // RRF_NOEXPAND reads the value as written, so TearDown puts back the unexpanded text.
        wchar_t saved[MAX_PATH] = {};
        // Size is given in bytes, not characters.
        DWORD size = sizeof(saved);
        if (RegGetValueW(HKEY_CURRENT_USER, kUserShellFolders, GetParam().shellFolderValue,
                         RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, saved, &size) == ERROR_SUCCESS)
            original = saved;
        SetShellFolder(copy.folder());
        // The shell must now report the copy's folder as the known folder's path.
        ASSERT_EQ(KnownFolderPath(*GetParam().id), copy.folder());
    }
    void TearDown() override {
        if (original)
            SetShellFolder(*original);
        else
            DeleteUserValue(kUserShellFolders, GetParam().shellFolderValue);
        UninstallTest::TearDown();
    }
    void SetShellFolder(const std::wstring& path) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kUserShellFolders, GetParam().shellFolderValue, REG_EXPAND_SZ, path.c_str(),
                        static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    }

    ProgramCopy copy{TempFolder() + L"\\kestrola-known-folders\\" + GetParam().folderName};
    std::optional<std::wstring> original;
};

TEST_P(KnownFolderUninstall, DeletesTheExecutableAndKeepsTheFolder) { ExpectUninstalled(copy, /*folderStays=*/true); }

// The known folder registered by another spelling of the same path (the 8.3
// short name): the program's folder is still recognised, by identity.
TEST_P(KnownFolderUninstall, RecognisesTheFolderRegisteredByItsShortName) {
    wchar_t shortPath[MAX_PATH] = {};
    // Returns 0 on failure, or the needed size when the buffer is too small, hence both checks
    // below.
    const DWORD length = GetShortPathNameW(copy.folder().c_str(), shortPath, MAX_PATH);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, static_cast<DWORD>(MAX_PATH));
    SetShellFolder(shortPath);
    // Some systems report the known folder's path in long form, so the short spelling cannot be
    // tested there.
    if (KnownFolderPath(*GetParam().id) != shortPath) GTEST_SKIP() << "the known folder's path is given long here";
    // If the short and long forms were the same, the test would prove nothing about spellings.
    ASSERT_NE(std::wstring(shortPath), copy.folder());

    ExpectUninstalled(copy, /*folderStays=*/true);
}

INSTANTIATE_TEST_SUITE_P(
    DesktopAndDownloads, KnownFolderUninstall,
    testing::Values(KnownFolderCase{"Desktop", L"Desktop", &FOLDERID_Desktop, L"Desktop"},
                    KnownFolderCase{"Downloads", L"Downloads", &FOLDERID_Downloads, L"{374DE290-123F-4565-9164-39C4925E467B}"}),
    [](const testing::TestParamInfo<KnownFolderCase>& info) { return std::string(info.param.name); });

}  // namespace
