/*
 * Decides, from an owner and access list already read by ReadFolderRights, whether anyone outside
 * the four trusted kinds may change the program folder's entries.
 */
#include "settings/uninstall_folder_rights.h"

namespace {
// Access rights (winnt.h) that add, remove or replace a folder's entries, or
// change who may.
constexpr uint32_t kFileAddFile = 0x0002;
constexpr uint32_t kFileAddSubdirectory = 0x0004;
constexpr uint32_t kFileDeleteChild = 0x0040;
constexpr uint32_t kDelete = 0x00010000;
constexpr uint32_t kWriteDac = 0x00040000;
constexpr uint32_t kWriteOwner = 0x00080000;
constexpr uint32_t kGenericAll = 0x10000000;
constexpr uint32_t kGenericWrite = 0x40000000;
constexpr uint32_t kChangeRights =
    kFileAddFile | kFileAddSubdirectory | kFileDeleteChild | kDelete | kWriteDac | kWriteOwner | kGenericAll | kGenericWrite;

bool Trusted(FolderTrustee trustee) { return trustee != FolderTrustee::Other; }
}  // namespace

bool OthersMayChangeFolder(const FolderRights& rights) {
    if (!Trusted(rights.owner) || !rights.entries) return true;
    for (const FolderAccessEntry& entry : *rights.entries)
        if (entry.allows && !entry.inheritOnly && !Trusted(entry.trustee) && (entry.mask & kChangeRights)) return true;
    return false;
}
