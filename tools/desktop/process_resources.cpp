/*
 * Fills a Resources record for another process. Memory comes from GetProcessMemoryInfo. The handle
 * count comes from GetProcessHandleCount or, when that fails or answers 0, from probing handle
 * values. GDI and USER counts are marked unknown only when both read 0 and an error is set.
 */
#include "tools/desktop/process_resources.h"

#include <psapi.h>

namespace desktop {
namespace {
constexpr ULONG_PTR kHandleProbeLimit = 0x4000;

DWORD CountHandles(HANDLE process) {
    DWORD count = 0;
    // Handle values are multiples of 4, so the probe tries 4 through 0x3FFC (4095 values); handles
    // above that range are never counted.
    for (ULONG_PTR value = 4; value < kHandleProbeLimit; value += 4) {
        HANDLE copy = nullptr;
        if (DuplicateHandle(process, reinterpret_cast<HANDLE>(value), GetCurrentProcess(), &copy, 0, FALSE,
                            DUPLICATE_SAME_ACCESS)) {
            CloseHandle(copy);
            ++count;
        }
    }
    return count;
}
}  // namespace

Resources ReadResources(HANDLE process) {
    Resources r;
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(process, &memory, sizeof memory)) {
        r.privateBytes = memory.PagefileUsage;
        r.workingSet = memory.WorkingSetSize;
    }
    if (!GetProcessHandleCount(process, &r.handles) || r.handles == 0) r.handles = CountHandles(process);
    // Wine answers 0 with ERROR_CALL_NOT_IMPLEMENTED; a real process always has some.
    SetLastError(0);
    r.gdiObjects = GetGuiResources(process, GR_GDIOBJECTS);
    r.userObjects = GetGuiResources(process, GR_USEROBJECTS);
    // SetLastError(0) just before the two reads keeps an older error from marking genuine zero
    // counts unknown.
    r.guiCountsKnown = !(r.gdiObjects == 0 && r.userObjects == 0 && GetLastError() != 0);
    return r;
}

}  // namespace desktop
