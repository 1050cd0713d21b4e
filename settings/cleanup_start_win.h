#pragma once
#include <string>

// Whether the clean-up can be trusted with this executable here: the path
// fits the interpreter's file commands, the interpreter is in the system
// folder, and a path with % or ! is not expanded a second time by it (a
// probe runs only for such a path). `systemDirectory` is the system's own
// unless given.
bool CleanupCanWorkOn(const std::wstring& exePath, const std::wstring& folder, const std::wstring& systemDirectory = {});

// Starts the hidden command interpreter that deletes `exePath` (and, when
// `removeFolder`, then `folder` if empty); does not wait for it. False when
// it cannot work on this path (CleanupCanWorkOn) or does not start.
bool StartCleanupCommand(const std::wstring& exePath, const std::wstring& folder, bool removeFolder,
                         const std::wstring& systemDirectory = {});
