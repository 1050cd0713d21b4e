#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <optional>
#include <string>
#include <vector>

#include "base/app_identity.h"
#include "settings/autostart.h"
#include "settings/message_table.h"
#include "settings/ui_language_choice.h"
#include "settings/uninstall.h"
#include "support/fake_shell.h"
#include "support/program_copy.h"

using namespace testsupport;

namespace {

constexpr DWORD kWaitMs = 10000;
constexpr DWORD kCleanupMs = 60000;

struct UninstallOutcome {
    std::optional<MessageBoxInfo> finalBox;
    std::optional<DWORD> exitCode;
};

// `--uninstall` of the copy answered Yes; the final box is read and closed.
UninstallOutcome UninstallAnsweringYes(const std::wstring& exe, ChildProcess& uninstall) {
    UninstallOutcome outcome;
    if (!uninstall.Start(exe, L"--uninstall")) return outcome;
    const auto question = WaitForMessageBox(uninstall.id(), kWaitMs);
    if (!question) return outcome;
    PressButton(question->window, IDYES);
    WaitUntil([&] { return !IsWindow(question->window); }, kWaitMs);
    outcome.finalBox = WaitForMessageBox(uninstall.id(), kWaitMs);
    if (outcome.finalBox) PressButton(outcome.finalBox->window, IDOK);
    outcome.exitCode = uninstall.WaitForExit(kWaitMs);
    return outcome;
}

class UninstallGuard : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registration.ok());
        SetUserString(kSettingsKey, kLanguageValue, L"en");
    }
    void TearDown() override {
        DeleteUserValue(kRunKey, kAutostartValue);
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);
    }
    fakeshell::DoubleRegistration registration;
};

// Explorer windows titled with the folder name (Wine's explorer titles its
// window with the folder it shows), closed as the user would.
bool CloseFolderWindows(const std::wstring& folderName) {
    std::vector<HWND> shown;
    const bool found = WaitUntil(
        [&] {
            for (HWND window = FindWindowExW(nullptr, nullptr, nullptr, folderName.c_str()); window;
                 window = FindWindowExW(nullptr, window, nullptr, folderName.c_str()))
                if (IsWindowVisible(window)) shown.push_back(window);
            return !shown.empty();
        },
        kWaitMs);
    for (HWND window : shown) {
        DWORD id = 0;
        GetWindowThreadProcessId(window, &id);
        HANDLE explorer = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
        PostMessageW(window, WM_CLOSE, 0, 0);
        if (!explorer) continue;
        if (WaitForSingleObject(explorer, kWaitMs) != WAIT_OBJECT_0) TerminateProcess(explorer, 0);
        CloseHandle(explorer);
    }
    return found;
}

// A path the command interpreter cannot take (one unit more than its limit;
// Wine 8 starts no program from a path of MAX_PATH units or more): the user
// is told to delete the file by hand, its folder opens with the file
// selected, and the exit code says so. Explorer is asked for the whole path.
TEST_F(UninstallGuard, APathTooLongForTheCleanupIsLeftToTheUserWithItsFolderOpen) {
    const std::wstring top = TempFolder() + L"\\kestrola-long";
    const std::wstring exeName = L"\\Vornik.Kestrola.exe";
    std::wstring folder = top;
    while (folder.size() + 51 + exeName.size() < 259 - 8) folder += L"\\" + std::wstring(50, L'l');
    folder += L"\\" + std::wstring(259 - exeName.size() - folder.size() - 1, L'D');
    ASSERT_EQ(folder.size() + exeName.size(), 259u);
    struct Cleanup {
        std::wstring top;
        ~Cleanup() { DeleteTree(top); }
    } cleanup{top};
    for (size_t at = TempFolder().size() + 1; at != std::wstring::npos; at = folder.find(L'\\', at + 1))
        CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CopyProgramTo(folder));
    struct {
        std::wstring path;
        const std::wstring& exe() const { return path; }
    } copy{folder + L"\\Vornik.Kestrola.exe"};
    SetUserString(kRunKey, kAutostartValue, L"\"" + copy.exe() + L"\"");

    ChildProcess uninstall;
    const UninstallOutcome outcome = UninstallAnsweringYes(copy.exe(), uninstall);
    ASSERT_TRUE(outcome.finalBox.has_value());
    EXPECT_EQ(outcome.finalBox->text, LookUpMessage(UninstallByHand, UiLanguageEnglish));
    EXPECT_EQ(outcome.exitCode, std::optional<DWORD>(kUninstallByHandExitCode));
    std::optional<std::wstring> explorerCommand;
    for (DWORD explorer : ChildProcessIds(uninstall.id(), L"explorer.exe"))
        explorerCommand = ProcessCommandLine(explorer);
    EXPECT_TRUE(CloseFolderWindows(folder.substr(folder.rfind(L'\\') + 1)));
    ASSERT_TRUE(explorerCommand.has_value());
    EXPECT_NE(explorerCommand->find(L"/select,\"" + copy.exe() + L"\""), std::wstring::npos)
        << testing::PrintToString(*explorerCommand);
    EXPECT_FALSE(ReadUserString(kRunKey, kAutostartValue).has_value());
    EXPECT_TRUE(ChildProcessIds(uninstall.id(), L"cmd.exe").empty());
    EXPECT_TRUE(FileExists(copy.exe()));
}

// Folders a package manager owns: the registry is cleaned as always, the
// files stay, and the final box names the manager's removal command.
struct PackageCase {
    const char* name;
    const wchar_t* programFolder;  // under the test's temp folder
    const wchar_t* extraFolder;    // what the manager keeps beside it, or null
    const wchar_t* command;
};

class PackageManagerUninstall : public UninstallGuard, public testing::WithParamInterface<PackageCase> {};

TEST_P(PackageManagerUninstall, KeepsTheFilesAndNamesTheRemovalCommand) {
    const PackageCase& c = GetParam();
    ScratchFolder root(TempFolder() + L"\\kestrola-package");
    ASSERT_TRUE(root.ok());
    ProgramCopy copy(root / c.programFolder);
    ASSERT_TRUE(copy.ok());
    if (c.extraFolder) {
        ASSERT_EQ(SHCreateDirectoryExW(nullptr, (root / c.extraFolder).c_str(), nullptr), ERROR_SUCCESS);
    }
    SetUserString(kRunKey, kAutostartValue, L"\"" + copy.exe() + L"\"");

    ChildProcess uninstall;
    const UninstallOutcome outcome = UninstallAnsweringYes(copy.exe(), uninstall);
    ASSERT_TRUE(outcome.finalBox.has_value());
    EXPECT_EQ(outcome.finalBox->text,
              std::wstring(LookUpMessage(UninstallPackage, UiLanguageEnglish)) + L"\n\n" + c.command);
    EXPECT_EQ(outcome.exitCode, std::optional<DWORD>(0));
    EXPECT_FALSE(ReadUserString(kRunKey, kAutostartValue).has_value());
    EXPECT_FALSE(ReadUserString(kSettingsKey, kLanguageValue).has_value());
    EXPECT_TRUE(ChildProcessIds(uninstall.id(), L"cmd.exe").empty());
    EXPECT_TRUE(FileExists(copy.exe()));
}

INSTANTIATE_TEST_SUITE_P(
    WingetAndScoop, PackageManagerUninstall,
    testing::Values(PackageCase{"Winget",
                                L"Microsoft\\WinGet\\Packages\\Vornik.Kestrola_Microsoft.Winget.Source_8wekyb3d8bbwe",
                                nullptr, L"winget uninstall --id Vornik.Kestrola --exact"},
                    PackageCase{"Scoop", L"scoop\\apps\\vornik-kestrola\\1.0.0",
                                L"scoop\\apps\\vornik-kestrola\\current", L"scoop uninstall vornik-kestrola"}),
    [](const testing::TestParamInfo<PackageCase>& info) { return std::string(info.param.name); });

// Scoop's layout without its "current" link is an ordinary folder that
// happens to be called "apps": removed as usual.
TEST_F(UninstallGuard, AnAppsFolderWithoutScoopsCurrentLinkIsAnOrdinaryFolder) {
    ScratchFolder root(TempFolder() + L"\\kestrola-apps");
    ASSERT_TRUE(root.ok());
    ProgramCopy copy(root / L"apps\\tools\\kestrola");
    ASSERT_TRUE(copy.ok());
    ChildProcess uninstall;
    const UninstallOutcome outcome = UninstallAnsweringYes(copy.exe(), uninstall);
    ASSERT_TRUE(outcome.finalBox.has_value());
    EXPECT_EQ(outcome.finalBox->text, LookUpMessage(UninstallDone, UiLanguageEnglish));
    EXPECT_EQ(outcome.exitCode, std::optional<DWORD>(0));
    ASSERT_TRUE(WaitForChildProcessesToEnd(uninstall.id(), L"cmd.exe", kCleanupMs));
    EXPECT_FALSE(FileExists(copy.exe()));
    EXPECT_FALSE(FolderExists(copy.folder()));
}

// Every thread of a process stopped (or let go again), so that it cannot
// answer the quit request until the test says so.
void SetThreadsSuspended(DWORD processId, bool suspended) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != processId) continue;
        HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
        if (!thread) continue;
        if (suspended)
            SuspendThread(thread);
        else
            ResumeThread(thread);
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
}

// The running instance holds the executable open: uninstall must wait for it
// to end before it goes on (and before it tells the user the file will go).
TEST_F(UninstallGuard, WaitsForTheRunningInstanceToEndBeforeGoingOn) {
    ProgramCopy copy(TempFolder() + L"\\kestrola-wait\\Program");
    ASSERT_TRUE(copy.ok());
    ChildProcess running;
    ASSERT_TRUE(copy.Start(running));
    ASSERT_NE(copy.WaitForPopupWindow(running, kWaitMs), nullptr);
    SetThreadsSuspended(running.id(), true);

    ChildProcess uninstall;
    ASSERT_TRUE(copy.Start(uninstall, L"--uninstall"));
    const auto question = WaitForMessageBox(uninstall.id(), kWaitMs);
    ASSERT_TRUE(question.has_value());
    PressButton(question->window, IDYES);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question->window); }, kWaitMs));
    // While the instance cannot quit, nothing further happens (the wait is
    // bounded by 5 s; this looks for less than that).
    const auto early = WaitForMessageBox(uninstall.id(), 2000);
    EXPECT_FALSE(early.has_value()) << "uninstall went on while the instance still ran";
    SetThreadsSuspended(running.id(), false);
    EXPECT_EQ(running.WaitForExit(kWaitMs), std::optional<DWORD>(0));

    const auto done = early ? early : WaitForMessageBox(uninstall.id(), kWaitMs);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->text, LookUpMessage(UninstallDone, UiLanguageEnglish));
    PressButton(done->window, IDOK);
    EXPECT_EQ(uninstall.WaitForExit(kWaitMs), std::optional<DWORD>(0));
    ASSERT_TRUE(WaitForChildProcessesToEnd(uninstall.id(), L"cmd.exe", kCleanupMs));
    EXPECT_FALSE(FileExists(copy.exe()));
}

// A program folder that is itself a link: removing it would remove the link,
// not the program's folder, and the check behind the link proves nothing.
TEST_F(UninstallGuard, AProgramFolderReachedThroughALinkIsNotRemoved) {
    ScratchFolder root(TempFolder() + L"\\kestrola-linked");
    ASSERT_TRUE(root.ok());
    ASSERT_TRUE(CreateDirectoryW((root / L"target").c_str(), nullptr));
    std::wstring link = root / L"Program";
    const BOOL made = CreateSymbolicLinkW(link.c_str(), (root / L"target").c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
    if (!made || GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // Wine 8 says it made the link and makes none; the profile's own
        // Desktop there is a link of the host's file system.
        wchar_t profile[MAX_PATH] = {};
        GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
        link = std::wstring(profile) + L"\\Desktop";
    }
    const DWORD attributes = GetFileAttributesW(link.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "no folder link to try (attributes " << attributes << ")";

    const ProgramFolderFacts facts = InspectProgramFolder(link);
    EXPECT_TRUE(facts.isReparsePoint);
    EXPECT_FALSE(MayRemoveProgramFolder(facts));
}

}  // namespace
