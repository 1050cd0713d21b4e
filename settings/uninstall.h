#pragma once
#include <windows.h>

#include <string>

#include "base/unique_handle.h"
#include "settings/cleanup_start_win.h"
#include "settings/folder_identity.h"
#include "settings/running_instance_win.h"

// Exit code of an uninstall that left the program file for the user to delete.
constexpr int kUninstallByHandExitCode = 2;

// Held (a named mutex of the session) while an uninstall asks its question
// and shows its boxes, from the menu or the command line, so that a second
// uninstall is refused meanwhile.
class UninstallInProgress {
public:
    UninstallInProgress();
    // False when another uninstall holds it already.
    bool acquired() const { return acquired_; }

private:
    UniqueKernelHandle mutex_;
    bool acquired_ = false;
};

// The uninstall confirmation (No is the default button); true only for Yes.
bool ConfirmUninstall(HWND owner);

// Removes the settings key with everything under it.
void DeleteSettings();

// Removes the autostart entries (the current name only when it does not start
// another copy that exists; the earlier names always), the settings (unless
// another copy keeps running or starting with Windows) and the diagnostics
// report, tells the user (boxes owned by `owner`), and starts the detached
// clean-up of the executable and its folder; the caller ends the process
// right after, which frees the executable. `instance` is what became of the
// running instance (CloseRunningInstance); from the menu, that instance is
// this process. A package manager's install keeps its files and the box
// names the manager's removal command. False when the file is left to the
// user: what makes the clean-up fail is checked before it is promised (the
// interpreter and the path, the right to delete the file, this copy's
// instance having ended), and a clean-up that does not start is told too;
// the user was told to delete the file by hand and its folder was opened
// with it selected.
bool Uninstall(HWND owner, InstanceStop instance = InstanceStop::NoneRunning);

// Whether `folder` is one of the system's known folders, compared by identity.
KnownFolderCheck CheckKnownFolder(const std::wstring& folder);

// The program folder's attributes and known-folder check.
ProgramFolderFacts InspectProgramFolder(const std::wstring& folder);
