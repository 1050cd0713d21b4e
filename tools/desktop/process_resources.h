#pragma once
#include <windows.h>

#include <cstddef>

// What a process holds, read from another process (or itself) the way Wine
// allows: GetProcessHandleCount answers 0 there, so handles are counted by
// duplicating every possible handle value; GetGuiResources is not
// implemented, so GDI/USER counts are marked unknown.
namespace desktop {

struct Resources {
    SIZE_T privateBytes = 0;  // private committed bytes (PagefileUsage)
    SIZE_T workingSet = 0;
    DWORD handles = 0;
    DWORD gdiObjects = 0;
    DWORD userObjects = 0;
    bool guiCountsKnown = false;
};

// The process handle needs PROCESS_QUERY_INFORMATION, PROCESS_VM_READ and
// PROCESS_DUP_HANDLE.
Resources ReadResources(HANDLE process);

}  // namespace desktop
