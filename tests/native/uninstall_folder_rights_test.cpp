#include "settings/uninstall_folder_rights.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using T = FolderTrustee;

// Rights as Windows writes them (winnt.h).
constexpr uint32_t kFullControl = 0x001F01FF;
constexpr uint32_t kReadExecute = 0x001200A9;
constexpr uint32_t kModify = 0x001301BF;
constexpr uint32_t kAppendData = 0x0004;  // creates folders
constexpr uint32_t kWriteData = 0x0002;   // creates files
constexpr uint32_t kDeleteChild = 0x0040;
constexpr uint32_t kWriteDac = 0x00040000;
constexpr uint32_t kGenericWrite = 0x40000000;

FolderAccessEntry Allow(T trustee, uint32_t mask, bool inheritOnly = false) { return {true, inheritOnly, trustee, mask}; }
FolderAccessEntry Deny(T trustee, uint32_t mask) { return {false, false, trustee, mask}; }

// A folder under %LOCALAPPDATA%: the user, SYSTEM and Administrators only.
const std::vector<FolderAccessEntry> kOwnFolder = {Allow(T::System, kFullControl), Allow(T::Administrators, kFullControl),
                                                   Allow(T::User, kFullControl)};

std::vector<FolderAccessEntry> OwnFolderAnd(FolderAccessEntry more) {
    std::vector<FolderAccessEntry> entries = kOwnFolder;
    entries.push_back(more);
    return entries;
}
}  // namespace

TEST(OthersMayChangeFolder, AnyoneElseWhoMayAddDeleteOrReplaceEntriesRefusesTheCleanup) {
    const struct {
        const char* name;
        FolderRights rights;
        bool othersMayChange;
    } cases[] = {
        {"the user's own folder", {T::User, kOwnFolder}, false},
        {"Program Files", {T::TrustedInstaller, OwnFolderAnd(Allow(T::Other, kReadExecute))}, false},
        // A folder made directly under C:\ inherits these.
        {"Authenticated Users: modify", {T::User, OwnFolderAnd(Allow(T::Other, kModify))}, true},
        {"Users: create folders", {T::User, OwnFolderAnd(Allow(T::Other, kAppendData))}, true},
        {"others: create files", {T::User, OwnFolderAnd(Allow(T::Other, kWriteData))}, true},
        {"others: delete entries", {T::User, OwnFolderAnd(Allow(T::Other, kDeleteChild))}, true},
        {"others: change the rights", {T::User, OwnFolderAnd(Allow(T::Other, kWriteDac))}, true},
        {"others: generic write", {T::User, OwnFolderAnd(Allow(T::Other, kGenericWrite))}, true},
        // What is inherited by new entries only does not open the folder itself.
        {"creator owner, inherit only", {T::User, OwnFolderAnd(Allow(T::Other, kFullControl, true))}, false},
        // A denial takes rights away; it never gives any.
        {"others denied", {T::User, OwnFolderAnd(Deny(T::Other, kFullControl))}, false},
        // Its owner may give itself any right.
        {"another user's folder", {T::Other, kOwnFolder}, true},
        {"no access list (FAT, null DACL)", {T::User, std::nullopt}, true},
        {"empty access list", {T::User, std::vector<FolderAccessEntry>{}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(OthersMayChangeFolder(c.rights), c.othersMayChange) << c.name;
}
