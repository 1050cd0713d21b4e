#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "settings/folder_identity.h"

// Ordinal comparison ignoring case over all of Unicode, as the file system
// compares names.
bool SameTextIgnoringCase(std::wstring_view a, std::wstring_view b);

// The volume and file index of what a path leads to (links followed), and
// its attributes; nothing when it cannot be opened. No access right is asked
// for, so that files and folders the user may not read still tell who they are.
struct PathIdentity {
    FolderIdentity identity;
    DWORD attributes = 0;
};
std::optional<PathIdentity> ReadPathIdentity(const std::wstring& path);

// Whether two paths lead to the same file: by identity where both can be
// opened, else by their text ignoring case.
bool SameFile(const std::wstring& a, const std::wstring& b);
