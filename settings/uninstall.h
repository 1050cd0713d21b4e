#pragma once
#include <windows.h>

#include <string>

// The uninstall confirmation (No is the default button); true only for Yes.
bool ConfirmUninstall(HWND owner);

// Asks a running instance to quit and waits for it (at most 5000 ms).
void CloseRunningInstance();

// Removes the settings key with everything under it.
void DeleteSettings();

// Removes the autostart entries (current and earlier names, both keys), the
// settings and the diagnostics report, tells the user (box owned by `owner`),
// and starts the detached clean-up of the executable and its folder. The
// caller ends the process right after, which frees the executable.
void Uninstall(HWND owner);

// Whether `folder` is one of the system's known folders (Desktop, Downloads,
// ...), or Unknown when that cannot be told.
enum class KnownFolderCheck { NotKnown, Known, Unknown };
KnownFolderCheck CheckKnownFolder(const std::wstring& folder);

// The program folder may go only when it is neither a drive root nor a known
// folder, and that could be checked.
bool MayRemoveProgramFolder(const std::wstring& folder);

// Starts the hidden command interpreter that deletes `exePath` (and, when
// `removeFolder`, then `folder` if empty); does not wait for it.
bool StartCleanupCommand(const std::wstring& exePath, const std::wstring& folder, bool removeFolder);
