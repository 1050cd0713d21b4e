#pragma once
#include <windows.h>

// The running instance of the program (any copy: one runs per session) and
// what uninstall may do with it.

// Its hidden top-level window, or null when none runs.
HWND FindRunningInstanceWindow();

// Asks the instance that owns `window` to quit and waits for its process to
// end, at most `timeoutMs`. True when it ended (or was already gone).
bool AskInstanceToQuitAndWait(HWND window, DWORD timeoutMs);

// Asks the running instance, whichever copy it is, to quit and waits for it
// (5000 ms). True when none runs or it has ended.
bool QuitRunningInstance();

enum class InstanceCopy { ThisCopy, OtherCopy, Unknown };
// Whether the instance that owns `window` runs from this executable, by its
// image path compared by identity; Unknown when its image cannot be read.
InstanceCopy WhoseInstance(HWND window);

enum class InstanceStop {
    NoneRunning,   // no instance ran
    Ended,         // this copy's instance ended when asked
    StillRunning,  // this copy's instance did not end in time
    OtherCopyRuns, // another copy runs and was left alone
    Unknown,       // whose it is could not be told; it was left alone
};
// Ends the running instance when it runs from this executable (5000 ms wait).
InstanceStop CloseRunningInstance();
