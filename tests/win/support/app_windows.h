#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "app/app.h"

// An App with its two windows (no reader, no hooks, no overlays) in the test
// process. The menu and its commands run here: Wine keeps a menu's items in
// the process that made it, so only here can the menu be read through its
// handle, and a command's boxes can be answered without driving another
// process's menu loop. The autostart entry and the language are removed
// afterwards.
class AppWindowsInProcess : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the menu on this thread; `whileOpen` runs on another thread once
    // the menu window is up, then Escape closes the menu.
    void ShowMenu(const std::function<void(HWND menuWindow)>& whileOpen);

    App app;
};
