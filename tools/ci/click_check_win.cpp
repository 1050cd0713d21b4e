// A left click on the overlay over the stand-in taskbar asks the window in
// front to switch to the next keyboard layout and leaves it in front. The
// probe owns that window: it brings it to the front with a click of its own,
// clicks the overlay, and reads the request and its layout.
#include <string>

#include "base/unique_handle.h"
#include "tools/ci/probe.h"

namespace probe {
namespace {

constexpr wchar_t kTestWindowClass[] = L"Vornik.Kestrola.ProbeTestWindow";
// How long the test window must stay in front after the request: it is not
// expected to lose it at all, so a short watch proves enough.
constexpr DWORD kStaysInFrontMs = 1000;

struct Seen {
    HKL requested = nullptr;
    bool request = false;
};
Seen seen;

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INPUTLANGCHANGEREQUEST) {
        seen.request = true;
        seen.requested = reinterpret_cast<HKL>(lParam);
    }
    // The default handling switches the layout, as in any application.
    return DefWindowProcW(window, message, wParam, lParam);
}

// Handles this thread's messages until `condition` holds or `timeoutMs` passes.
template <typename Condition>
bool PumpUntil(Condition condition, DWORD timeoutMs) {
    return WaitFor(
        [&] {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            return condition();
        },
        timeoutMs);
}

INPUT MouseInput(POINT point, DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    input.mi.dx = static_cast<LONG>(((point.x - left) * 65536LL + width - 1) / width);
    input.mi.dy = static_cast<LONG>(((point.y - top) * 65536LL + height - 1) / height);
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    return input;
}

// The pointer is put at `point` first and seen there: an injected move alone
// can be undone by the display's own pointer on a loaded machine.
bool ClickAt(POINT point) {
    SetCursorPos(point.x, point.y);
    if (!WaitFor(
            [&] {
                POINT cursor{};
                return GetCursorPos(&cursor) && cursor.x == point.x && cursor.y == point.y;
            },
            10000)) {
        return false;
    }
    INPUT inputs[3] = {MouseInput(point, 0), MouseInput(point, MOUSEEVENTF_LEFTDOWN),
                       MouseInput(point, MOUSEEVENTF_LEFTUP)};
    return SendInput(3, inputs, sizeof(INPUT)) == 3;
}

POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace

int CheckClick(DWORD seconds) {
    const HWND standIn = FindStandIn();
    const HWND overlay = standIn ? OverlayOver(standIn) : nullptr;
    if (!overlay) {
        Say(L"FAIL: no overlay over the stand-in taskbar to click");
        return 1;
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TestWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kTestWindowClass;
    RegisterClassExW(&wc);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const POINT middle = Centre(monitor.rcWork);
    UniqueWindow window(CreateWindowExW(0, kTestWindowClass, L"Vornik.Kestrola probe: test window",
                                        WS_OVERLAPPEDWINDOW | WS_VISIBLE, middle.x - 200, middle.y - 120, 400, 240,
                                        nullptr, nullptr, wc.hInstance, nullptr));
    if (!window.get()) {
        Say(L"FAIL: cannot create the test window: error %lu", GetLastError());
        return 1;
    }
    RECT frame{};
    GetWindowRect(window.get(), &frame);
    // A click of its own brings it to the front where SetForegroundWindow
    // alone is refused (a process started by a job step is not in front).
    SetForegroundWindow(window.get());
    if (!PumpUntil([&] { return GetForegroundWindow() == window.get(); }, 2000)) {
        ClickAt(Centre(frame));
        if (!PumpUntil([&] { return GetForegroundWindow() == window.get(); }, seconds * 1000)) {
            Say(L"FAIL: the test window cannot be brought to the front");
            return 1;
        }
    }
    const HKL before = GetKeyboardLayout(0);
    RECT at{};
    GetWindowRect(overlay, &at);
    seen = Seen{};
    if (!ClickAt(Centre(at))) {
        Say(L"FAIL: cannot put the pointer on the overlay at %ld,%ld", Centre(at).x, Centre(at).y);
        return 1;
    }
    if (!PumpUntil([] { return seen.request; }, seconds * 1000)) {
        Say(L"FAIL: no request to switch the layout reached the test window within %lu s of the click", seconds);
        return 1;
    }
    bool inFront = true;
    PumpUntil([&] { return !(inFront = GetForegroundWindow() == window.get()); }, kStaysInFrontMs);
    const HKL after = GetKeyboardLayout(0);
    Say(L"the test window's layout %08lX; the click asked for %08lX; now %08lX",
        static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(before)),
        static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(seen.requested)),
        static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(after)));
    if (seen.requested == before) {
        Say(L"FAIL: the click asked for the layout the window already has");
        return 1;
    }
    if (!inFront) {
        Say(L"FAIL: the test window lost the front after the click (the foreground is now class %ls)",
            GetForegroundWindow() ? ClassOf(GetForegroundWindow()).c_str() : L"none");
        return 1;
    }
    Say(L"ok: the click asked the window in front for another layout%ls, and it stayed in front",
        after == seen.requested ? L" and its layout changed" : L" (the system left its layout as it was)");
    return 0;
}

}  // namespace probe
