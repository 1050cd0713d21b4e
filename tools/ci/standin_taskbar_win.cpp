// A stand-in secondary taskbar: the hosted images have one monitor, so no
// shell-made secondary taskbar. An ordinary top-level window of the secondary
// taskbar's class along one edge of the primary monitor, taskbar-sized for
// the DPI, topmost and never activated, so that the program's reader lists it
// and the program places an overlay over it. It lives in a process of its own
// until it is closed (`standin stop`) or the job ends.
#include <cwchar>
#include <string>

#include "base/unique_handle.h"
#include "tools/ci/probe.h"

namespace probe {
namespace {

constexpr DWORD kStandInStartMs = 30000;
constexpr int kThicknessAt96Dpi = 48;  // the Windows 11 taskbar's height

bool KnownEdge(const std::wstring& edge) {
    return edge == L"top" || edge == L"bottom" || edge == L"left" || edge == L"right";
}

RECT EdgeRect(const RECT& monitor, const std::wstring& edge, int thickness) {
    RECT r = monitor;
    if (edge == L"top") r.bottom = r.top + thickness;
    if (edge == L"bottom") r.top = r.bottom - thickness;
    if (edge == L"left") r.right = r.left + thickness;
    if (edge == L"right") r.left = r.right - thickness;
    return r;
}

// The colour of the primary taskbar where the copy's text is compared with
// the original's (just inside the indicator button, else near the taskbar's
// corner), so that both pictures have the same background.
COLORREF PrimaryTaskbarColour() {
    POINT at{};
    RECT button{};
    if (PrimaryIndicatorButton(button)) {
        at = {button.left + kTextBoxInset, button.top + kTextBoxInset};
    } else if (const HWND primary = FindWindowW(L"Shell_TrayWnd", nullptr)) {
        RECT bar{};
        GetWindowRect(primary, &bar);
        at = {bar.left + kTextBoxInset, bar.top + kTextBoxInset};
    }
    const HDC screen = GetDC(nullptr);
    COLORREF color = GetPixel(screen, at.x, at.y);
    ReleaseDC(nullptr, screen);
    return color == CLR_INVALID ? RGB(0, 0, 0) : color;
}

LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;  // a taskbar never takes the focus
        case WM_ERASEBKGND: {
            RECT r{};
            GetClientRect(window, &r);
            const auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND));
            FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
            return 1;
        }
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

HWND FindStandIn() { return FindWindowW(kStandInClass, kStandInTitle); }

int RunStandInWindow(const std::wstring& edge, COLORREF color) {
    if (!KnownEdge(edge)) return 2;
    UniqueGdiObject brush(CreateSolidBrush(color));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = StandInProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(brush.get());
    wc.lpszClassName = kStandInClass;
    if (!RegisterClassExW(&wc)) return 1;
    const HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kStandInClass,
                                        kStandInTitle, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
    if (!window) return 1;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    const int thickness = MulDiv(kThicknessAt96Dpi, static_cast<int>(GetDpiForWindow(window)), 96);
    const RECT r = EdgeRect(info.rcMonitor, edge, thickness);
    SetWindowPos(window, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

int StartStandIn(const std::wstring& edge) {
    if (!KnownEdge(edge)) return 2;
    if (FindStandIn()) {
        Say(L"FAIL: a stand-in taskbar already stands");
        return 1;
    }
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t color[16];
    std::swprintf(color, 16, L"%06lX", static_cast<unsigned long>(PrimaryTaskbarColour()));
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" standin-window " + edge + L" " + color;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Detached from this step's console and handles: it outlives the step.
    if (!CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                        &startup, &info)) {
        Say(L"FAIL: cannot start the stand-in taskbar: error %lu", GetLastError());
        return 1;
    }
    CloseHandle(info.hThread);
    UniqueKernelHandle process(info.hProcess);
    HWND window = nullptr;
    const bool up = WaitFor(
        [&] {
            window = FindStandIn();
            return (window && IsWindowVisible(window)) || WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
        },
        kStandInStartMs);
    if (!up || !window) {
        Say(L"FAIL: no stand-in taskbar window within %lu ms", kStandInStartMs);
        return 1;
    }
    RECT r{};
    GetWindowRect(window, &r);
    Say(L"ok: stand-in %ls at [%ld,%ld %ldx%ld] dpi=%u colour=%ls (pid %lu)", kStandInClass, r.left, r.top,
        r.right - r.left, r.bottom - r.top, GetDpiForWindow(window), color, info.dwProcessId);
    return 0;
}

int StopStandIn() {
    const HWND window = FindStandIn();
    if (!window) {
        Say(L"ok: no stand-in taskbar stands");
        return 0;
    }
    UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, WindowProcess(window)));
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (process && WaitForSingleObject(process.get(), 15000) != WAIT_OBJECT_0) {
        Say(L"FAIL: the stand-in taskbar did not end");
        return 1;
    }
    Say(L"ok: the stand-in taskbar ended");
    return 0;
}

}  // namespace probe
