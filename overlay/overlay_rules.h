#pragma once
#include <cstdint>
#include <string>

#include "reader/element_rect.h"

// The rules that decide whether a taskbar can carry an overlay and how often
// an overlay may fix its place in the z-order, over plain values.

// A visible taskbar essentially on its monitor: at least 90 % of its width
// and of its height inside the monitor's full rectangle. An auto-hidden
// taskbar, standing almost entirely off its monitor, fails.
bool IsMostlyOnMonitor(const ElementRect& taskbar, const ElementRect& monitor);

// What is known about the foreground window when judging whether a
// full-screen application stands in front on a taskbar's monitor.
struct ForegroundFacts {
    bool exists = false;       // there is a foreground window
    bool isOverlay = false;    // it is the overlay's own window
    bool isDesktop = false;    // the desktop window itself, in front when nothing else is
    std::wstring className;
    bool maximized = false;
    uint32_t style = 0;
    bool sameMonitor = false;  // its nearest monitor is the taskbar's
    bool rectRead = false;
    ElementRect rect;
    ElementRect monitor;       // the taskbar's monitor
};
bool IsFullScreen(const ForegroundFacts& foreground);
// The rectangle covers the whole monitor rectangle; IsFullScreen is false
// for any window that does not.
bool CoversMonitor(const ElementRect& rect, const ElementRect& monitor);

// Why an overlay hides, in the order the reasons are tested.
enum class HideReason { None, NoEntry, TaskbarGone, RectUnreadable, TaskbarOffScreen, FullScreenApp };
struct HideFacts {
    bool hasValidEntry = false;
    bool taskbarExists = false;
    bool rectRead = false;
    bool onScreen = false;
    bool fullScreenApp = false;
};
HideReason FirstHideReason(const HideFacts& facts);

// At most 20 z-order corrections within one second; the 21st needed one in
// that second pauses corrections for 2000 ms. Returns whether a correction
// may be made at `now` (GetTickCount64 milliseconds), updating the counters.
bool AllowZOrderCorrection(uint64_t now, uint64_t& windowStart, int32_t& fixCount, uint64_t& suppressUntil);
