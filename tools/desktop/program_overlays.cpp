/*
 * Finds the program's visible overlays by class among its top-level windows and clicks through
 * SendInput, so the click arrives in the input queue like real mouse input.
 */
#include "tools/desktop/program_overlays.h"

#include "support/process.h"

namespace desktop {
namespace {
INPUT MouseInput(DWORD flags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
}
}  // namespace

std::vector<HWND> VisibleOverlays(DWORD programId) {
    std::vector<HWND> visible;
    for (HWND window : testsupport::FindTopLevelWindows(programId, kOverlayClass))
        if (IsWindowVisible(window)) visible.push_back(window);
    return visible;
}

void ClickAt(POINT point) {
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // Guards the division below; a virtual screen of 1 pixel or less gets no click.
    if (width <= 1 || height <= 1) return;
    INPUT move = MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK);
    // Absolute virtual-desk coordinates run 0 to 65535 across the virtual screen. For example, x
    // 960 on a 1920 px desktop starting at 0 gives 960 * 65535 / 1919 = 32784.
    move.mi.dx = (point.x - GetSystemMetrics(SM_XVIRTUALSCREEN)) * 65535 / (width - 1);
    move.mi.dy = (point.y - GetSystemMetrics(SM_YVIRTUALSCREEN)) * 65535 / (height - 1);
    INPUT inputs[] = {move, MouseInput(MOUSEEVENTF_LEFTDOWN), MouseInput(MOUSEEVENTF_LEFTUP)};
    SendInput(static_cast<UINT>(std::size(inputs)), inputs, sizeof(INPUT));
}

void ClickOn(HWND window) {
    RECT r;
    if (GetWindowRect(window, &r)) ClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

}  // namespace desktop
