#include "tools/desktop/two_monitor_desktop.h"

namespace desktop {

std::wstring HorizontalTaskbarLines() {
    return LR"(taskbar horizontal secondary rect=960,1032,1920,1080
  element class=Taskbar.TaskbarFrameAutomationPeer id=TaskbarFrame type=pane rect=960,1032,1500,1080
    element class=Taskbar.ItemsRepeater id=TaskbarFrameRepeater type=group rect=1160,1032,1352,1080
      element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Editor type=button name="Editor" rect=1160,1032,1256,1080
      element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Browser type=button name="Browser" rect=1256,1032,1352,1080
  element class=SystemTray.SystemTrayFrame id=SystemTrayFrame type=pane rect=1720,1032,1920,1080
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Show hidden icons" rect=1720,1032,1768,1080
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Clock 12:00" rect=1800,1032,1896,1080
)";
}

std::wstring VerticalTaskbarLines() {
    return LR"(taskbar vertical secondary rect=1848,0,1920,1032
  element class=Taskbar.TaskbarFrameAutomationPeer id=TaskbarFrame type=pane rect=1848,0,1920,600
    element class=Taskbar.ItemsRepeater id=TaskbarFrameRepeater type=group rect=1848,200,1920,344
      element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Editor type=button name="Editor" rect=1848,200,1920,272
      element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Browser type=button name="Browser" rect=1848,272,1920,344
  element class=SystemTray.SystemTrayFrame id=SystemTrayFrame type=pane rect=1848,880,1920,1032
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Show hidden icons" rect=1848,880,1920,928
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Clock 12:00" rect=1848,960,1920,1008
)";
}

std::wstring TwoMonitorScenario() {
    return LR"(# Left monitor: the primary taskbar with the input indicator.
taskbar primary primary rect=0,1032,960,1080
  element class=Taskbar.TaskbarFrameAutomationPeer id=TaskbarFrame type=pane rect=0,1032,700,1080
    element class=Taskbar.ItemsRepeater id=TaskbarFrameRepeater type=group rect=200,1032,392,1080
      element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Editor type=button name="Editor" rect=200,1032,296,1080
      element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Browser type=button name="Browser" rect=296,1032,392,1080
  element class=SystemTray.SystemTrayFrame id=SystemTrayFrame type=pane rect=720,1032,960,1080
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Volume" rect=720,1032,768,1080 ref=volume
      element class=TextBlock id=InnerTextBlock type=text name="\uE995" rect=734,1046,754,1066 font="Segoe Fluent Icons" size=12 weight=400 color=0xFFFFFF
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Input indicator ENG" rect=768,1032,816,1080 ref=indicator
      element class=TextBlock id=InnerTextBlock type=text name="ENG" rect=777,1046,807,1066 font="Segoe UI" size=9 weight=400 color=0xFFFFFF ref=indicator-text
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Clock 12:00" rect=840,1032,936,1080 ref=clock
      element class=TextBlock id=InnerTextBlock type=text name="12:00" rect=864,1046,912,1066 font="Segoe UI" size=9 weight=400 color=0xFFFFFF
)" + HorizontalTaskbarLines() +
           VerticalTaskbarLines();
}

}  // namespace desktop
