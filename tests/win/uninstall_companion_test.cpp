#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "settings/companion_files_win.h"
#include "support/files.h"
#include "support/process.h"

using namespace testsupport;

namespace {

// A shipped README checked, then, in the moment before its deletion, someone
// tries to put another file in its place: the swap fails, the shipped file
// goes and the other file stays as it was.
TEST(CompanionSwapZipLayoutUninstall, WhatWasHashedIsWhatGoesAndCannotBeSwappedMeanwhile) {
    ScratchFolder folder(TempFolder() + L"\\kestrola-companion-swap");
    ASSERT_TRUE(folder.ok());
    const std::wstring readme = folder / L"README.txt";
    const std::wstring other = folder / L"mine.txt";
    ASSERT_TRUE(CopyFileW(BesideTests(L"companion-files\\README.txt").c_str(), readme.c_str(), TRUE));
    ASSERT_TRUE(WriteTextFile(other, "the user's own text"));

    struct Swap : CompanionFileSeam {
        std::wstring readme, other;
        bool seen = false, swapped = false, written = false;
        void AfterHash(const std::wstring& path) override {
            if (path != readme) return;
            seen = true;
            swapped = MoveFileExW(other.c_str(), readme.c_str(), MOVEFILE_REPLACE_EXISTING);
            if (!swapped) written = WriteTextFile(readme, "changed after the check");
        }
    } swap;
    swap.readme = readme;
    swap.other = other;
    RemoveShippedCompanionFiles(folder.path(), &swap);
    const bool seen = swap.seen, swapped = swap.swapped, written = swap.written;
    ASSERT_TRUE(seen);
    EXPECT_FALSE(swapped) << "another file took the checked file's place";
    EXPECT_FALSE(written) << "the checked file was changed before its deletion";
    EXPECT_FALSE(FileExists(readme));
    EXPECT_EQ(ReadTextFile(other), std::optional<std::string>("the user's own text"));
}

}  // namespace
