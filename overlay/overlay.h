#pragma once
// The overlay: one small transparent, topmost, never-activating window over
// each secondary taskbar, with its mouse handling, its z-order keeping and
// the update that places it and decides what it shows (the decisions
// themselves are plain functions in overlay_update.h and overlay_rules.h).
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/app_identity.h"
#include "overlay/foreground_view.h"
#include "overlay/monitor_lookup.h"
#include "overlay/overlay_owner.h"
#include "overlay/overlay_update.h"
#include "overlay/snapshot_views_win.h"
#include "reader/taskbar_snapshot.h"
#include "render/paint_types.h"

class Renderer;

// Registers the overlay window class once per process; false on failure.
bool RegisterOverlayClass(HINSTANCE instance);

// What one refresh hands every overlay: the primary indicator of the
// refresh's snapshot, the foreground layout and theme, the foreground window
// as read once for the whole refresh, and the monitor look-ups.
struct RefreshInputs {
    const IndicatorView& indicator;
    // Counts the snapshots the refresh has taken: the same number, the same
    // indicator and the same taskbar entries.
    uint64_t snapshotNumber;
    HKL layout;
    bool darkTaskbar;
    ForegroundView& foreground;
    MonitorLookup& monitors;
};

// One small transparent, topmost, never-activating window over one secondary
// taskbar, just before its tray area, showing the layout indicator's text.
// UI thread only.
class Overlay {
public:
    // Creates the window, hidden; `hwnd` stays null when that fails. The
    // owner and the renderer outlive the overlay.
    Overlay(OverlayOwner* owner, Renderer* renderer, HINSTANCE instance, HWND taskbarWindow);
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // Places and draws the overlay from the refresh's inputs; `entry` is
    // this taskbar's entry in the snapshot, or null.
    void Update(const RefreshInputs& inputs, const SecondaryTaskbarInfo* entry);
    // Presents the stored content again with the live mouse state. A failed
    // presentation is made again by the next update.
    void Redraw();
    void SetShown(bool show);
    // Puts the overlay back directly above its taskbar when the taskbar has
    // come above it; at most 20 times a second, then a 2000 ms pause.
    void KeepAboveTaskbar();
    // The taskbar's rectangle is essentially on `monitor`, its nearest (an
    // auto-hidden taskbar is not).
    bool IsTaskbarOnScreen(const RECT& taskbarRect, const MonitorFacts& monitor) const;
    // A full-screen application is in front on the taskbar's monitor.
    bool IsFullScreenAppActive(ForegroundView& foreground, const MonitorFacts& taskbarMonitor,
                               MonitorLookup& monitors) const;

    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    OverlayOwner* owner;
    Renderer* renderer;
    HWND taskbar;
    HWND hwnd = nullptr;
    RECT rect{};
    std::vector<TextRun> runs;
    PaintStyle style;
    bool drawn = false;
    // The last presentation failed: what is stored is not what the window shows.
    bool stale = false;
    bool shown = false;
    bool hot = false;
    bool pressed = false;
    uint64_t zorderWindowStart = 0;
    int32_t zorderFixCount = 0;
    uint64_t zorderSuppressUntil = 0;
    std::wstring measuredLabel;
    float measuredWidth = 0.0f;
    // Updates that computed the content and the place; an update whose inputs
    // are those of the last presented one computes nothing.
    uint32_t contentComputations = 0;

private:
    // The inputs of the last update that computed and presented its content;
    // `settled` is false when that update must be made again in full (it hid
    // for want of room, or its label could not be measured).
    ContentInputs lastInputs;
    bool settled = false;

    void Hide();
    bool IsAboveTaskbar() const;
    // The taskbar's nearest monitor, looked up again only when the taskbar's
    // rectangle or DPI changed or the display settings changed; null when it
    // cannot be read.
    const MonitorFacts* TaskbarMonitor(const RECT& taskbarRect, UINT dpi, MonitorLookup& monitors);

    struct MonitorCache {
        bool valid = false;
        RECT taskbarRect{};
        UINT dpi = 0;
        MonitorFacts facts;
    };
    MonitorCache monitorCache;
};
