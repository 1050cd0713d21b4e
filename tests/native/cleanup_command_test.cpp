#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/cleanup_command.h"

namespace {

std::vector<std::wstring> EntriesOf(const std::wstring& block) {
    std::vector<std::wstring> entries;
    size_t start = 0;
    while (start < block.size() && block[start] != L'\0') {
        const size_t end = block.find(L'\0', start);
        entries.push_back(block.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(start + 1, block.size()) << "the block ends with an empty entry";
    return entries;
}

size_t Count(const std::wstring& text, const std::wstring& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// One pass, as the interpreter must read it: nothing once the flag is set; a
// wait with SystemRoot set only around ping; then a folder at the path ("E\*"
// exists) ends the clean-up instead of reaching `del`, and so does an empty
// path; `del` takes any file but a folder (/a:-d), so a cloud placeholder
// (a reparse-point file) goes as the file it is.
const std::wstring kPass =
    L"(if not exist \"!VKE!\" (set VKG=1)) & (if not defined VKG (set \"SystemRoot=!VKS!\" & ping.exe -n 2 "
    L"127.0.0.1 >nul & set \"SystemRoot=\")) & (if exist \"!VKE!\\*\" (set VKG=1)) & (if not defined VKG "
    L"(del /f /q /a:-d \"!VKE!\" >nul 2>nul))";

TEST(CleanupCommand, DirectoryPartIsTheTextBeforeTheLastBackslash) {
    const struct {
        const wchar_t* path;
        const wchar_t* folder;
    } cases[] = {
        {L"C:\\Tools\\Vornik\\Vornik.Kestrola.exe", L"C:\\Tools\\Vornik"},
        {L"C:\\Vornik.Kestrola.exe", L"C:"},
        {L"\\\\server\\share\\Vornik.Kestrola.exe", L"\\\\server\\share"},
        {L"Vornik.Kestrola.exe", L""},
        {L"C:\\Tools\\", L"C:\\Tools"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetDirectoryPart(c.path), c.folder) << testing::PrintToString(c.path);
}

TEST(CleanupCommand, DriveRootsAreNeverRemovable) {
    EXPECT_TRUE(IsDriveRootText(L"C:"));
    EXPECT_TRUE(IsDriveRootText(L"C:\\"));
    EXPECT_TRUE(IsDriveRootText(L""));
    EXPECT_FALSE(IsDriveRootText(L"C:\\a"));
    EXPECT_EQ(WithoutTrailingBackslashes(L"C:\\Users\\me\\Desktop\\\\"), L"C:\\Users\\me\\Desktop");
    EXPECT_EQ(WithoutTrailingBackslashes(L"C:\\Users"), L"C:\\Users");
}

TEST(CleanupCommand, ThirtyWrittenOutPassesWithoutLoopVariablesThenTheFolderOnlyWhenAllowed) {
    const std::wstring kept = BuildCleanupCommandLine(L"C:\\Windows\\system32", false);
    const std::wstring removed = BuildCleanupCommandLine(L"C:\\Windows\\system32", true);
    std::wstring passes = L"set \"SystemRoot=\"";
    for (int i = 0; i < 30; ++i) passes += L" & " + kPass;
    // A plain file still there after the passes is shown in its folder.
    passes += L" & (if exist \"!VKE!\" (if not exist \"!VKE!\\*\" (set \"SystemRoot=!VKS!\" & start \"\" "
              L"\"!VKS!\\explorer.exe\" /select,\"!VKE!\")))";
    // Command extensions on: without them `if defined` does not parse.
    const std::wstring interpreter = L"\"C:\\Windows\\system32\\cmd.exe\" /d /e:on /v:on /s /c \"";
    EXPECT_EQ(kept, interpreter + passes + L"\"");
    EXPECT_EQ(removed, interpreter + passes + L" & rmdir \"!VKD!\" 2>nul\"");
    for (const std::wstring& line : {kept, removed}) {
        // No loop and no immediate expansion: nothing a folder name can match.
        EXPECT_EQ(line.find(L'%'), std::wstring::npos);
        EXPECT_EQ(line.find(L"for "), std::wstring::npos);
        // Every `del` comes right after the folder test, only while not done, and takes reparse-point files.
        EXPECT_EQ(Count(line, L"del "), 30u);
        EXPECT_EQ(Count(line, L"(if exist \"!VKE!\\*\" (set VKG=1)) & (if not defined VKG (del /f /q /a:-d \"!VKE!\" "
                              L">nul 2>nul))"),
                  30u);
    }
}

TEST(CleanupCommand, TheCommandFitsTheInterpreterWithTheLongestSystemDirectory) {
    const std::wstring systemDirectory = L"C:\\" + std::wstring(255, L'w');
    const std::wstring line = BuildCleanupCommandLine(systemDirectory, true);
    const size_t commandText = line.size() - line.find(L"/c ");
    EXPECT_LT(commandText, kCommandInterpreterLineLimit);
}

TEST(CleanupCommand, PathsTheInterpreterCannotTakeAreLeftToTheUser) {
    EXPECT_TRUE(CleanupCanHandle(L"C:\\" + std::wstring(255, L'a')));   // 258 units
    EXPECT_FALSE(CleanupCanHandle(L"C:\\" + std::wstring(256, L'a')));  // "path\" would pass MAX_PATH - 1
    EXPECT_FALSE(CleanupCanHandle(L"C:\\" + std::wstring(297, L'a')));
    EXPECT_FALSE(CleanupCanHandle(L""));
}

// The probe's values, read once, stay as written; expanded a second time
// they equal 1 and the probe ends with its own code.
TEST(CleanupCommand, TheExpansionProbeComparesValuesThatOnlyASecondExpansionChanges) {
    EXPECT_EQ(BuildExpansionProbeCommandLine(L"C:\\Windows\\system32"),
              L"\"C:\\Windows\\system32\\cmd.exe\" /d /e:on /v:on /s /c \"(if \"!VKP!\"==\"1\" exit 3) & "
              L"(if \"!VKQ!\"==\"1\" exit 3)\"");
    EXPECT_EQ(EntriesOf(BuildExpansionProbeEnvironment()),
              (std::vector<std::wstring>{L"VKP=!VKR!", L"VKQ=%VKR%", L"VKR=1"}));
    EXPECT_TRUE(MayBeExpandedAgain(L"C:\\a%ERRORLEVEL%b\\Vornik.Kestrola.exe"));
    EXPECT_TRUE(MayBeExpandedAgain(L"C:\\!VKG!\\Vornik.Kestrola.exe"));
    EXPECT_FALSE(MayBeExpandedAgain(L"C:\\a^b & (c)\\Vornik.Kestrola.exe"));
}

// Explorer, started by the leftover notice, inherits the block: it gets the
// user's environment, but never the user's values under the clean-up's own
// names (a done flag set from outside would skip every pass).
TEST(CleanupCommand, EnvironmentIsTheUsersWithTheCleanupsOwnValuesInstead) {
    const std::wstring block = BuildCleanupEnvironment(
        L"C:\\Windows", L"C:\\P\\Vornik.Kestrola.exe", L"C:\\P",
        {L"Path=C:\\Windows\\system32", L"vkg=1", L"VKE=C:\\other.exe", L"=C:=C:\\Users\\me", L"USERPROFILE=C:\\Users\\me",
         L"VkS=elsewhere", L"vkd=D:\\"});
    EXPECT_EQ(EntriesOf(block),
              (std::vector<std::wstring>{L"=C:=C:\\Users\\me", L"Path=C:\\Windows\\system32",
                                         L"USERPROFILE=C:\\Users\\me", L"VKD=C:\\P",
                                         L"VKE=C:\\P\\Vornik.Kestrola.exe", L"VKS=C:\\Windows"}));
}

TEST(CleanupCommand, EnvironmentHoldsOnlyThePathsAndTheSystemFolderSorted) {
    const std::wstring block =
        BuildCleanupEnvironment(L"C:\\Windows", L"C:\\a&b\\%SystemRoot%\\Vornik.Kestrola.exe", L"C:\\a&b\\%SystemRoot%");
    EXPECT_EQ(EntriesOf(block), (std::vector<std::wstring>{L"VKD=C:\\a&b\\%SystemRoot%",
                                                           L"VKE=C:\\a&b\\%SystemRoot%\\Vornik.Kestrola.exe",
                                                           L"VKS=C:\\Windows"}));
}

}  // namespace
