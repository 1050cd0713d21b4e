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

TEST(CleanupCommand, PathsAppearOnlyAsDelayedVariablesAndTheFolderOnlyWhenAllowed) {
    const std::wstring kept = BuildCleanupCommandLine(L"C:\\Windows\\system32", false);
    const std::wstring removed = BuildCleanupCommandLine(L"C:\\Windows\\system32", true);
    for (const std::wstring& line : {kept, removed}) {
        EXPECT_EQ(line.rfind(L"\"C:\\Windows\\system32\\cmd.exe\" /d /v:on /s /c \"(for /l %i in (1,1,30) do (", 0), 0u)
            << testing::PrintToString(line);
        EXPECT_NE(line.find(L"del /f /q \"!VORNIK_KESTROLA_EXE!\""), std::wstring::npos);
    }
    EXPECT_EQ(kept.find(L"rmdir"), std::wstring::npos);
    EXPECT_NE(removed.find(L" & rmdir \"!VORNIK_KESTROLA_DIR!\" 2>nul\""), std::wstring::npos);
}

TEST(CleanupCommand, EnvironmentHoldsThePathsAndSystemRootOnlySorted) {
    const std::vector<std::wstring> inherited = {
        L"=C:=C:\\Users\\me",      L"TEMP=C:\\Users\\me\\Temp", L"x=\" & evil & \"",
        L"SYSTEMROOT=C:\\Windows", L"vornik_kestrola_exe=C:\\planted.exe",
    };
    const std::wstring block = BuildCleanupEnvironment(inherited, L"C:\\a&b\\%TEMP%\\Vornik.Kestrola.exe", L"C:\\a&b\\%TEMP%");
    EXPECT_EQ(EntriesOf(block), (std::vector<std::wstring>{L"SYSTEMROOT=C:\\Windows",
                                                           L"VORNIK_KESTROLA_DIR=C:\\a&b\\%TEMP%",
                                                           L"VORNIK_KESTROLA_EXE=C:\\a&b\\%TEMP%\\Vornik.Kestrola.exe"}));
    EXPECT_EQ(EntriesOf(BuildCleanupEnvironment({}, L"E", L"D")),
              (std::vector<std::wstring>{L"VORNIK_KESTROLA_DIR=D", L"VORNIK_KESTROLA_EXE=E"}));
}

}  // namespace
