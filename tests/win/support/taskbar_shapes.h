#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The taskbar as the Windows versions in the field build it, as test
// desktops for the fake shell. Each shape names the Windows it stands for.
//
// The scenarios are the files in tools/fake_shell/scenarios. The primary
// taskbar is at the bottom (0,1032,1920,1080, DPI 96, dark). Where it has an
// input indicator with text, the indicator button is at kIndicatorButton and
// its text is white "Segoe UI" 9 pt. The secondary taskbar "secondary"
// (0,0,1920,48) is the 24H2 one in every Windows 11 shape: its only tray
// element is the clock at x = kSecondaryClockLeft, and its last application
// button claims to reach the screen's right edge (613 px), although it
// really ends at x = kSecondaryContentEnd.
namespace fakeshell {

constexpr RECT kIndicatorButton = {1728, 1032, 1776, 1080};
constexpr LONG kSecondaryClockLeft = 1800;
constexpr LONG kSecondaryContentEnd = 1355;

struct TaskbarShape {
    const char* name;
    const char* file;  // the scenario file's name, without its extension
    std::wstring scenario;
    // What the program can copy: text lines in the indicator button (one
    // line each), or none when there is no text to copy.
    std::vector<std::wstring> lines;
    LONG secondaryTrayStart = kSecondaryClockLeft;  // x where the secondary taskbar's tray starts (at DPI 96)
    bool light = false;                             // both taskbars in the light theme
};

// 24H2 and later: tray buttons directly under the input site pane, one text
// block whose name holds the two lines.
TaskbarShape Windows11Shape24H2(const wchar_t* lineBreak = L"\n");
// 22H2/23H2 as the restyling evidence shows it: a wrapper element between
// the button and its text block.
TaskbarShape Windows11Shape22H2Wrapper();
// Two text blocks, one a line.
TaskbarShape Windows11ShapeTwoBlocks();
// An input method whose indicator shows an image and no text.
TaskbarShape Windows11ShapeImageOnly();
// 24H2 with the primary taskbar auto-hidden: below the screen, and its tray
// buttons not found.
TaskbarShape Windows11ShapeAutoHidden();
// Windows 10 in the light theme: a Win32 tray, no SystemTray buttons; its
// secondary taskbar carries application buttons only, so its tray start is
// the margin of 8 px before its right edge.
TaskbarShape Windows10Shape();

}  // namespace fakeshell
