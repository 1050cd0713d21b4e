/*
 * Test fixture that runs the real program against the fake shell and drives it from outside. The
 * test calls Start, which launches the fake shell on a scenario, waits until no earlier instance
 * holds the single-instance name, then launches the program. It then calls WaitForOverlay and
 * ExpectPlacedAt, which find the program's windows by process id and window class and poll them.
 * Quit asks the program to end, and TearDown calls it again. All waits share one 60 s limit.
 */
#include "support/program_fixture.h"

#include "app/app.h"
#include "support/menus.h"
#include "support/renderer_fixture.h"

namespace {
// For what should happen (the overlay appears, the program quits): the first
// overlay of a run took more than 15 s under load.
constexpr DWORD kWaitMs = 60000;
}  // namespace

// SetUp fails the test before anything starts if the double is not registered or the cursor cannot
// be moved off the overlays. The taskbar theme value is written as 0, which the header describes
// as dark.
void ProgramOnFakeShell::SetUp() {
    ASSERT_TRUE(registration.ok());
    ASSERT_TRUE(testsupport::ParkCursorAwayFromOverlays());
    testsupport::SetUserDword(kThemeKey, kLightThemeValue, 0);
}

// TearDown runs whether or not the test called Start or Quit. Quit copes with a program that is
// not running, so calling it again here does no harm.
void ProgramOnFakeShell::TearDown() {
    Quit();
    testsupport::SetUserDword(kThemeKey, kLightThemeValue, 0);  // the session's dark desktop
}

// Only windows of the main class get the quit message. Each of them gets it, so every window the
// program has open is asked.
void ProgramOnFakeShell::Quit() {
    if (program.Running()) {
        for (HWND popup : testsupport::FindTopLevelWindows(program.id(), kMainWindowClass))
            PostMessageW(popup, WM_REMOTE_QUIT, 0, 0);
        EXPECT_TRUE(program.WaitForExit(kWaitMs).has_value()) << "the program did not quit when asked";
    }
    // Terminate runs whether or not the program quit when asked. A program that ignored the
    // request is therefore ended before the single-instance name is checked.
    program.Terminate();
    EXPECT_TRUE(testsupport::WaitForProgramInstanceNameFree(kWaitMs))
        << "the single-instance name is still held after the program ended";
}

// Each step is an ASSERT, so a failed step stops the test before the next process starts.
void ProgramOnFakeShell::Start(const std::wstring& scenario) {
    ASSERT_TRUE(shell.Start(scenario)) << testing::PrintToString(shell.LastError());
    ASSERT_TRUE(testsupport::WaitForProgramInstanceNameFree(kWaitMs))
        << "another instance of the program still runs; this start would end at once";
    ASSERT_TRUE(program.Start(testsupport::ProgramPath(), L""));
}

// The probe walks every overlay-class window of the program and keeps the last one that is visible
// and, when `area` is given, meets it. A window touching `area` by even one pixel qualifies.
HWND ProgramOnFakeShell::WaitForOverlay(const RECT* area) {
    HWND found = nullptr;
    testsupport::WaitUntil(
        [&] {
            for (HWND window : testsupport::FindTopLevelWindows(program.id(), kOverlayWindowClass)) {
                RECT rect = WindowRect(window);
                RECT meet;
                if (IsWindowVisible(window) && (!area || IntersectRect(&meet, &rect, area))) found = window;
            }
            // The wait also ends as soon as the program stops running, so an early exit does not
            // spend the whole 60 s.
            return found != nullptr || !program.Running();
        },
        kWaitMs);
    if (!found) {
        // WaitForExit(0) only asks whether the program has ended. If it still runs, null is
        // returned with no failure added here, and the caller's check reports it.
        if (const auto code = program.WaitForExit(0))
            ADD_FAILURE() << "the program ended with code " << *code << " before showing an overlay";
    }
    return found;
}

void ProgramOnFakeShell::ExpectPlacedAt(HWND overlay, const RECT& rect) {
    EXPECT_TRUE(testsupport::WaitUntil([&] { return SameRect(WindowRect(overlay), rect); }, kWaitMs));
    // The rectangle is read once more after the wait, so a failure prints the coordinates the
    // window really has.
    const RECT actual = WindowRect(overlay);
    EXPECT_TRUE(SameRect(actual, rect)) << actual.left << "," << actual.top << "," << actual.right << ","
                                        << actual.bottom;
}
