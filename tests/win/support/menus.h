#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// Reading and driving another process's popup menus the way a user sees them.
namespace testsupport {

struct MenuItemInfo {
    UINT id = 0;
    std::wstring text;
    bool separator = false;
    bool checked = false;
    bool radio = false;
    HMENU submenu = nullptr;
};

// The visible popup menu window (#32768) of a process, once it is open.
HWND WaitForMenuWindow(DWORD processId, DWORD timeoutMs);
// Whether a process has a visible popup menu window, and how many.
bool MenuWindowOpen(DWORD processId);
size_t OpenMenuWindowCount(DWORD processId);
// The items of a menu, read through its handle.
std::vector<MenuItemInfo> ReadMenuItems(HMENU menu);
// The menu shown by a #32768 window.
HMENU MenuOfWindow(HWND menuWindow);

// One key pressed and released through SendInput, as from the keyboard.
void PressKey(WORD virtualKey);
// One key pressed and released in the open popup menu of a process, posted
// to its menu window: the menu loop takes posted keys in order, where keys
// from SendInput that follow each other closely are now and then dropped by
// Wine's menu loop. False when the process has no menu open.
bool PressMenuKey(DWORD processId, WORD virtualKey);
// The mouse moved to a screen point, through SendInput; and its right or
// left button pressed and released there. Every event of a click carries the
// point, so a cursor moved meanwhile by another input cannot shift it.
void MoveMouseTo(POINT point);
// A point where no overlay of the tests' scenarios stands.
inline constexpr POINT kCursorAway = {1200, 600};
// The cursor set at kCursorAway and read back there: an overlay shown under the cursor lights up,
// a presentation of its own, whatever test left the cursor on it. False when
// it is not there within 5 s.
bool ParkCursorAwayFromOverlays();
void RightClickAt(POINT point);
void LeftClickAt(POINT point);

}  // namespace testsupport
