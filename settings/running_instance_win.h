#pragma once
#include <windows.h>

#include <string>

#include "base/unique_handle.h"

// The running instance of the program (any copy: one runs per session) and
// what uninstall may do with it.

// Its hidden top-level window, or null when none runs.
HWND FindRunningInstanceWindow();

enum class QuitAnswer {
    Ended,     // it ended (or was gone already)
    Refused,   // it runs elevated and does not take the request from here
    NotEnded,  // it did not end in time
};
// Asks the instance that owns `window` to quit and waits for its process to
// end, at most `timeoutMs`; a refused request is told at once.
QuitAnswer AskInstanceToQuitAndWait(HWND window, DWORD timeoutMs);

// Asks the running instance, whichever copy it is, to quit and waits for it
// (5000 ms); Ended also when none runs.
QuitAnswer QuitRunningInstance();

// Lets the instance's window take the quit request from processes of lower
// integrity (a normal `--quit` or uninstall beside an elevated instance).
void AcceptQuitRequestFromLowerIntegrity(HWND window);

enum class InstanceCopy { ThisCopy, OtherCopy, Unknown };
// Whether the instance that owns `window` runs from `exePath` (this
// executable), by its image compared by file identity, whatever the two
// paths' spellings; Unknown when its image cannot be read.
InstanceCopy WhoseInstance(HWND window, const std::wstring& exePath);

enum class InstanceStop {
    NoneRunning,   // no instance ran
    Ended,         // this copy's instance ended when asked
    StillRunning,  // this copy's instance did not end in time
    Refused,       // this copy's instance runs elevated and refused the request
    OtherCopyRuns, // another copy runs and was left alone
    Unknown,       // whose it is could not be told; it was left alone
};
// Ends the running instance when it runs from this executable (5000 ms wait).
InstanceStop CloseRunningInstance();

// The marker an instance holds for its life, named by its executable's
// identity in the global namespace (null when it cannot be made).
UniqueKernelHandle CreateInstanceMarker(const std::wstring& exePath);

// Whether an instance of the program runs from `exePath` in any session,
// this process's own marker included: an instance of another user or of a
// remote session holds the file without a window this session can find.
bool InstanceOfFileRunsAnywhere(const std::wstring& exePath);
