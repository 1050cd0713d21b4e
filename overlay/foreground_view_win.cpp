/*
 * Caches facts about the foreground window so that one refresh reads each of them at most once.
 * BeginRefresh must come first on every refresh. It always drops the rectangle, style and monitor
 * reads, and drops the class name and input thread only when the handle changed. InputThread uses
 * ClassName to spot a Store app frame and then reads the thread and process of the frame's core
 * window instead.
 */
#include "overlay/foreground_view.h"

#include "layout/keyboard_layout.h"
#include "overlay/monitor_lookup.h"

namespace {
constexpr int kClassNameUnits = 64;
}  // namespace

void ForegroundView::BeginRefresh(HWND foreground) {
    if (foreground != window_) {
        window_ = foreground;
        classRead_ = false;
        className_.clear();
        inputRead_ = false;
        inputThread_ = 0;
        inputProcess_ = 0;
    }
    // Cleared even when the handle is unchanged, because the window may have moved or changed
    // style since the last refresh.
    rectAsked_ = false;
    rectRead_ = false;
    styleRead_ = false;
    monitorRead_ = false;
}

bool ForegroundView::IsDesktop() const { return window_ && window_ == GetDesktopWindow(); }

bool ForegroundView::Rect(RECT& rect) {
    if (!rectAsked_) {
        rectAsked_ = true;
        rectRead_ = window_ && GetWindowRect(window_, &rect_);
    }
    rect = rect_;
    return rectRead_;
}

const std::wstring& ForegroundView::ClassName() {
    if (!classRead_ && window_) {
        wchar_t name[kClassNameUnits] = {};
        // A name that cannot be read is read again on the next refresh.
        if (GetClassNameW(window_, name, kClassNameUnits) > 0) {
            className_ = name;
            classRead_ = true;
        }
    }
    return className_;
}

uint32_t ForegroundView::Style() {
    if (!styleRead_) {
        styleRead_ = true;
        style_ = window_ ? static_cast<uint32_t>(GetWindowLongW(window_, GWL_STYLE)) : 0;
    }
    return style_;
}

HMONITOR ForegroundView::Monitor(MonitorLookup& monitors) {
    if (!monitorRead_) {
        monitorRead_ = true;
        monitor_ = window_ ? monitors.NearestMonitorHandle(window_) : nullptr;
    }
    return monitor_;
}

DWORD ForegroundView::InputThread(DWORD& processId) {
    if (!inputRead_ && window_) {
        HWND target = window_;
        bool settled = true;
        // A frame without its core window yet is looked at again on the next
        // refresh.
        if (IsStoreAppFrameClass(ClassName().c_str())) {
            const HWND core = FindStoreCoreWindow(window_);
            if (core) {
                target = core;
            } else {
                settled = false;
            }
        }
        DWORD process = 0;
        const DWORD thread = GetWindowThreadProcessId(target, &process);
        inputThread_ = thread;
        inputProcess_ = process;
        // A zero thread or a missing core window leaves inputRead_ false, so the next call reads
        // again; the values just read are still returned.
        inputRead_ = settled && thread != 0;
    }
    processId = inputProcess_;
    return inputThread_;
}
