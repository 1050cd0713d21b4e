#include "app/app.h"

#include <algorithm>

#include "app/error_box.h"
#include "app/zorder_event_filter.h"
#include "settings/autostart.h"
#include "settings/running_instance_win.h"

App* g_app = nullptr;

namespace {
constexpr uint64_t kThemePollMs = 1000;
constexpr WPARAM kReaderCannotConnect = 1;

HWINEVENTHOOK InstallHook(DWORD first, DWORD last, WINEVENTPROC callback) {
    return SetWinEventHook(first, last, nullptr, callback, 0, 0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
}

void RemoveHook(HWINEVENTHOOK& hook) {
    if (hook) UnhookWinEvent(hook);
    hook = nullptr;
}
}  // namespace

App::App() = default;

App::~App() {
    if (g_app == this) g_app = nullptr;
}

int App::Run(HINSTANCE moduleInstance) {
    if (const int failure = Start(moduleInstance)) return failure;
    const int exitCode = RunMessageLoop();
    TearDown();
    return exitCode;
}

int App::Start(HINSTANCE moduleInstance) {
    instance = moduleInstance;
    g_app = this;
    MigrateLegacyAutostart();
    if (!renderer.CreateFactories()) {
        ShowErrorBox(ErrorGraphicsInit);
        return 1;
    }
    // Before the window another process looks for: whoever finds the window finds the marker too.
    instanceMarker = CreateInstanceMarker(GetExePath());
    if (!RegisterClasses() || !CreateWindows()) return 1;
    if (!reader.start(messageWindow, WM_READER_NOTIFY)) {
        ShowErrorBox(ErrorReaderStart);
        return 1;
    }
    foregroundHook = InstallHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, OnForegroundEvent);
    captureHook = InstallHook(EVENT_SYSTEM_CAPTURESTART, EVENT_SYSTEM_CAPTUREEND, OnZOrderEvent);
    reorderHook = InstallHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_REORDER, OnZOrderEvent);
    Refresh();
    SetTimer(messageWindow, TIMER_REFRESH, REFRESH_PERIOD_MS, nullptr);
    return 0;
}

bool App::RegisterClasses() {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &App::WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kMainWindowClass;
    mainClassRegistered = RegisterClassExW(&windowClass) != 0;
    if (!mainClassRegistered) return false;
    overlayClassRegistered = RegisterOverlayClass(instance);
    return overlayClassRegistered;
}

void App::UnregisterClasses() {
    if (overlayClassRegistered) UnregisterClassW(kOverlayWindowClass, instance);
    if (mainClassRegistered) UnregisterClassW(kMainWindowClass, instance);
    overlayClassRegistered = false;
    mainClassRegistered = false;
}

bool App::CreateWindows() {
    messageWindow = CreateWindowExW(0, kMainWindowClass, kAppTitle, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                                    nullptr);
    if (!messageWindow) return false;
    popupWindow = CreateWindowExW(WS_EX_TOOLWINDOW, kMainWindowClass, kAppTitle, WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, instance, nullptr);
    if (!popupWindow) return false;
    // Another process finds this window to post the quit request; an
    // elevated instance would drop it from a normal one otherwise.
    AcceptQuitRequestFromLowerIntegrity(popupWindow);
    return true;
}

int App::RunMessageLoop() {
    MSG message = {};
    BOOL result;
    while ((result = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // A retrieval error is a failure, not an ordinary quit.
    return result < 0 ? 1 : static_cast<int>(message.wParam);
}

void App::TearDown() {
    if (messageWindow) {
        KillTimer(messageWindow, TIMER_REFRESH);
        KillTimer(messageWindow, TIMER_ZORDER);
    }
    RemoveHook(foregroundHook);
    RemoveHook(captureHook);
    RemoveHook(reorderHook);
    if (!endsWithoutReader) reader.stop();
    // Each overlay destroys its window, after leaving the vector: the
    // destruction sends messages.
    std::vector<std::unique_ptr<Overlay>> doomed = std::move(overlays);
    overlays.clear();
    doomed.clear();
    if (popupWindow) DestroyWindow(popupWindow);
    popupWindow = nullptr;
    if (messageWindow) DestroyWindow(messageWindow);
    messageWindow = nullptr;
    UnregisterClasses();
}

void App::Refresh() {
    if (refreshing || menuActive) return;
    refreshing = true;
    const uint64_t now = sources->TickCount();
    if (now - lastThemePollTick >= kThemePollMs) {
        DWORD lightTheme = 1;
        // A failed read may still have written the data of a value of another
        // type; anything unreadable counts as light.
        if (!sources->ReadLightTheme(lightTheme)) lightTheme = 1;
        lastThemePollTick = now;
        darkTaskbar = lightTheme == 0;
    }
    SyncOverlays();
    foreground.BeginRefresh(sources->ForegroundWindow());
    const HKL fallback = currentLayout ? currentLayout : GetKeyboardLayout(0);
    HKL layout = fallback;
    DWORD processId = 0;
    const DWORD threadId = foreground.InputThread(processId);
    // Our own overlays and menu owner take the foreground now and then; the
    // user's layout is the one last seen elsewhere.
    if (threadId != 0 && processId != GetCurrentProcessId()) {
        if (const HKL read = sources->LayoutOfThread(threadId)) layout = read;
    }
    if (layout != currentLayout) {
        currentLayout = layout;
        // The primary indicator shows the new layout a moment later.
        sources->WakeReader(reader);
    }
    // The reader made one copy of each new snapshot; it is swapped in here,
    // and an idle refresh keeps the one it has.
    if (sources->TakeSnapshot(reader, snapshot)) {
        indicatorView = IndicatorViewOf(snapshot.indicator);
        ++snapshotsTaken;
    }
    const RefreshInputs inputs{indicatorView, snapshotsTaken, currentLayout, darkTaskbar, foreground, *sources};
    for (const auto& overlay : overlays) {
        overlay->Update(inputs, FindTaskbarEntry(snapshot.taskbars, overlay->taskbar));
    }
    refreshing = false;
}

void App::OnReaderNotice() {
    if (refreshing || menuActive) return;
    // A timer refresh may have taken the new snapshot before the notice came.
    if (!reader.hasNewSnapshot()) return;
    Refresh();
}

void App::SyncOverlays() {
    // Kept between refreshes, so that a walk like the last one allocates nothing.
    std::vector<HWND>& taskbars = taskbarWalk;
    taskbars.clear();
    const auto collected = [&](HWND window) {
        return std::find(taskbars.begin(), taskbars.end(), window) != taskbars.end();
    };
    for (HWND found = nullptr; (found = sources->NextSecondaryTaskbar(found));) taskbars.push_back(found);
    if (taskbars.size() < overlays.size()) {
        // A taskbar went, or the walk lost its place because the window it
        // had just found was destroyed: walk once more and keep what either
        // walk found, so that only the vanished taskbar's overlay goes.
        for (HWND found = nullptr; (found = sources->NextSecondaryTaskbar(found));)
            if (!collected(found)) taskbars.push_back(found);
    }
    const bool someGone = std::any_of(overlays.begin(), overlays.end(),
                                      [&](const std::unique_ptr<Overlay>& overlay) { return !collected(overlay->taskbar); });
    if (someGone) {
        // Doomed overlays leave the vector before they are destroyed: the
        // destruction sends messages.
        std::vector<std::unique_ptr<Overlay>> kept;
        std::vector<std::unique_ptr<Overlay>> doomed;
        for (auto& overlay : overlays) (collected(overlay->taskbar) ? kept : doomed).push_back(std::move(overlay));
        overlays = std::move(kept);
        doomed.clear();
    }
    for (HWND window : taskbars) {
        const bool known = std::any_of(overlays.begin(), overlays.end(),
                                       [&](const std::unique_ptr<Overlay>& overlay) { return overlay->taskbar == window; });
        if (known) continue;
        auto overlay = std::make_unique<Overlay>(this, &renderer, instance, window);
        // Creation failing is retried on the next refresh.
        if (overlay->hwnd) overlays.push_back(std::move(overlay));
    }
}

void App::KeepOverlaysOnTop() {
    if (refreshing || menuActive) return;
    for (const auto& overlay : overlays) overlay->KeepAboveTaskbar();
}

void App::StartZOrderBurst() {
    KeepOverlaysOnTop();
    zorderTicksLeft = ZORDER_BURST_TICKS;
    SetTimer(messageWindow, TIMER_ZORDER, ZORDER_PERIOD_MS, nullptr);
}

void App::OnReaderFatalError() {
    // Nothing may move or redraw while the box is up; the flag stays set until the quit.
    refreshing = true;
    ShowErrorBox(ErrorAutomationConnect);
    PostQuitMessage(1);
}

LRESULT CALLBACK App::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_REMOTE_QUIT) {
        PostQuitMessage(0);
        return 0;
    }
    App* app = g_app;
    if (!app) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_READER_NOTIFY && wParam == kReaderCannotConnect) {
        app->OnReaderFatalError();
        return 0;
    }
    if (message == WM_TIMER && wParam == TIMER_REFRESH) {
        app->Refresh();
        return 0;
    }
    if (message == WM_READER_NOTIFY) {
        app->OnReaderNotice();
        return 0;
    }
    if (message == WM_TIMER && wParam == TIMER_ZORDER) {
        app->KeepOverlaysOnTop();
        if (--app->zorderTicksLeft <= 0) KillTimer(window, TIMER_ZORDER);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void CALLBACK OnForegroundEvent(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
    if (g_app) g_app->Refresh();
}

void CALLBACK OnZOrderEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG objectId, LONG childId, DWORD, DWORD) {
    if (!g_app) return;
    EventWindow kind = EventWindow::NoneOrDesktop;
    if (window && window != GetDesktopWindow())
        kind = GetAncestor(window, GA_ROOT) == window ? EventWindow::RootWindow : EventWindow::ChildWindow;
    if (!ShouldStartZOrderBurst(event, objectId, childId, kind)) return;
    g_app->StartZOrderBurst();
}
