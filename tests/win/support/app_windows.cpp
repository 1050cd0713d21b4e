/*
 * Builds an App's classes and windows without running it, and removes the registry values its
 * commands may write. ShowMenu pairs the menu's modal loop on this thread with a helper thread
 * that acts on the open menu.
 */
#include "support/app_windows.h"

#include <thread>

#include "settings/autostart.h"
#include "settings/ui_language_choice.h"
#include "support/menus.h"
#include "support/process.h"

void AppWindowsInProcess::SetUp() {
    app.instance = GetModuleHandleW(nullptr);
    g_app = &app;
    ASSERT_TRUE(app.RegisterClasses());
    ASSERT_TRUE(app.CreateWindows());
}

void AppWindowsInProcess::TearDown() {
    app.TearDown();
    g_app = nullptr;
    testsupport::DeleteUserValue(kRunKey, kAutostartValue);
    testsupport::DeleteUserValue(kSettingsKey, kLanguageValue);
}

void AppWindowsInProcess::ShowMenu(const std::function<void(HWND menuWindow)>& whileOpen) {
    std::thread driver([&] {
        const HWND menuWindow = testsupport::WaitForMenuWindow(GetCurrentProcessId(), 10000);
        if (menuWindow) whileOpen(menuWindow);
        // Escape is sent even when no menu window turned up within 10 s.
        testsupport::PressKey(VK_ESCAPE);
    });
    app.ShowContextMenu();
    driver.join();
}
