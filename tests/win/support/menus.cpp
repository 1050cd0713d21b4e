/*
 * Test helpers for menus and input: they find a process's visible popup menu windows (system class
 * #32768), read a menu's items through its window, and drive keys and the mouse, either posting
 * keys straight to the menu window or injecting input with SendInput after warping the pointer.
 */
#include "support/menus.h"

#include "support/process.h"

namespace testsupport {

size_t OpenMenuWindowCount(DWORD processId) {
    size_t count = 0;
    for (HWND window : FindTopLevelWindows(processId, L"#32768"))
        if (IsWindowVisible(window)) ++count;
    return count;
}

bool MenuWindowOpen(DWORD processId) { return OpenMenuWindowCount(processId) > 0; }

HWND WaitForMenuWindow(DWORD processId, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            // The last visible menu window in enumeration order is the one returned.
            for (HWND window : FindTopLevelWindows(processId, L"#32768"))
                if (IsWindowVisible(window)) found = window;
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

HMENU MenuOfWindow(HWND menuWindow) {
    // MN_GETHMENU asks the menu window for the menu it shows.
    return reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
}

std::vector<MenuItemInfo> ReadMenuItems(HMENU menu) {
    std::vector<MenuItemInfo> items;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 256;
        // Items are read by position; one whose read fails is left out, so indices in the result
        // can drift from menu positions.
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
        MenuItemInfo item;
        item.id = info.wID;
        item.text = text;
        item.separator = (info.fType & MFT_SEPARATOR) != 0;
        item.checked = (info.fState & MFS_CHECKED) != 0;
        item.radio = (info.fType & MFT_RADIOCHECK) != 0;
        item.submenu = info.hSubMenu;
        items.push_back(item);
    }
    return items;
}

void PressKey(WORD virtualKey) {
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = virtualKey;
    inputs[1] = inputs[0];
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

bool PressMenuKey(DWORD processId, WORD virtualKey) {
    // Passes a time-out of 0, so the menu is expected to be open already.
    const HWND menu = WaitForMenuWindow(processId, 0);
    if (!menu) return false;
    const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    const LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16);
    // Key lParam: repeat count 1 in the low word, scan code from bit 16; key up adds bit 30 (was
    // down) and bit 31 (released). A scan code of 0x50 gives 0x00500001 for down and 0xC0500001
    // for up.
    const LPARAM up = down | (LPARAM{1} << 30) | (LPARAM{1} << 31);
    return PostMessageW(menu, WM_KEYDOWN, virtualKey, down) && PostMessageW(menu, WM_KEYUP, virtualKey, up);
}

namespace {
INPUT MouseMove(POINT point) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    // Absolute moves map the screen onto 0..65535 and the sum rounds up; on a screen 1920 wide, x
    // 960 gives (62914560 + 1919) / 1920 = 32768.
    input.mi.dx = static_cast<LONG>((point.x * 65536 + width - 1) / width);
    input.mi.dy = static_cast<LONG>((point.y * 65536 + height - 1) / height);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}

// Puts the pointer at `point` and waits until the system reports it there.
// An injected move alone was seen undone on a loaded machine (the pointer
// read back at its earlier place, where the display still had it); the warp
// moves the display's pointer too.
bool WarpPointerTo(POINT point) {
    if (!SetCursorPos(point.x, point.y)) return false;
    return WaitUntil([&] {
        POINT cursor = {};
        return GetCursorPos(&cursor) && cursor.x == point.x && cursor.y == point.y;
    });
}
}  // namespace

void MoveMouseTo(POINT point) {
    WarpPointerTo(point);
    // After the warp, the injected move also goes through the input queue, so the window under the
    // pointer gets a mouse move.
    INPUT input = MouseMove(point);
    SendInput(1, &input, sizeof(INPUT));
}

bool ParkCursorAwayFromOverlays() { return WarpPointerTo(kCursorAway); }

namespace {
void ClickAt(POINT point, DWORD down, DWORD up) {
    WarpPointerTo(point);
    // Three events at one spot, a move, then the press, then the release, so the click lands where
    // the pointer was warped.
    INPUT inputs[3] = {MouseMove(point), MouseMove(point), MouseMove(point)};
    inputs[1].mi.dwFlags |= down;
    inputs[2].mi.dwFlags |= up;
    SendInput(3, inputs, sizeof(INPUT));
}
}  // namespace

void RightClickAt(POINT point) { ClickAt(point, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP); }

void LeftClickAt(POINT point) { ClickAt(point, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP); }

}  // namespace testsupport
