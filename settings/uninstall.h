#pragma once
#include <windows.h>

#include <string>

#include "settings/folder_identity.h"

// Exit code of an uninstall that left the program file for the user to delete.
constexpr int kUninstallByHandExitCode = 2;

// The uninstall confirmation (No is the default button); true only for Yes.
bool ConfirmUninstall(HWND owner);

// Asks the running instance of this session, whichever copy it is, to quit
// and waits for it (at most 5000 ms). True when none runs or it has ended.
bool QuitRunningInstance();

// Asks a running instance to quit and waits for it (at most 5000 ms).
void CloseRunningInstance();

// Removes the settings key with everything under it.
void DeleteSettings();

// Removes the autostart entries (current and earlier names, both keys), the
// settings and the diagnostics report, tells the user (boxes owned by
// `owner`), and starts the detached clean-up of the executable and its
// folder; the caller ends the process right after, which frees the
// executable. A package manager's install keeps its files and the box names
// the manager's removal command. False when the clean-up cannot start or
// cannot work on this path: the user was told to delete the file by hand and
// its folder was opened with it selected.
bool Uninstall(HWND owner);

// Whether `folder` is one of the system's known folders, compared by identity.
KnownFolderCheck CheckKnownFolder(const std::wstring& folder);

// The program folder's attributes and known-folder check.
ProgramFolderFacts InspectProgramFolder(const std::wstring& folder);

// Starts the hidden command interpreter that deletes `exePath` (and, when
// `removeFolder`, then `folder` if empty); does not wait for it. False when
// the path is too long for it or it does not start. `systemDirectory` is the
// system's own unless given.
bool StartCleanupCommand(const std::wstring& exePath, const std::wstring& folder, bool removeFolder,
                         const std::wstring& systemDirectory = {});
