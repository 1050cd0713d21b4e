/*
 * Plain decision rules for overlays: whether a taskbar stands mostly on its monitor, whether the
 * foreground window is a full-screen app, the first reason to hide, and a rate limit on z-order
 * corrections. The full-screen test rules out the overlay itself, the desktop, shell surfaces and
 * captioned maximized windows before it compares rectangles.
 */
#include "overlay/overlay_rules.h"

#include <algorithm>

namespace {
constexpr uint32_t kWsCaption = 0x00C00000;  // border and dialog frame
constexpr uint64_t kZOrderWindowMs = 1000;
constexpr int32_t kZOrderFixesPerWindow = 20;
constexpr uint64_t kZOrderPauseMs = 2000;

bool IsShellSurface(const std::wstring& className) {
    return className == L"Progman" || className == L"WorkerW" || className == L"Shell_TrayWnd" ||
           className == L"Shell_SecondaryTrayWnd";
}
}  // namespace

bool IsMostlyOnMonitor(const ElementRect& taskbar, const ElementRect& monitor) {
    const ElementRect inside = {std::max(taskbar.left, monitor.left), std::max(taskbar.top, monitor.top),
                                std::min(taskbar.right, monitor.right), std::min(taskbar.bottom, monitor.bottom)};
    if (!hasArea(inside)) return false;
    const int64_t width = static_cast<int64_t>(taskbar.right) - taskbar.left;
    const int64_t height = static_cast<int64_t>(taskbar.bottom) - taskbar.top;
    if (width <= 0 || height <= 0) return false;
    const int64_t insideWidth = static_cast<int64_t>(inside.right) - inside.left;
    const int64_t insideHeight = static_cast<int64_t>(inside.bottom) - inside.top;
    // Integer form of the 90 % test: a taskbar 1000 pixels wide needs at least 900 inside (9000 >=
    // 9000). The int64 values keep the products from overflowing.
    return 10 * insideWidth >= 9 * width && 10 * insideHeight >= 9 * height;
}

bool IsFullScreen(const ForegroundFacts& foreground) {
    if (!foreground.exists || foreground.isOverlay || foreground.isDesktop) return false;
    if (IsShellSurface(foreground.className)) return false;
    // A maximized window that keeps its caption counts as an ordinary window, not as full screen.
    if (foreground.maximized && (foreground.style & kWsCaption) == kWsCaption) return false;
    if (!foreground.sameMonitor || !foreground.rectRead) return false;
    return CoversMonitor(foreground.rect, foreground.monitor);
}

bool CoversMonitor(const ElementRect& r, const ElementRect& m) {
    return r.left <= m.left && r.top <= m.top && r.right >= m.right && r.bottom >= m.bottom;
}

HideReason FirstHideReason(const HideFacts& facts) {
    if (!facts.hasValidEntry) return HideReason::NoEntry;
    if (!facts.taskbarExists) return HideReason::TaskbarGone;
    if (!facts.rectRead) return HideReason::RectUnreadable;
    if (!facts.onScreen) return HideReason::TaskbarOffScreen;
    if (facts.fullScreenApp) return HideReason::FullScreenApp;
    return HideReason::None;
}

bool AllowZOrderCorrection(uint64_t now, uint64_t& windowStart, int32_t& fixCount, uint64_t& suppressUntil) {
    if (now < suppressUntil) return false;
    // When more than 1000 ms have passed, a new window opens with this correction as its first.
    // Because the subtraction is unsigned, a start in the future also opens one.
    if (now - windowStart > kZOrderWindowMs) {
        windowStart = now;
        fixCount = 1;
        return true;
    }
    // The 21st correction inside one window is refused and starts a 2000 ms pause. After the pause
    // more than 1000 ms have passed, so the next allowed call opens a fresh window.
    if (++fixCount > kZOrderFixesPerWindow) {
        suppressUntil = now + kZOrderPauseMs;
        return false;
    }
    return true;
}
