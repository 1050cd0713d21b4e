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

    // Starts the fake shell on the scenario, then the program.
    void Start(const std::wstring& scenario);
    // The program's visible overlay window (the one meeting `area`, when
    // given), or null when none appears in time.
    HWND WaitForOverlay(const RECT* area = nullptr);
    // Expects the window at `rect` (waiting a little for it) and lets the
    // compositor show its content.
    void ExpectPlacedAt(HWND overlay, const RECT& rect);

    fakeshell::DoubleRegistration registration;
    fakeshell::FakeShell shell;
    testsupport::ChildProcess program;
};
