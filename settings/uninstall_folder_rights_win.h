#pragma once
#include <optional>
#include <string>

#include "settings/uninstall_folder_rights.h"

// The folder's owner and access list, with each trustee sorted into the
// kinds the decision knows; nothing when the folder or its security cannot
// be read.
std::optional<FolderRights> ReadFolderRights(const std::wstring& folder);
