#include "support/taskbar_shapes.h"

#include "support/fake_shell.h"

namespace fakeshell {
namespace {

// The 24H2 primary taskbar around an input indicator button given as
// scenario lines (indented for a child of the input site pane).
std::wstring Primary24H2(const std::wstring& indicator, const wchar_t* taskbarAttributes = L"rect=0,1032,1920,1080") {
    return std::wstring(L"taskbar primary primary ") + taskbarAttributes + LR"S(
  element class=Windows.UI.Input.InputSite.WindowClass type=pane rect=0,1032,1920,1080
    element class=Taskbar.TaskbarFrameAutomationPeer id=TaskbarFrame type=pane rect=0,1032,1440,1080
      element class=Taskbar.ItemsRepeater id=TaskbarFrameRepeater type=group rect=800,1032,896,1080
        element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Editor type=button name="Editor" rect=800,1032,848,1080
        element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Browser type=button name="Browser" rect=848,1032,896,1080
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Show Hidden Icons" rect=1420,1032,1444,1080
      element class=TextBlock id=InnerTextBlock type=text name="\uE971" rect=1424,1046,1440,1066 font="Segoe Fluent Icons" size=9 color=0xFFFFFF
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Tray Input Indicator Japanese Mode\u000D\u000A\u000D\u000ARight-click for more options" rect=1456,1032,1496,1080 ref=ime-mode
      element class=TextBlock id=InnerTextBlock type=text name="\uE97E" rect=1466,1046,1486,1066 font="Segoe Fluent Icons" size=9 color=0xFFFFFF
)S" + indicator + LR"S(    element class=SystemTray.AccentButton id=SystemTrayIcon type=button name="Network Internet access" rect=1560,1032,1600,1080
    element class=SystemTray.OmniButtonLeft id=SystemTrayIcon type=button name="Volume 50%" rect=1600,1032,1640,1080
    element class=SystemTray.OmniButtonCenter id=SystemTrayIcon type=button name="Clock 12:00 \u200E18.\u200E12.\u200E2026" rect=1640,1032,1760,1080 ref=clock
      element class=TextBlock id=InnerTextBlock type=text name="12:00" rect=1670,1036,1730,1054 font="Segoe UI" size=9 color=0xFFFFFF
      element class=TextBlock id=InnerTextBlock type=text name="\u200E18.\u200E12.\u200E2026" rect=1660,1056,1740,1074 font="Segoe UI" size=9 color=0xFFFFFF
    element class=SystemTray.OmniButtonRight id=SystemTrayIcon type=button name="Notifications" rect=1760,1032,1900,1080
    element class=SystemTray.ShowDesktopButton id=SystemTrayIcon type=button name="Show Desktop" rect=1908,1032,1920,1080
  element class=TrayNotifyWnd type=pane fw=Win32
  element class=ReBarWindow32 type=pane fw=Win32
    element class=MSTaskSwWClass type=pane name="Running applications" fw=Win32
)S";
}

std::wstring LanguageButton(const std::wstring& children) {
    return LR"S(    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Tray Input Indicator English (United States)" rect=1500,1032,1548,1080 ref=indicator
)S" + children;
}

const wchar_t kTextAttributes[] = L"font=\"Segoe UI\" size=9 weight=400 color=0xFFFFFF";

std::wstring TextBlock(const std::wstring& indent, const std::wstring& name, const wchar_t* rect,
                       const wchar_t* ref = L"indicator-text") {
    return indent + L"element class=TextBlock id=InnerTextBlock type=text name=" + Quote(name) + L" rect=" + rect +
           L" " + kTextAttributes + L" ref=" + ref + L"\n";
}

}  // namespace

std::wstring Secondary24H2() {
    return LR"S(taskbar secondary secondary rect=0,0,1920,48
  element class=Windows.UI.Input.InputSite.WindowClass type=pane rect=0,0,1920,48
    element class=Taskbar.TaskbarFrameAutomationPeer id=TaskbarFrame type=pane rect=0,0,1700,48
      element class=Taskbar.ItemsRepeater id=TaskbarFrameRepeater type=group rect=1211,0,1355,48
        element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Editor type=button name="Editor" rect=1211,0,1259,48
        element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Browser type=button name="Browser" rect=1259,0,1307,48
        element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Mail type=button name="Mail" rect=1307,0,1920,48 ref=stretched-button
    element class=SystemTray.OmniButton id=SystemTrayIcon type=button name="Clock 12:00 \u200E18.\u200E12.\u200E2026" rect=1800,0,1896,48 ref=secondary-clock
)S";
}

TaskbarShape Windows11Shape24H2(const wchar_t* lineBreak) {
    const std::wstring text = std::wstring(L"ENG") + lineBreak + L"US";
    return {"Windows 11 24H2, one text block",
            Primary24H2(LanguageButton(TextBlock(L"      ", text, L"1507,1036,1541,1074")), L"rect=0,1032,1920,1080") +
                Secondary24H2(),
            {text}};
}

TaskbarShape Windows11Shape22H2Wrapper() {
    // The wrapper stands over the whole button, so that the fake shell's
    // outline of it is the button's own.
    const std::wstring wrapped =
        LR"S(      element class=SystemTray.AdaptiveTextBlock id=LanguageInnerTextBlock type=text rect=1500,1032,1548,1080
)S" + TextBlock(L"        ", L"ENG\nUS", L"1507,1036,1541,1074");
    return {"Windows 11 22H2, text block below a wrapper",
            LR"S(taskbar primary primary rect=0,1032,1920,1080
  element class=Taskbar.TaskbarFrameAutomationPeer id=TaskbarFrame type=pane rect=0,1032,1400,1080
    element class=Taskbar.ItemsRepeater id=TaskbarFrameRepeater type=group rect=800,1032,896,1080
      element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Editor type=button name="Editor" rect=800,1032,848,1080
  element class=SystemTray.SystemTrayFrame id=SystemTrayFrame type=pane rect=1400,1032,1920,1080
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Show Hidden Icons" rect=1420,1032,1444,1080
    element class=SystemTray.AccentButton id=SystemTrayIcon type=button name="Network" rect=1448,1032,1496,1080
)S" + LanguageButton(wrapped) +
                LR"S(    element class=SystemTray.OmniButton id=SystemTrayIcon type=button name="Clock 12:00" rect=1640,1032,1760,1080
    element class=SystemTray.ShowDesktopButton id=SystemTrayIcon type=button rect=1908,1032,1920,1080
)S" + Secondary24H2(),
            {L"ENG\nUS"}};
}

TaskbarShape Windows11ShapeTwoBlocks() {
    return {"Windows 11, two text blocks",
            Primary24H2(LanguageButton(TextBlock(L"      ", L"ENG", L"1507,1036,1541,1054") +
                                       TextBlock(L"      ", L"US", L"1507,1056,1541,1074", L"indicator-second-line"))) +
                Secondary24H2(),
            {L"ENG", L"US"}};
}

TaskbarShape Windows11ShapeImageOnly() {
    return {"Windows 11 24H2, image-only indicator",
            Primary24H2(LanguageButton(
                LR"S(      element class=SystemTray.LanguageImageIconContent id=ImageIconContent type=image rect=1512,1044,1536,1068
)S")) + Secondary24H2(),
            {}};
}

TaskbarShape Windows11ShapeAutoHidden() {
    // Slid out below the screen but for two pixels; its tray buttons are not
    // found while it is hidden.
    return {"Windows 11 24H2, auto-hidden primary taskbar",
            LR"S(taskbar primary primary rect=0,1078,1920,1126
  element class=Windows.UI.Input.InputSite.WindowClass type=pane rect=0,1078,1920,1126
    element class=Taskbar.TaskbarFrameAutomationPeer id=TaskbarFrame type=pane rect=0,1078,1440,1126 offscreen
)S" + Secondary24H2(),
            {}};
}

TaskbarShape Windows10Shape() {
    TaskbarShape shape{"Windows 10, light theme",
                       LR"S(taskbar primary primary rect=0,1032,1920,1080 theme=light
  element class=Start type=button name="Start" fw=Win32 rect=0,1032,48,1080
  element class=ReBarWindow32 type=pane fw=Win32 rect=48,1032,1400,1080
    element class=MSTaskSwWClass type=pane name="Running applications" fw=Win32 rect=48,1032,1400,1080
      element class=MSTaskListWClass type=toolbar name="Running applications" fw=Win32 rect=48,1032,1400,1080
        element type=button name="Editor" fw=Win32 rect=48,1032,96,1080
  element class=TrayNotifyWnd type=pane fw=Win32 rect=1400,1032,1920,1080
    element class=TrayInputIndicatorWClass type=pane name="Tray Input Indicator" fw=Win32 rect=1456,1032,1548,1080
      element id=IMEModeButton type=button name="IME mode" fw=Win32 rect=1456,1032,1500,1080
      element id=InputIndicatorButton type=button name="ENG English (United States) US keyboard" fw=Win32 rect=1500,1032,1548,1080
    element class=TrayClockWClass type=button name="Clock 12:00" fw=Win32 rect=1640,1032,1760,1080
taskbar secondary secondary rect=0,0,1920,48 theme=light
  element class=WorkerW type=pane fw=Win32 rect=48,0,1920,48
    element class=MSTaskListWClass type=toolbar name="Running applications" fw=Win32 rect=48,0,1920,48
      element type=button name="Editor" fw=Win32 rect=48,0,96,48
)S",
                       {}};
    shape.secondaryTrayStart = 1920 - 8;
    shape.light = true;
    return shape;
}

}  // namespace fakeshell
