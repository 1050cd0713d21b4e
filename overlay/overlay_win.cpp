/*
 * Creates and drives a small topmost popup that sits over the taskbar. The static window procedure
 * finds the Overlay object through the window's user data and hands messages to it; mouse input
 * there becomes hover, press and click state for the owner. The overlay is kept above the taskbar
 * in the z-order, gated by AllowZOrderCorrection. The taskbar's monitor facts are cached until the
 * rectangle, the DPI, the display or the work area changes. A separate check decides whether a
 * full-screen foreground window covers the taskbar's monitor. RegisterOverlayClass must succeed
 * before an Overlay is built, since creation names that class.
 */
#include "overlay/overlay.h"

#include "base/app_identity.h"
#include "base/same_rect.h"
#include "overlay/overlay_rules.h"

namespace {
// The tool-window style keeps the popup out of the taskbar and Alt+Tab, and no-activate means
// showing or clicking it never takes the focus from the user's window.
constexpr DWORD kOverlayExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE;
// Only the z-order position changes: the position, size and activation stay as they are, and owner
// windows are not moved along with it.
constexpr UINT kZOrderOnlyFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
// Far more windows than stand above a topmost overlay; windows reordered
// during the walk cannot make it go on for ever.
constexpr int kMaxZOrderSteps = 512;

// The fields are in RECT's order, so a Win32 rectangle passes unchanged into the rules that know
// no Windows types.
ElementRect ToElementRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
}  // namespace

// Returns false when registration fails, which includes the class already being registered in this
// process.
bool RegisterOverlayClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &Overlay::StaticWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kOverlayWindowClass;
    return RegisterClassExW(&windowClass) != 0;
}

// The style lacks WS_VISIBLE, so the 1x1 window stays hidden until SetShown shows it.
Overlay::Overlay(OverlayOwner* overlayOwner, Renderer* overlayRenderer, HINSTANCE instance, HWND taskbarWindow)
    : owner(overlayOwner), renderer(overlayRenderer), taskbar(taskbarWindow) {
    // The window procedure sets `hwnd` at WM_NCCREATE.
    CreateWindowExW(kOverlayExStyle, kOverlayWindowClass, kAppTitle, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                    instance, this);
}

// DestroyWindow delivers WM_NCDESTROY, which clears the user data and `hwnd`, so no later message
// reaches this object.
Overlay::~Overlay() {
    if (hwnd) DestroyWindow(hwnd);
}

LRESULT CALLBACK Overlay::StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // lpCreateParams is the `this` that the constructor passed to CreateWindowExW.
        auto* overlay = static_cast<Overlay*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(overlay));
        overlay->hwnd = window;
        return overlay->HandleMessage(message, wParam, lParam);
    }
    auto* overlay = reinterpret_cast<Overlay*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object yet and get
    // the default handling.
    if (!overlay) return DefWindowProcW(window, message, wParam, lParam);
    // Unlinking both sides here means a later destructor call finds `hwnd` null and does not
    // destroy a dead handle.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        overlay->hwnd = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return overlay->HandleMessage(message, wParam, lParam);
}

LRESULT Overlay::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEACTIVATE:
        // A click must leave the user's window in the foreground: its layout
        // is the one the click switches.
        return MA_NOACTIVATE;
    // The first move after the cursor enters sets `hot` and arms one WM_MOUSELEAVE; that request
    // ends once the leave arrives, so it is armed again only on the next entry.
    case WM_MOUSEMOVE:
        if (!hot) {
            hot = true;
            TRACKMOUSEEVENT track = {};
            track.cbSize = sizeof(track);
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = hwnd;
            TrackMouseEvent(&track);
            Redraw();
        }
        return 0;
    // The capture keeps the button-up coming to this window even when the cursor leaves it, so a
    // press always ends.
    case WM_LBUTTONDOWN: {
        const bool wasPressed = pressed;
        pressed = true;
        SetCapture(hwnd);
        if (!wasPressed) Redraw();
        return 0;
    }
    case WM_LBUTTONUP:
        if (pressed) {
            // Cleared before the release, so the capture change it causes is not a lost press.
            pressed = false;
            ReleaseCapture();
            // A click counts only when it is released inside `rect`, in screen coordinates, and
            // the right and bottom edges are excluded: with rect {100,0,140,40}, a release at x
            // 140 is not a click.
            POINT cursor = {};
            if (GetCursorPos(&cursor) && cursor.x >= rect.left && cursor.x < rect.right && cursor.y >= rect.top &&
                cursor.y < rect.bottom)
                owner->OnOverlayLeftClick();
            Redraw();
        }
        return 0;
    // The down carries no state: a right click acts on the button-up alone.
    case WM_RBUTTONDOWN:
        return 0;
    case WM_RBUTTONUP:
        owner->OnOverlayRightClick();
        return 0;
    // Losing the capture while pressed cancels the press without a click.
    case WM_CAPTURECHANGED:
        if (pressed) {
            pressed = false;
            Redraw();
        }
        return 0;
    case WM_MOUSELEAVE:
        if (hot) {
            hot = false;
            Redraw();
        }
        return 0;
    // Monitor geometry or DPI changed, so the next TaskbarMonitor call looks the monitor up again.
    case WM_DISPLAYCHANGE:
    case WM_DPICHANGED:
        monitorCache.valid = false;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SETTINGCHANGE:
        // Among setting changes, only a work-area change touches the cached monitor facts.
        if (wParam == SPI_SETWORKAREA) monitorCache.valid = false;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// The `shown` flag makes repeated calls with the same value do nothing.
void Overlay::SetShown(bool show) {
    if (show == shown) return;
    ShowWindow(hwnd, show ? SW_SHOWNOACTIVATE : SW_HIDE);
    shown = show;
}

void Overlay::Hide() {
    if (shown) SetShown(false);
}

// Walks from the overlay toward the top of the z-order; meeting the taskbar there means the
// taskbar covers it. Reaching the top, or giving up after kMaxZOrderSteps, counts as above.
bool Overlay::IsAboveTaskbar() const {
    HWND above = GetWindow(hwnd, GW_HWNDPREV);
    for (int step = 0; above && step < kMaxZOrderSteps; ++step, above = GetWindow(above, GW_HWNDPREV))
        if (above == taskbar) return false;
    return true;
}

void Overlay::KeepAboveTaskbar() {
    if (!hwnd || !shown || IsAboveTaskbar()) return;
    if (!AllowZOrderCorrection(owner->TickCount(), zorderWindowStart, zorderFixCount, zorderSuppressUntil)) return;
    // Inserting behind the window that is just above the taskbar puts the overlay directly over
    // the taskbar; when nothing stands above the taskbar, HWND_TOPMOST puts it at the top.
    const HWND aboveTaskbar = GetWindow(taskbar, GW_HWNDPREV);
    SetWindowPos(hwnd, aboveTaskbar ? aboveTaskbar : HWND_TOPMOST, 0, 0, 0, 0, kZOrderOnlyFlags);
}

// The cache is keyed on the taskbar rectangle and DPI: the same rectangle and DPI after a good
// lookup return the cached facts with no lookup. A failed lookup leaves the cache invalid, so the
// next call tries again. The pointer refers into the cache and changes with the next miss.
const MonitorFacts* Overlay::TaskbarMonitor(const RECT& taskbarRect, UINT dpi, MonitorLookup& monitors) {
    if (monitorCache.valid && monitorCache.dpi == dpi && SameRect(monitorCache.taskbarRect, taskbarRect))
        return &monitorCache.facts;
    monitorCache.valid = monitors.NearestMonitor(taskbar, monitorCache.facts);
    monitorCache.taskbarRect = taskbarRect;
    monitorCache.dpi = dpi;
    return monitorCache.valid ? &monitorCache.facts : nullptr;
}

bool Overlay::IsTaskbarOnScreen(const RECT& taskbarRect, const MonitorFacts& monitor) const {
    // Compares with the monitor's full rectangle, not its work area.
    return IsMostlyOnMonitor(ToElementRect(taskbarRect), ToElementRect(monitor.monitor));
}

// The facts are gathered in stages, and each stage can return before the next one is read.
bool Overlay::IsFullScreenAppActive(ForegroundView& foreground, const MonitorFacts& taskbarMonitor,
                                    MonitorLookup& monitors) const {
    ForegroundFacts facts;
    facts.exists = foreground.window() != nullptr;
    facts.isOverlay = foreground.window() == hwnd;
    facts.isDesktop = foreground.IsDesktop();
    // No foreground window, the overlay itself or the desktop never counts as full-screen.
    if (!facts.exists || facts.isOverlay || facts.isDesktop) return false;
    RECT foregroundRect;
    facts.rectRead = foreground.Rect(foregroundRect);
    // An unreadable rectangle counts as not full-screen.
    if (!facts.rectRead) return false;
    facts.rect = ToElementRect(foregroundRect);
    facts.monitor = ToElementRect(taskbarMonitor.monitor);
    // Only a window covering the whole monitor can be a full-screen one: the
    // rest is read only for such a window.
    if (!CoversMonitor(facts.rect, facts.monitor)) return false;
    facts.className = foreground.ClassName();
    facts.style = foreground.Style();
    facts.maximized = (facts.style & WS_MAXIMIZE) != 0;
    // Matched by monitor handle, so a window of the same size on another monitor does not count.
    facts.sameMonitor = foreground.Monitor(monitors) == taskbarMonitor.handle;
    return IsFullScreen(facts);
}
