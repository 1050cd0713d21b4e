#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "support/fake_shell.h"
#include "support/process.h"

// The registry value the program reads for the taskbar theme (0: dark).
constexpr wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"SystemUsesLightTheme";

// The real program against the fake shell, in the dark theme the fake
// taskbars have by default. The program is asked to quit at the end.
class ProgramOnFakeShell : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the fake shell on the scenario, then the program, once no
    // earlier instance holds the single-instance name: a program started
    // while the last one is still ending would end at once as a second
    // instance.
    void Start(const std::wstring& scenario);
    // Asks the program to quit and waits until it has ended and its
    // single-instance name is free; a program that does not quit fails the
    // test and is ended.
    void Quit();
    // The program's visible overlay window (the one meeting `area`, when
    // given), or null when none appears in time or the program has ended
    // (a failure that tells its exit code).
    HWND WaitForOverlay(const RECT* area = nullptr);
    // Expects the window at `rect` (waiting a little for it). The compositor
    // shows its content a frame or more later: wait for the pixels measured.
    void ExpectPlacedAt(HWND overlay, const RECT& rect);

    fakeshell::DoubleRegistration registration;
    fakeshell::FakeShell shell;
    testsupport::ChildProcess program;
};
