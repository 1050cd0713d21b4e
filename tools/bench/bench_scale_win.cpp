// How the reader's pass grows with the desktop: 1, 3 and 6 secondary
// taskbars, each taskbar with 10, 100 and 300 application buttons, in the
// 24H2 shape. Per pass: time, UI Automation calls and the elements the
// double hands out.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <string>

#include "reader/taskbar_scanner_win.h"
#include "tools/bench/bench_tool.h"

using fakeshell::Call;

namespace bench {
namespace {

// Untimed passes before the counted one, so counts and timing follow a scanner that has already
// run.
constexpr int kWarmPasses = 20;
constexpr int kTimedPasses = 200;
// Buttons sit side by side from x = 100, so 300 of them end at 100 + 300 × 4 = 1300, inside the
// frame's 1400 px and short of the tray at 1420.
constexpr int kButtonWidth = 4;  // 300 buttons fit a 1920 px taskbar
constexpr int kFirstButton = 100;

std::wstring Rect(int l, int t, int r, int b) {
    return std::to_wstring(l) + L"," + std::to_wstring(t) + L"," + std::to_wstring(r) + L"," + std::to_wstring(b);
}

// Frame, repeater and one line per button, starting four spaces deep like the tray lines that
// follow; the repeater spans exactly the buttons, e.g. 10 buttons give 100..140.
std::wstring AppButtons(int count, int top, int bottom) {
    std::wstring lines = L"    element class=Taskbar.TaskbarFrameAutomationPeer id=TaskbarFrame type=pane rect=" +
                         Rect(0, top, 1400, bottom) + L"\n      element class=Taskbar.ItemsRepeater id=TaskbarFrameRepeater type=group rect=" +
                         Rect(kFirstButton, top, kFirstButton + count * kButtonWidth, bottom) + L"\n";
    for (int i = 0; i < count; ++i) {
        const int left = kFirstButton + i * kButtonWidth;
        lines += L"        element class=Taskbar.TaskListButtonAutomationPeer id=Appid.App" + std::to_wstring(i) +
                 L" type=button name=\"App " + std::to_wstring(i) + L"\" rect=" +
                 Rect(left, top, left + kButtonWidth, bottom) + L"\n";
    }
    return lines;
}

// One primary taskbar at the bottom with the buttons and a full tray, the indicator among it, then
// the secondaries, each with the same buttons and a clock.
std::wstring ScaleScenario(int secondaries, int buttons) {
    std::wstring scenario = L"taskbar primary primary rect=0,1032,1920,1080\n"
                            L"  element class=Windows.UI.Input.InputSite.WindowClass type=pane rect=0,1032,1920,1080\n" +
                            AppButtons(buttons, 1032, 1080) +
                            LR"S(    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Show Hidden Icons" rect=1420,1032,1444,1080
      element class=TextBlock id=InnerTextBlock type=text name="\uE971" rect=1424,1046,1440,1066
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Tray Input Indicator Japanese Mode\u000D\u000A\u000D\u000ARight-click for more options" rect=1456,1032,1496,1080
      element class=TextBlock id=InnerTextBlock type=text name="\uE97E" rect=1466,1046,1486,1066
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Tray Input Indicator English (United States)" rect=1500,1032,1548,1080
      element class=TextBlock id=InnerTextBlock type=text name="ENG\u000AUS" rect=1507,1036,1541,1074 font="Segoe UI" size=9 color=0xFFFFFF
    element class=SystemTray.AccentButton id=SystemTrayIcon type=button name="Network Internet access" rect=1560,1032,1600,1080
    element class=SystemTray.OmniButtonLeft id=SystemTrayIcon type=button name="Volume 50%" rect=1600,1032,1640,1080
    element class=SystemTray.OmniButtonCenter id=SystemTrayIcon type=button name="Clock 12:00 \u200E18.\u200E12.\u200E2026" rect=1640,1032,1760,1080
      element class=TextBlock id=InnerTextBlock type=text name="12:00" rect=1670,1036,1730,1054
    element class=SystemTray.OmniButtonRight id=SystemTrayIcon type=button name="Notifications" rect=1760,1032,1900,1080
    element class=SystemTray.ShowDesktopButton id=SystemTrayIcon type=button name="Show Desktop" rect=1908,1032,1920,1080
  element class=TrayNotifyWnd type=pane fw=Win32
  element class=ReBarWindow32 type=pane fw=Win32
    element class=MSTaskSwWClass type=pane name="Running applications" fw=Win32
)S";
    // The clock name's doubled backslashes put the same backslash-u text into the scenario as the
    // raw string above carries.
    for (int s = 0; s < secondaries; ++s) {
        // Secondary s spans y = 48s to 48s + 48, e.g. s = 2 gives 96..144, so no two overlap.
        const int top = s * 48;
        scenario += L"taskbar secondary" + std::to_wstring(s) + L" secondary rect=" + Rect(0, top, 1920, top + 48) +
                    L"\n  element class=Windows.UI.Input.InputSite.WindowClass type=pane rect=" +
                    Rect(0, top, 1920, top + 48) + L"\n" + AppButtons(buttons, top, top + 48) +
                    L"    element class=SystemTray.OmniButton id=SystemTrayIcon type=button "
                    L"name=\"Clock 12:00 \\u200E18.\\u200E12.\\u200E2026\" rect=" +
                    Rect(1800, top, 1896, top + 48) + L"\n";
    }
    return scenario;
}

// Builds a fresh fake shell and scanner for one shape; false only when either fails to start, with
// the shell's error printed in the first case.
bool MeasureOne(int secondaries, int buttons, fakeshell::DoubleControl& control, HANDLE never) {
    fakeshell::FakeShell shell;
    if (!shell.Start(ScaleScenario(secondaries, buttons))) {
        std::fwprintf(stderr, L"the fake shell did not start: %ls\n", shell.LastError().c_str());
        return false;
    }
    TaskbarScanner scanner;
    if (!scanner.openAutomation()) return false;
    TaskbarSnapshot next;
    for (int i = 0; i < kWarmPasses; ++i) scanner.runPass(never, next);
    // Reset after the warm passes so calls and elements cover exactly one pass.
    control.ResetCounts();
    scanner.runPass(never, next);
    const LONG calls = TotalCalls(control);
    const LONG served = control.TotalCount(Call::ElementServed);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < kTimedPasses; ++i) scanner.runPass(never, next);
    QueryPerformanceCounter(&end);
    // Ticks over frequency give seconds for all passes, e.g. 2,000,000 ticks at 10 MHz over 200
    // passes is 1.0 ms a pass.
    const double ms = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart / kTimedPasses;
    const char* prefix = "scale";
    // found is 1 only when the indicator was found and the snapshot lists exactly as many taskbars
    // as secondaries were built.
    std::printf("%s_t%d_b%d_pass_ms=%.3f\n%s_t%d_b%d_calls=%ld\n%s_t%d_b%d_elements=%ld\n%s_t%d_b%d_found=%d\n", prefix,
                secondaries, buttons, ms, prefix, secondaries, buttons, calls, prefix, secondaries, buttons, served,
                prefix, secondaries, buttons, next.indicator.found && next.taskbars.size() == static_cast<size_t>(secondaries) ? 1 : 0);
    // Flushed per shape so its lines are out before the next shape starts.
    std::fflush(stdout);
    return true;
}

}  // namespace

// Nine shapes, secondaries outer and buttons inner; the registration and control stay for all of
// them.
int Scale() {
    fakeshell::DoubleRegistration registration;
    fakeshell::DoubleControl control;
    if (!registration.ok() || !control.ok()) return 1;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Manual-reset and never set; every pass of every shape receives it.
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool ok = true;
    for (int secondaries : {1, 3, 6})
        for (int buttons : {10, 100, 300}) ok = MeasureOne(secondaries, buttons, control, never) && ok;
    CloseHandle(never);
    CoUninitialize();
    return ok ? 0 : 1;
}

}  // namespace bench
