#include <gtest/gtest.h>

#include <set>
#include <string>

#include "settings/cleanup_command.h"
#include "settings/uninstall.h"
#include "support/files.h"
#include "support/process.h"

using namespace testsupport;

namespace {

constexpr DWORD kCleanupEndsMs = 60000;
constexpr wchar_t kExeName[] = L"Vornik.Kestrola.exe";

// Runs the clean-up and counts its one-second waits (the ping.exe processes
// it starts, each alive for about a second) until it ends. A pass waits only
// while it means to delete: once the path is empty or holds a folder, the
// clean-up must end, not wait out its 30 passes.
struct CleanupRun {
    bool started = false;
    bool ended = false;
    size_t waits = 0;
};

CleanupRun RunCleanupCountingWaits(const std::wstring& exe, const std::wstring& folder, bool removeFolder) {
    CleanupRun run;
    run.started = StartCleanupCommand(exe, folder, removeFolder);
    if (!run.started) return run;
    const std::vector<DWORD> interpreters = ChildProcessIds(GetCurrentProcessId(), L"cmd.exe");
    std::set<DWORD> pings;
    run.ended = WaitUntil(
        [&] {
            for (DWORD interpreter : interpreters)
                for (DWORD ping : ChildProcessIds(interpreter, L"ping.exe")) pings.insert(ping);
            return ChildProcessIds(GetCurrentProcessId(), L"cmd.exe").empty();
        },
        kCleanupEndsMs);
    run.waits = pings.size();
    return run;
}

// The clean-up for a stand-in executable (any file will do) in a folder whose
// name the command interpreter would otherwise parse, with decoys where a
// mis-parsed path would land: the same name in the parent folder and in the
// folders a loop variable "%i" would have given on its first pass. The
// variable x holds a command that would create the probe folder if any part
// of a path were ever expanded and parsed.
// The sibling "a0b" is where "a%ERRORLEVEL%b" leads once expanded again.
constexpr const wchar_t* kDecoys[] = {L"1", L"a1b", L"U 1", L"a0b"};

class CleanupCommandTest : public testing::TestWithParam<const wchar_t*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(base.ok());
        probe = base / L"injected";
        SetEnvironmentVariableW(L"x", (L"\" & mkdir \"" + probe + L"\" & \"").c_str());
        for (const wchar_t* decoy : kDecoys) {
            ASSERT_TRUE(CreateDirectoryW((base / decoy).c_str(), nullptr));
            ASSERT_TRUE(WriteTextFile(base / decoy + L"\\" + kExeName, "decoy"));
        }
        ASSERT_TRUE(WriteTextFile(base / kExeName, "decoy"));
    }
    void TearDown() override { SetEnvironmentVariableW(L"x", nullptr); }

    void ExpectDecoysKept() {
        EXPECT_FALSE(FolderExists(probe)) << "a command hidden in the path ran";
        for (const wchar_t* decoy : kDecoys)
            EXPECT_TRUE(FileExists(base / decoy + L"\\" + kExeName)) << "decoy in " << testing::PrintToString(decoy);
        EXPECT_TRUE(FileExists(base / kExeName));
    }

    ScratchFolder base{TempFolder() + L"\\kestrola-cleanup"};
    std::wstring probe;
};

TEST_P(CleanupCommandTest, DeletesExactlyTheExecutableAndItsEmptiedFolderWithOneWait) {
    const std::wstring folder = base / GetParam();
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(WriteTextFile(folder + L"\\" + kExeName, "MZ"));

    const CleanupRun run = RunCleanupCountingWaits(folder + L"\\" + kExeName, folder, true);
    ExpectDecoysKept();
    if (!run.started) {
        // Refused only for a path an interpreter that expands values again
        // (Wine's; the probe tells) could misread, and then nothing is touched.
        EXPECT_TRUE(MayBeExpandedAgain(GetParam()));
        EXPECT_TRUE(FileExists(folder + L"\\" + kExeName));
        return;
    }
    ASSERT_TRUE(run.ended);
    EXPECT_FALSE(FileExists(folder + L"\\" + kExeName));
    EXPECT_FALSE(FolderExists(folder));
    // Deleted in the first pass; the other 29 see the empty path and stop.
    EXPECT_EQ(run.waits, 1u);
}

TEST_P(CleanupCommandTest, LeavesTheFolderWithASiblingUntouched) {
    const std::wstring folder = base / GetParam();
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(WriteTextFile(folder + L"\\" + kExeName, "MZ"));
    ASSERT_TRUE(WriteTextFile(folder + L"\\notes.txt", "keep me"));

    const CleanupRun run = RunCleanupCountingWaits(folder + L"\\" + kExeName, folder, true);
    EXPECT_EQ(ReadTextFile(folder + L"\\notes.txt"), std::optional<std::string>("keep me"));
    ExpectDecoysKept();
    if (!run.started) return;
    ASSERT_TRUE(run.ended);
    EXPECT_FALSE(FileExists(folder + L"\\" + kExeName));
}

INSTANTIATE_TEST_SUITE_P(FolderNames, CleanupCommandTest,
                         testing::Values(L"%TEMP%", L"%x%", L"!x!", L"!TEMP!", L"a^b", L"a&b", L"(a)", L"a)b(",
                                         L"two  spaces", L"a & (b) ^ %c% !d!", L"U %i", L"a%ib", L"%SystemRoot%",
                                         L"Программа Кестрола", L"emoji \U0001F600 pair",
                                         L"a%ERRORLEVEL%b", L"!VKG!", L"a!VKS!b"));

TEST(CleanupCommand, RetriesWhileTheExecutableIsLocked) {
    ScratchFolder folder(TempFolder() + L"\\kestrola-cleanup-locked");
    ASSERT_TRUE(folder.ok());
    const std::wstring exe = folder / kExeName;
    ASSERT_TRUE(WriteTextFile(exe, "MZ"));
    HANDLE lock = CreateFileW(exe.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);

    ASSERT_TRUE(StartCleanupCommand(exe, folder.path(), true));
    // Several passes fail while the file is open without delete sharing.
    EXPECT_FALSE(WaitUntil([&] { return !FileExists(exe); }, 3500));
    CloseHandle(lock);
    EXPECT_TRUE(WaitUntil([&] { return !FileExists(exe); }, 10000));
    ASSERT_TRUE(WaitForChildProcessesToEnd(GetCurrentProcessId(), L"cmd.exe", kCleanupEndsMs));
    EXPECT_FALSE(FolderExists(folder.path()));
}

// The executable renamed away and a folder put in its place (a planted one,
// or a junction): `del` given that path would delete every file in it on
// Windows (Wine's `del` leaves folders alone, so the files alone cannot show
// it). The clean-up must end after its first look instead of trying 30 times.
TEST(CleanupCommand, AFolderAtTheExecutablesPathEndsTheCleanupAndKeepsItsFiles) {
    ScratchFolder folder(TempFolder() + L"\\kestrola-cleanup-planted");
    ASSERT_TRUE(folder.ok());
    const std::wstring exe = folder / kExeName;
    ASSERT_TRUE(CreateDirectoryW(exe.c_str(), nullptr));
    ASSERT_TRUE(WriteTextFile(exe + L"\\user.txt", "the user's file"));

    const CleanupRun run = RunCleanupCountingWaits(exe, folder.path(), true);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(ReadTextFile(exe + L"\\user.txt"), std::optional<std::string>("the user's file"));
    EXPECT_EQ(run.waits, 1u) << "the clean-up went on with a folder at the path";
}

TEST(CleanupCommand, KeepsTheFolderWhenNotAllowedToRemoveIt) {
    ScratchFolder folder(TempFolder() + L"\\kestrola-cleanup-kept");
    ASSERT_TRUE(folder.ok());
    const std::wstring exe = folder / kExeName;
    ASSERT_TRUE(WriteTextFile(exe, "MZ"));
    ASSERT_TRUE(StartCleanupCommand(exe, folder.path(), false));
    ASSERT_TRUE(WaitForChildProcessesToEnd(GetCurrentProcessId(), L"cmd.exe", kCleanupEndsMs));
    EXPECT_FALSE(FileExists(exe));
    EXPECT_TRUE(FolderExists(folder.path()));
}

TEST(CleanupCommand, ReportsWhenItCannotStartOrCannotWork) {
    ScratchFolder folder(TempFolder() + L"\\kestrola-cleanup-fails");
    ASSERT_TRUE(folder.ok());
    const std::wstring exe = folder / kExeName;
    ASSERT_TRUE(WriteTextFile(exe, "MZ"));
    // No interpreter where the system folder is said to be.
    EXPECT_FALSE(StartCleanupCommand(exe, folder.path(), true, folder / L"no-system"));
    // A path longer than the interpreter's file commands take.
    std::wstring deep = folder.path();
    while (deep.size() < 300) deep += L"\\" + std::wstring(40, L'd');
    EXPECT_FALSE(StartCleanupCommand(deep + L"\\" + kExeName, deep, true));
    EXPECT_TRUE(ChildProcessIds(GetCurrentProcessId(), L"cmd.exe").empty());
    EXPECT_TRUE(FileExists(exe));
}

}  // namespace
