#pragma once
#include <windows.h>

#include <cstdint>

#include "overlay/monitor_lookup.h"

class TaskbarReader;
struct TaskbarSnapshot;

// What the refresh cycle asks of the system and of the reader, behind one
// seam so that a test can count the calls, stand in for the clock and for a
// foreground layout that Wine cannot change, and make a taskbar vanish in the
// middle of an enumeration. App uses SystemRefreshSources unless told
// otherwise. UI thread only.
class RefreshSources : public MonitorLookup {
public:
    virtual uint64_t TickCount();
    // "SystemUsesLightTheme"; false when it cannot be read as a DWORD.
    virtual bool ReadLightTheme(DWORD& value);
    virtual HWND ForegroundWindow();
    virtual HKL LayoutOfThread(DWORD threadId);
    // The next top-level secondary taskbar window after `after` (null: the
    // first), in z-order.
    virtual HWND NextSecondaryTaskbar(HWND after);
    virtual void WakeReader(TaskbarReader& reader);
    // The reader's new snapshot swapped into `into`; false when there is none.
    virtual bool TakeSnapshot(TaskbarReader& reader, TaskbarSnapshot& into);

protected:
    ~RefreshSources() = default;
};

RefreshSources& SystemRefreshSources();
