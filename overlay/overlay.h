#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "overlay/overlay_owner.h"
#include "reader/taskbar_snapshot.h"
#include "render/paint_types.h"

class Renderer;

constexpr wchar_t kOverlayWindowClass[] = L"Vornik.Kestrola.Overlay";

// Milliseconds since the system started: the clock of the z-order correction limit.
inline uint64_t SystemMilliseconds() { return GetTickCount64(); }

// Registers the overlay window class once per process; false on failure.
bool RegisterOverlayClass(HINSTANCE instance);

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

    // Places and draws the overlay from the refresh's snapshot copy; `entry`
    // is this taskbar's entry in it, or null.
    void Update(const TaskbarSnapshot& snapshot, const SecondaryTaskbarInfo* entry, HKL layout, bool darkTaskbar);
    // Presents the stored content again with the live mouse state.
    void Redraw();
    void SetShown(bool show);
    // Puts the overlay back directly above its taskbar when the taskbar has
    // come above it; at most 20 times a second, then a 2000 ms pause.
    void KeepAboveTaskbar();
    bool IsTaskbarOnScreen(const RECT& taskbarRect) const;
    bool IsFullScreenAppActive() const;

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
    bool shown = false;
    bool hot = false;
    bool pressed = false;
    uint64_t zorderWindowStart = 0;
    int32_t zorderFixCount = 0;
    uint64_t zorderSuppressUntil = 0;
    // The clock KeepAboveTaskbar reads; a test puts its own in.
    uint64_t (*zorderClock)() = &SystemMilliseconds;
    std::wstring measuredLabel;
    float measuredWidth = 0.0f;

private:
    void Hide();
    bool IsAboveTaskbar() const;
};
