/*
 * Answers monitor look-ups directly from the system through MonitorFromWindow and GetMonitorInfoW.
 * SystemMonitorLookup hands out one function-local static instance of a derived class, because the
 * base class's destructor is protected.
 */
#include "overlay/monitor_lookup.h"

namespace {
class SystemLookup final : public MonitorLookup {};
}  // namespace

bool MonitorLookup::NearestMonitor(HWND window, MonitorFacts& facts) {
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    const HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return false;
    facts.handle = monitor;
    facts.monitor = info.rcMonitor;
    facts.workArea = info.rcWork;
    return true;
}

HMONITOR MonitorLookup::NearestMonitorHandle(HWND window) { return MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST); }

MonitorLookup& SystemMonitorLookup() {
    static SystemLookup lookup;
    return lookup;
}
