#pragma once
#include <cstdint>
#include <optional>
#include <vector>

// Who an entry of the program folder's access list speaks of.
enum class FolderTrustee {
    User,              // the user who uninstalls
    System,            // LocalSystem
    Administrators,    // the built-in Administrators group
    TrustedInstaller,  // the Windows Modules Installer service
    Other,             // anyone else: other users, Users, Authenticated Users, Everyone...
};

// One entry of the folder's access list, as far as the decision needs it.
struct FolderAccessEntry {
    bool allows = false;       // an "allowed" entry (of any form); denials only take rights away
    bool inheritOnly = false;  // applies to what is created inside, not to the folder itself
    FolderTrustee trustee = FolderTrustee::Other;
    uint32_t mask = 0;
};

// The folder's owner and access list; no list at all (a null DACL, or a
// file system without security such as FAT) lets everyone do everything.
struct FolderRights {
    FolderTrustee owner = FolderTrustee::Other;
    std::optional<std::vector<FolderAccessEntry>> entries;
};

// Whether anyone but the user, SYSTEM, Administrators or TrustedInstaller may
// add, delete or replace files in the folder (or give themselves that right
// as its owner). Then someone could put a junction where the executable was
// between the clean-up's last look and its `del`, and `del` would empty the
// junction's target: the clean-up is not promised in such a folder.
bool OthersMayChangeFolder(const FolderRights& rights);
