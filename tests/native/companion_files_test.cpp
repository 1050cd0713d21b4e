#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/companion_files.h"

namespace {

const std::vector<ShippedFile> kShipped = {{L"LICENSE", "aa11"}, {L"README.txt", "bb22"}};

TEST(CompanionFiles, OnlyPlainFilesWithAShippedNameAndItsBytesGo) {
    const std::vector<FoundCompanion> found = {
        {L"LICENSE", true, "aa11"},      // as shipped
        {L"readme.TXT", true, "BB22"},   // the file system ignores case; hex in either case
        {L"README.txt", true, "cc33"},   // edited by the user
        {L"notes.txt", true, "aa11"},    // the licence's bytes under another name
        {L"LICENSE", false, "aa11"},     // a link or folder of that name
        {L"README.txt", true, ""},       // unreadable
        {L"README.txt", true, "aa11"},   // another shipped file's bytes
    };
    EXPECT_EQ(CompanionFilesToRemove(found, kShipped), (std::vector<std::wstring>{L"LICENSE", L"readme.TXT"}));
    EXPECT_TRUE(CompanionFilesToRemove(found, {}).empty());
}

}  // namespace
