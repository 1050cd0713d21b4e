/*
 * Runs one reader pass into a fresh snapshot: the primary indicator, or the last good one marked
 * stale when the scan fails, then each secondary taskbar window in enumeration order, scanned
 * against its entry from the last completed pass.
 */
#include "reader/taskbar_scanner_win.h"

#include <algorithm>

namespace {
constexpr wchar_t kSecondaryTaskbarClass[] = L"Shell_SecondaryTrayWnd";
}  // namespace

bool TaskbarScanner::runPass(HANDLE stopEvent, TaskbarSnapshot& next) {
    next = TaskbarSnapshot{};
    if (scanPrimaryIndicator(next.indicator)) {
        next.indicator.found = true;
        next.indicator.fresh = true;
        lastGoodIndicator = next.indicator;
    } else if (lastGoodIndicator.found) {
        next.indicator = lastGoodIndicator;
        next.indicator.fresh = false;
    }

    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, kSecondaryTaskbarClass, nullptr)) != nullptr) {
        if (WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0) return false;
        SecondaryTaskbarInfo entry = scanSecondaryTaskbar(window, FindTaskbarEntry(previousTaskbars, window));
        entry.hwnd = window;
        next.taskbars.push_back(entry);
    }
    // Replaced only when every window was scanned, so a stopped pass leaves the old list for the
    // next one.
    previousTaskbars = next.taskbars;
    return true;
}
