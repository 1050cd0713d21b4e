/*
 * Runs the whole program inside the test process against the fake shell. SetUp checks the double's
 * registration, parks the cursor and writes 0 to the theme value. A test then calls StartShell
 * before StartApp and drives the message loop through PumpUntil. TearDown undoes the start only
 * when StartApp got that far.
 */
#include "support/app_in_process.h"

#include "support/menus.h"
#include "support/process.h"
#include "support/program_fixture.h"

void AppInProcess::SetUp() {
    ASSERT_TRUE(registration.ok());
    ASSERT_TRUE(testsupport::ParkCursorAwayFromOverlays());
    testsupport::SetUserDword(kThemeKey, kLightThemeValue, 0);
}

void AppInProcess::TearDown() {
    // started becomes true only after App::Start returned 0, so a failed start is not torn down.
    if (started) app.TearDown();
    // The observer belongs to the test and may end before the app does.
    app.renderer.SetPresentObserver(nullptr);
    g_app = nullptr;
    testsupport::SetUserDword(kThemeKey, kLightThemeValue, 0);  // the session's dark desktop
}

void AppInProcess::StartShell(const std::wstring& scenario) {
    ASSERT_TRUE(shell.Start(scenario)) << testing::PrintToString(shell.LastError());
}

void AppInProcess::StartApp(PresentObserver* observer) {
    app.renderer.SetPresentObserver(observer);
    ASSERT_EQ(app.Start(GetModuleHandleW(nullptr)), 0);
    started = true;
}

Overlay* AppInProcess::OverlayOf(HWND taskbar) {
    for (const auto& overlay : app.overlays)
        if (overlay->taskbar == taskbar) return overlay.get();
    return nullptr;
}

// True only when all three hold: this taskbar has an overlay, the overlay's own shown flag is set,
// and its window is visible.
bool AppInProcess::Shown(HWND taskbar) {
    Overlay* overlay = OverlayOf(taskbar);
    return overlay && overlay->shown && IsWindowVisible(overlay->hwnd);
}

bool AppInProcess::PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    return testsupport::PumpUntil(condition, timeoutMs);
}
