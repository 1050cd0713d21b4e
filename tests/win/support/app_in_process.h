#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "app/app.h"
#include "support/fake_shell.h"

// The whole program in this process, against the fake shell: start-up up to
// the message loop, the test pumping the loop, and the teardown. The taskbars
// are dark unless a test changes the theme value.
class AppInProcess : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void StartShell(const std::wstring& scenario = fakeshell::StandardScenario());
    // Starts the program with `observer` seeing every presentation.
    void StartApp(PresentObserver* observer);
    Overlay* OverlayOf(HWND taskbar);
    bool Shown(HWND taskbar);
    bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 15000);

    fakeshell::DoubleRegistration registration;
    fakeshell::FakeShell shell;
    App app;
    bool started = false;
};
