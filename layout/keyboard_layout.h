#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

// The window whose keyboard layout the user sees and switches: the
// foreground window, or the core window inside a Store app's frame; null
// when there is no foreground window.
HWND FindLayoutTargetWindow();

// A Store app's frame belongs to the shell's frame host; the app's own input
// thread owns the core window inside it, which may come a moment after the
// frame. True for a frame's window class; the core window of a frame, null
// until it has one.
bool IsStoreAppFrameClass(const wchar_t* className);
HWND FindStoreCoreWindow(HWND frame);

// The layout of the target window's thread, or `fallback` when there is no
// target, it belongs to this process, or its layout cannot be read.
HKL GetForegroundLayout(HKL fallback);

// The installed layouts in the system's order, possibly empty.
std::vector<HKL> GetInstalledLayouts();

// Asks the target window to switch to the layout after `current`; returns the
// requested layout, or 0 when nothing was posted.
HKL SwitchToNextLayout(HKL current);
HKL SwitchToNextLayout(HKL current, const std::vector<HKL>& installed);

// One left click on an overlay, with the tick and the layout list passed in:
// continues from `lastSwitchedLayout` when the previous request is recent,
// otherwise from the foreground layout (`fallback` when unreadable). A posted
// request updates both chain fields; returns the requested layout or 0.
HKL SwitchLayoutForClick(HKL& lastSwitchedLayout, uint64_t& lastSwitchTick, HKL fallback, uint64_t now,
                         const std::vector<HKL>& installed);
