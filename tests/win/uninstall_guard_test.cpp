#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <optional>
#include <string>
#include <vector>

#include "base/app_identity.h"
#include "settings/autostart.h"
#include "settings/message_table.h"
#include "settings/file_identity_win.h"
#include "settings/running_instance_marker.h"
#include "settings/running_instance_win.h"
#include "settings/ui_language_choice.h"
#include "settings/uninstall.h"
#include "settings/unique_file_handle_win.h"
#include "support/fake_shell.h"
#include "support/folder_windows.h"
#include "support/program_copy.h"
#include "support/uninstall_run.h"

using namespace testsupport;

namespace {

constexpr DWORD kWaitMs = 10000;
constexpr DWORD kCleanupMs = 60000;

class UninstallGuard : public UninstallTest {};

// The user is told to delete the file by hand, the exit code says so, its
// folder opens with the file selected (Explorer started by the uninstall),
// and no clean-up runs.
// `why`, when given, is the reason told below the box's own text.
void ExpectLeftToTheUser(const UninstallOutcome& outcome, const ChildProcess& uninstall, const std::wstring& exe,
                         std::optional<MessageId> why = std::nullopt) {
    ASSERT_TRUE(outcome.finalBox.has_value());
    std::wstring text = LookUpMessage(UninstallByHand, UiLanguageEnglish);
    if (why) text += std::wstring(L"\n\n") + LookUpMessage(*why, UiLanguageEnglish);
    EXPECT_EQ(outcome.finalBox->text, text);
    EXPECT_EQ(outcome.exitCode, std::optional<DWORD>(kUninstallByHandExitCode));
    std::optional<std::wstring> explorerCommand;
    for (DWORD explorer : ChildProcessIds(uninstall.id(), L"explorer.exe")) explorerCommand = ProcessCommandLine(explorer);
    const std::wstring folder = exe.substr(0, exe.rfind(L'\\'));
    EXPECT_TRUE(CloseFolderWindows(folder.substr(folder.rfind(L'\\') + 1)));
    ASSERT_TRUE(explorerCommand.has_value());
    EXPECT_NE(explorerCommand->find(L"/select,\"" + exe + L"\""), std::wstring::npos)
        << testing::PrintToString(*explorerCommand);
    EXPECT_TRUE(ChildProcessIds(uninstall.id(), L"cmd.exe").empty());
    EXPECT_TRUE(FileExists(exe));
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
    ExpectLeftToTheUser(UninstallAnsweringYes(copy.exe(), uninstall), uninstall, copy.exe());
    EXPECT_FALSE(ReadUserString(kRunKey, kAutostartValue).has_value());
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

// An instance of `copy` up and running, then with every thread stopped.
void StartStoppedInstance(const ProgramCopy& copy, ChildProcess& running) {
    ASSERT_TRUE(copy.Start(running));
    ASSERT_NE(copy.WaitForPopupWindow(running, kWaitMs), nullptr);
    SetThreadsSuspended(running.id(), true);
}

// The running instance holds the executable open: uninstall must wait for it
// to end before it goes on (and before it tells the user the file will go).
TEST_F(UninstallGuard, WaitsForTheRunningInstanceToEndBeforeGoingOn) {
    ProgramCopy copy(TempFolder() + L"\\kestrola-wait\\Program");
    ASSERT_TRUE(copy.ok());
    ChildProcess running;
    ASSERT_NO_FATAL_FAILURE(StartStoppedInstance(copy, running));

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

// An instance of this copy that does not end within the wait may still hold
// the file: the user is told at once instead of the promise.
TEST_F(UninstallGuard, AnInstanceOfThisCopyThatDoesNotEndLeavesTheFileToTheUser) {
    ProgramCopy copy(TempFolder() + L"\\kestrola-stuck\\Program");
    ASSERT_TRUE(copy.ok());
    ChildProcess running;
    ASSERT_NO_FATAL_FAILURE(StartStoppedInstance(copy, running));

    ChildProcess uninstall;
    const UninstallOutcome outcome = UninstallAnsweringYes(copy.exe(), uninstall);
    SetThreadsSuspended(running.id(), false);
    EXPECT_EQ(running.WaitForExit(kWaitMs), std::optional<DWORD>(0)) << "the quit request was not posted";
    ExpectLeftToTheUser(outcome, uninstall, copy.exe());
}

// The file held open without delete sharing stands for any file this user
// may not delete (Wine grants every right; a share mode it does enforce):
// the open for DELETE fails before the promise.
TEST_F(UninstallGuard, AFileThatCannotBeDeletedGetsTheByHandBoxInsteadOfThePromise) {
    ProgramCopy copy(TempFolder() + L"\\kestrola-held\\Program");
    ASSERT_TRUE(copy.ok());
    UniqueFileHandle held(CreateFileW(copy.exe().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
    ASSERT_TRUE(held);

    ChildProcess uninstall;
    ExpectLeftToTheUser(UninstallAnsweringYes(copy.exe(), uninstall), uninstall, copy.exe());
}

// The file became undeletable after the promise: when its passes end with
// the file still there, the clean-up itself opens its folder.
TEST_F(UninstallGuard, AFileThatBecameUndeletableAfterThePromiseIsShownByTheCleanup) {
    ProgramCopy copy(TempFolder() + L"\\kestrola-late\\Program");
    ASSERT_TRUE(copy.ok());
    ChildProcess uninstall;
    const auto done = UninstallUntilFinalBox(copy.exe(), uninstall);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->text, LookUpMessage(UninstallDone, UiLanguageEnglish));
    UniqueFileHandle held(CreateFileW(copy.exe().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
    ASSERT_TRUE(held);
    PressButton(done->window, IDOK);
    EXPECT_EQ(uninstall.WaitForExit(kWaitMs), std::optional<DWORD>(0));
    const std::vector<DWORD> cleanups = ChildProcessIds(uninstall.id(), L"cmd.exe");
    ASSERT_EQ(cleanups.size(), 1u);
    ASSERT_TRUE(WaitForChildProcessesToEnd(uninstall.id(), L"cmd.exe", kCleanupMs));
    EXPECT_TRUE(CloseFolderWindows(L"Program")) << "the leftover was not shown";
    EXPECT_TRUE(FileExists(copy.exe()));
}

// The interpreter put out of reach while the promise is on screen (a folder
// in its place): the clean-up cannot start, and the user is told so.
class InterpreterReplacedByAFolder {
public:
    InterpreterReplacedByAFolder() {
        wchar_t system[MAX_PATH] = {};
        GetSystemDirectoryW(system, MAX_PATH);
        interpreter_ = std::wstring(system) + L"\\cmd.exe";
        Restore();  // after a run that ended without restoring
        ok_ = MoveFileW(interpreter_.c_str(), (interpreter_ + L".away").c_str()) &&
              CreateDirectoryW(interpreter_.c_str(), nullptr);
    }
    ~InterpreterReplacedByAFolder() { Restore(); }
    bool ok() const { return ok_; }

private:
    void Restore() {
        if (GetFileAttributesW((interpreter_ + L".away").c_str()) == INVALID_FILE_ATTRIBUTES) return;
        RemoveDirectoryW(interpreter_.c_str());
        MoveFileW((interpreter_ + L".away").c_str(), interpreter_.c_str());
    }
    std::wstring interpreter_;
    bool ok_ = false;
};

TEST_F(UninstallGuard, ACleanupThatDoesNotStartIsToldAndTheFileLeftToTheUser) {
    ProgramCopy copy(TempFolder() + L"\\kestrola-nostart\\Program");
    ASSERT_TRUE(copy.ok());
    ChildProcess uninstall;
    const auto done = UninstallUntilFinalBox(copy.exe(), uninstall);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->text, LookUpMessage(UninstallDone, UiLanguageEnglish));
    UninstallOutcome outcome;
    {
        InterpreterReplacedByAFolder replaced;
        ASSERT_TRUE(replaced.ok());
        PressButton(done->window, IDOK);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(done->window) || !IsWindowVisible(done->window); }, kWaitMs));
        outcome.finalBox = WaitForMessageBox(uninstall.id(), kWaitMs);
    }
    if (outcome.finalBox) PressButton(outcome.finalBox->window, IDOK);
    outcome.exitCode = uninstall.WaitForExit(kWaitMs);
    ExpectLeftToTheUser(outcome, uninstall, copy.exe());
}

// Adds an entry to the folder's access list that lets everyone do anything.
bool GrantEveryoneFullControl(const std::wstring& folder) {
    PACL current = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &current,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    EXPLICIT_ACCESS_W everyone = {};
    everyone.grfAccessPermissions = GENERIC_ALL;
    everyone.grfAccessMode = GRANT_ACCESS;
    everyone.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    everyone.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    everyone.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    wchar_t name[] = L"Everyone";
    everyone.Trustee.ptstrName = name;
    PACL widened = nullptr;
    bool ok = SetEntriesInAclW(1, &everyone, current, &widened) == ERROR_SUCCESS;
    ok = ok && SetNamedSecurityInfoW(const_cast<wchar_t*>(folder.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                     nullptr, nullptr, widened, nullptr) == ERROR_SUCCESS;
    LocalFree(widened);
    LocalFree(descriptor);
    return ok;
}

// Others who may create or delete files in the program folder could put a
// junction where the executable was between the clean-up's last look and its
// `del`: the clean-up is not promised there, and the box says why. (Wine
// gives a folder that everyone may write an Everyone entry with those rights.)
TEST_F(UninstallGuard, AFolderOthersMayChangeIsLeftToTheUserWithTheReason) {
    ProgramCopy copy(TempFolder() + L"\\kestrola-shared\\Program");
    ASSERT_TRUE(copy.ok());
    ASSERT_TRUE(GrantEveryoneFullControl(copy.folder()));

    ChildProcess uninstall;
    ExpectLeftToTheUser(UninstallAnsweringYes(copy.exe(), uninstall), uninstall, copy.exe(), UninstallFolderShared);
}

// The running instance is this copy when its image is this file, however
// either path is spelled: here the uninstall's own path in its 8.3 form.
TEST_F(UninstallGuard, TheRunningInstanceIsThisCopyByItsFileNotByItsPathsSpelling) {
    ProgramCopy copy(TempFolder() + L"\\kestrola instance identity\\Program Folder");
    ASSERT_TRUE(copy.ok());
    wchar_t shortPath[MAX_PATH] = {};
    const DWORD units = GetShortPathNameW(copy.exe().c_str(), shortPath, MAX_PATH);
    ASSERT_TRUE(units > 0 && units < MAX_PATH);
    ASSERT_NE(CompareStringOrdinal(shortPath, -1, copy.exe().c_str(), -1, TRUE), CSTR_EQUAL) << "no second spelling";
    ChildProcess running;
    ASSERT_TRUE(copy.Start(running));
    const HWND window = copy.WaitForPopupWindow(running, kWaitMs);
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(WhoseInstance(window, shortPath), InstanceCopy::ThisCopy);
    EXPECT_EQ(WhoseInstance(window, BesideTests(L"Vornik.Kestrola.exe")), InstanceCopy::OtherCopy);
    running.Terminate();
}

// An instance of this file in another session (another user, a remote
// desktop) has no window this session finds; its marker, named by the file's
// identity, stands for it here: the clean-up is not promised.
TEST_F(UninstallGuard, AnInstanceOfThisFileInAnotherSessionLeavesTheFileToTheUser) {
    ProgramCopy copy(TempFolder() + L"\\kestrola-elsewhere\\Program");
    ASSERT_TRUE(copy.ok());
    const std::optional<PathIdentity> identity = ReadPathIdentity(copy.exe());
    ASSERT_TRUE(identity.has_value());
    const UniqueKernelHandle marker(CreateMutexW(nullptr, FALSE, InstanceMarkerName(identity->identity).c_str()));
    ASSERT_TRUE(marker);

    ChildProcess uninstall;
    ExpectLeftToTheUser(UninstallAnsweringYes(copy.exe(), uninstall), uninstall, copy.exe(), UninstallRunsElsewhere);
}

// The running program holds the marker of its file, whatever the path's
// spelling, until it ends.
TEST_F(UninstallGuard, TheRunningProgramMarksItsFileForEverySession) {
    ProgramCopy copy(TempFolder() + L"\\kestrola marked instance\\Program Folder");
    ASSERT_TRUE(copy.ok());
    wchar_t shortPath[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(copy.exe().c_str(), shortPath, MAX_PATH), 0u);
    EXPECT_FALSE(InstanceOfFileRunsAnywhere(copy.exe()));
    ChildProcess running;
    ASSERT_TRUE(copy.Start(running));
    ASSERT_NE(copy.WaitForPopupWindow(running, kWaitMs), nullptr);
    EXPECT_TRUE(InstanceOfFileRunsAnywhere(shortPath));
    running.Terminate();
    EXPECT_FALSE(InstanceOfFileRunsAnywhere(copy.exe()));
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
