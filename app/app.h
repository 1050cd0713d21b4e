#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/refresh_sources.h"
#include "base/app_identity.h"
#include "overlay/foreground_view.h"
#include "overlay/overlay.h"
#include "reader/taskbar_reader.h"
#include "render/renderer.h"

constexpr UINT WM_READER_NOTIFY = WM_APP + 1;
constexpr UINT_PTR TIMER_REFRESH = 1;
constexpr UINT_PTR TIMER_ZORDER = 2;
constexpr UINT REFRESH_PERIOD_MS = 100;
constexpr UINT ZORDER_PERIOD_MS = 30;
constexpr int32_t ZORDER_BURST_TICKS = 4;

// The application object of a normal run: owns the renderer, the reader
// thread, the overlays, two hidden windows, three WinEvent hooks and two timers.
class App final : public OverlayOwner {
public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    int Run(HINSTANCE instance);

    // Start-up steps up to the message loop (0 on success, else the exit code),
    // and the teardown after it; Run is Start, the loop, TearDown. Teardown
    // also unregisters the window classes, so another App can start in the
    // same process.
    int Start(HINSTANCE moduleInstance);
    bool RegisterClasses();
    bool CreateWindows();
    void TearDown();

    void Refresh();
    // The reader published a new snapshot: refresh, unless a refresh has
    // already taken it.
    void OnReaderNotice();
    void SyncOverlays();
    void KeepOverlaysOnTop();
    void StartZOrderBurst();
    void OnOverlayLeftClick() override;
    void OnOverlayRightClick() override { ShowContextMenu(); }
    uint64_t TickCount() override { return sources->TickCount(); }
    void ShowContextMenu();
    // What the menu's choice does (0: the menu was dismissed), given the
    // window that was in the foreground before the menu opened.
    void CarryOutMenuCommand(UINT command, HWND previousForeground);

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Fields in declared order; destroyed in reverse.
    Renderer renderer;
    HINSTANCE instance = nullptr;
    HWND messageWindow = nullptr;
    HWND popupWindow = nullptr;
    HWINEVENTHOOK foregroundHook = nullptr;
    HWINEVENTHOOK captureHook = nullptr;
    HWINEVENTHOOK reorderHook = nullptr;
    int32_t zorderTicksLeft = 0;
    TaskbarReader reader;
    HKL currentLayout = nullptr;
    HKL lastSwitchedLayout = nullptr;
    uint64_t lastSwitchTick = 0;
    bool darkTaskbar = false;
    uint64_t lastThemePollTick = 0;
    bool refreshing = false;
    bool menuActive = false;
    // Set once the menu's uninstall has started the clean-up: the process
    // then ends without waiting for the reader, which may be stuck in a call
    // to a hung shell, so that the executable is freed within the clean-up's
    // passes. The teardown leaves the reader alone and the entry point ends
    // the process before the App's destruction would wait for it.
    bool endsWithoutReader = false;
    // Tells uninstalls in other sessions that this file runs (Start makes it;
    // the menu's uninstall lets it go before it looks for other instances).
    UniqueKernelHandle instanceMarker;
    std::vector<std::unique_ptr<Overlay>> overlays;
    // The system calls of the refresh cycle; a test may point it elsewhere
    // before Start.
    RefreshSources* sources = &SystemRefreshSources();

private:
    int RunMessageLoop();
    void OnReaderFatalError();
    void UnregisterClasses();

    bool mainClassRegistered = false;
    bool overlayClassRegistered = false;
    ForegroundView foreground;
    // The latest snapshot taken from the reader, and its primary indicator as
    // the overlays read it.
    TaskbarSnapshot snapshot;
    IndicatorView indicatorView;
    uint64_t snapshotsTaken = 0;
    // The secondary taskbars found by the last walk.
    std::vector<HWND> taskbarWalk;
};

extern App* g_app;

// Gives the foreground back to `previous` after the menu, unless the user has
// meanwhile activated a window of another program.
void RestoreForeground(HWND previous);

void CALLBACK OnForegroundEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG objectId,
                                LONG childId, DWORD eventThread, DWORD eventTime);
void CALLBACK OnZOrderEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG objectId,
                            LONG childId, DWORD eventThread, DWORD eventTime);
