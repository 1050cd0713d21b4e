/*
 * Builds fake shell scenario text for a 1920 x 1080 desktop of two 960 px wide monitors. The left
 * one holds the primary taskbar; the right one holds a horizontal secondary taskbar along its
 * bottom and a vertical one along its right edge. TwoMonitorScenario appends the two secondary
 * blocks after the primary block. Each block ends in a newline, so plain concatenation keeps every
 * line whole.
 */
#include "tools/desktop/two_monitor_desktop.h"

namespace desktop {

// A 48 px bar across x 960 to 1920; its task list and clock lie within its rect, and it has no
// input indicator button of its own.
std::wstring HorizontalTaskbarLines() {
    return LR"S(taskbar horizontal secondary rect=960,1032,1920,1080
  element class=Windows.UI.Input.InputSite.WindowClass type=pane rect=960,1032,1920,1080
    element class=Taskbar.TaskbarFrameAutomationPeer id=TaskbarFrame type=pane rect=960,1032,1500,1080
      element class=Taskbar.ItemsRepeater id=TaskbarFrameRepeater type=group rect=1160,1032,1352,1080
        element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Editor type=button name="Editor" rect=1160,1032,1256,1080
        element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Browser type=button name="Browser" rect=1256,1032,1352,1080
    element class=SystemTray.OmniButton id=SystemTrayIcon type=button name="Clock 12:00 \u200E18.\u200E12.\u200E2026" rect=1800,1032,1896,1080
)S";
}

// A 72 px column from y 0 down to 1032, where the horizontal bar begins, so the two secondary
// rects never overlap; its clock sits near the bottom at 960 to 1008.
std::wstring VerticalTaskbarLines() {
    return LR"S(taskbar vertical secondary rect=1848,0,1920,1032
  element class=Windows.UI.Input.InputSite.WindowClass type=pane rect=1848,0,1920,1032
    element class=Taskbar.TaskbarFrameAutomationPeer id=TaskbarFrame type=pane rect=1848,0,1920,600
      element class=Taskbar.ItemsRepeater id=TaskbarFrameRepeater type=group rect=1848,200,1920,344
        element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Editor type=button name="Editor" rect=1848,200,1920,272
        element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Browser type=button name="Browser" rect=1848,272,1920,344
    element class=SystemTray.OmniButton id=SystemTrayIcon type=button name="Clock 12:00 \u200E18.\u200E12.\u200E2026" rect=1848,960,1920,1008
)S";
}

// The standard test desktop's taskbars (Windows 11 24H2,
// tools/fake_shell/scenarios/windows11-24h2.scenario) on 960 px wide monitors.
std::wstring TwoMonitorScenario() {
    // Nesting is given by two-space indentation. The tray buttons are children of the input site
    // pane, beside the TaskbarFrame, not inside it. The indicator's text block (777 to 807) lies
    // within its button (768 to 816), and refs such as "indicator-text" name the elements a caller
    // can change through the fake shell.
    return LR"S(# Left monitor: the primary taskbar, its tray buttons directly under the input site pane.
taskbar primary primary rect=0,1032,960,1080
  element class=Windows.UI.Input.InputSite.WindowClass type=pane rect=0,1032,960,1080
    element class=Taskbar.TaskbarFrameAutomationPeer id=TaskbarFrame type=pane rect=0,1032,600,1080
      element class=Taskbar.ItemsRepeater id=TaskbarFrameRepeater type=group rect=200,1032,392,1080
        element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Editor type=button name="Editor" rect=200,1032,296,1080
        element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Browser type=button name="Browser" rect=296,1032,392,1080
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Show Hidden Icons" rect=624,1032,648,1080
      element class=TextBlock id=InnerTextBlock type=text name="\uE971" rect=628,1046,644,1066 font="Segoe Fluent Icons" size=9 weight=400 color=0xFFFFFF
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Tray Input Indicator Japanese Mode\u000D\u000A\u000D\u000ARight-click for more options" rect=720,1032,768,1080 ref=ime-mode
      element class=TextBlock id=InnerTextBlock type=text name="\uE97E" rect=734,1046,754,1066 font="Segoe Fluent Icons" size=12 weight=400 color=0xFFFFFF
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Tray Input Indicator English (United States)" rect=768,1032,816,1080 ref=indicator
      element class=TextBlock id=InnerTextBlock type=text name="ENG" rect=777,1046,807,1066 font="Segoe UI" size=9 weight=400 color=0xFFFFFF ref=indicator-text
    element class=SystemTray.AccentButton id=SystemTrayIcon type=button name="Network Internet access" rect=816,1032,840,1080
    element class=SystemTray.OmniButtonLeft id=SystemTrayIcon type=button name="Volume 50%" rect=840,1032,864,1080 ref=volume
    element class=SystemTray.OmniButtonCenter id=SystemTrayIcon type=button name="Clock 12:00 \u200E18.\u200E12.\u200E2026" rect=864,1032,932,1080 ref=clock
      element class=TextBlock id=InnerTextBlock type=text name="12:00" rect=878,1036,918,1054 font="Segoe UI" size=9 weight=400 color=0xFFFFFF
      element class=TextBlock id=InnerTextBlock type=text name="\u200E18.\u200E12.\u200E2026" rect=868,1056,928,1074 font="Segoe UI" size=9 weight=400 color=0xFFFFFF
    element class=SystemTray.OmniButtonRight id=SystemTrayIcon type=button name="Notifications" rect=932,1032,948,1080
    element class=SystemTray.ShowDesktopButton id=SystemTrayIcon type=button name="Show Desktop" rect=948,1032,960,1080
  element class=TrayNotifyWnd type=pane fw=Win32
  element class=ReBarWindow32 type=pane fw=Win32
    element class=MSTaskSwWClass type=pane name="Running applications" fw=Win32
)S" + HorizontalTaskbarLines() +
           VerticalTaskbarLines();
}

}  // namespace desktop
