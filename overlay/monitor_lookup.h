#pragma once
#include <windows.h>

// The monitor of a window: handle, full rectangle and work area.
struct MonitorFacts {
    HMONITOR handle = nullptr;
    RECT monitor{};
    RECT workArea{};
};

// Finds the monitor nearest to a window. Such look-ups are dear in some
// window systems (several round trips to the window server each), so the
// overlays keep what they found and go through this one seam, which a test
// can stand in for to count them. UI thread only.
class MonitorLookup {
public:
    // False when the monitor's information cannot be read.
    virtual bool NearestMonitor(HWND window, MonitorFacts& facts);
    // Only the handle of the monitor nearest to the window.
    virtual HMONITOR NearestMonitorHandle(HWND window);

protected:
    ~MonitorLookup() = default;
};

// The lookup that asks the system.
MonitorLookup& SystemMonitorLookup();
