#pragma once
#include <windows.h>

// The uninstall confirmation (No is the default button); true only for Yes.
bool ConfirmUninstall(HWND owner);

// Asks a running instance to quit and waits for it (at most 5000 ms).
void CloseRunningInstance();
