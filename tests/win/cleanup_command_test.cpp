#include <gtest/gtest.h>

#include <string>

#include "settings/uninstall.h"
#include "support/files.h"
#include "support/process.h"

using namespace testsupport;

namespace {

constexpr DWORD kCleanupEndsMs = 60000;
constexpr wchar_t kExeName[] = L"Vornik.Kestrola.exe";

// The clean-up command run for a stand-in executable (any file will do) in a
// folder whose name the command interpreter would otherwise parse. The
// variable x holds a command that would create the probe folder if any part of
// a path were ever expanded and parsed.
class CleanupCommandTest : public testing::TestWithParam<const wchar_t*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(base.ok());
        probe = base / L"injected";
        SetEnvironmentVariableW(L"x", (L"\" & mkdir \"" + probe + L"\" & \"").c_str());
    }
    void TearDown() override { SetEnvironmentVariableW(L"x", nullptr); }

    void RunCleanup(const std::wstring& exe, const std::wstring& folder) {
        ASSERT_TRUE(StartCleanupCommand(exe, folder, true));
        ASSERT_TRUE(WaitForChildProcessesToEnd(GetCurrentProcessId(), L"cmd.exe", kCleanupEndsMs));
        EXPECT_FALSE(FolderExists(probe)) << "a command hidden in the path ran";
    }

    ScratchFolder base{TempFolder() + L"\\kestrola-cleanup"};
    std::wstring probe;
};

TEST_P(CleanupCommandTest, DeletesExactlyTheExecutableAndItsEmptiedFolder) {
    const std::wstring folder = base / GetParam();
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(WriteTextFile(folder + L"\\" + kExeName, "MZ"));
    // The same name in the folder's parent must survive an expansion that
    // dropped the folder part.
    ASSERT_TRUE(WriteTextFile(base / kExeName, "MZ"));

    RunCleanup(folder + L"\\" + kExeName, folder);
    EXPECT_FALSE(FileExists(folder + L"\\" + kExeName));
    EXPECT_FALSE(FolderExists(folder));
    EXPECT_TRUE(FileExists(base / kExeName));
}

TEST_P(CleanupCommandTest, LeavesTheFolderWithASiblingUntouched) {
    const std::wstring folder = base / GetParam();
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(WriteTextFile(folder + L"\\" + kExeName, "MZ"));
    ASSERT_TRUE(WriteTextFile(folder + L"\\notes.txt", "keep me"));

    RunCleanup(folder + L"\\" + kExeName, folder);
    EXPECT_FALSE(FileExists(folder + L"\\" + kExeName));
    EXPECT_EQ(ReadTextFile(folder + L"\\notes.txt"), std::optional<std::string>("keep me"));
}

INSTANTIATE_TEST_SUITE_P(FolderNames, CleanupCommandTest,
                         testing::Values(L"%TEMP%", L"%x%", L"!x!", L"!TEMP!", L"a^b", L"a&b", L"(a)", L"a)b(",
                                         L"two  spaces", L"a & (b) ^ %c% !d!"));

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

}  // namespace
