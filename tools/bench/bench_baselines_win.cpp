// The baselines the program is measured against: an idle message loop, the
// reader's passes alone, and the minimal client (with or without the
// renderer's device).
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <vector>

#include "app/app.h"
#include "reader/taskbar_reader.h"
#include "reader/taskbar_scanner_win.h"
#include "tools/bench/bench_tool.h"
#include "tools/desktop/two_monitor_desktop.h"

namespace bench {
namespace {

LRESULT CALLBACK IdleWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == 2) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int IdleLoop(int seconds) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = IdleWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Vornik.Kestrola.Bench.Idle";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    if (!window) return 1;
    SetTimer(window, 1, REFRESH_PERIOD_MS, nullptr);
    SetTimer(window, 2, static_cast<UINT>(seconds) * 1000, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    DestroyWindow(window);
    return 0;
}

int Floor(int seconds) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    int passes = 0;
    {
        TaskbarScanner scanner;
        if (!scanner.openAutomation()) return 1;
        HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
        while (GetTickCount64() < end) {
            TaskbarSnapshot next;
            scanner.runPass(never, next);
            ++passes;
            WaitForSingleObject(never, kReaderIdleMs);
        }
        CloseHandle(never);
    }
    CoUninitialize();
    std::printf("floor_passes=%d\n", passes);
    return 0;
}

namespace {

LRESULT CALLBACK QuietWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kNotice) return 0;  // reader passes: the minimal client does nothing more
    return DefWindowProcW(window, message, wParam, lParam);
}

// A shown topmost layered tool window with a few pixels of content, as an
// overlay is.
HWND LayeredWindow(HINSTANCE instance, const wchar_t* className, int x, int y) {
    HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE, className,
                                  L"", WS_POPUP, x, y, 8, 8, nullptr, nullptr, instance, nullptr);
    if (!window) return nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 8;
    info.bmiHeader.biHeight = -8;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    for (int i = 0; i < 64; ++i) static_cast<uint32_t*>(bits)[i] = 0x01000000;
    POINT destination = {x, y}, source = {0, 0};
    SIZE size = {8, 8};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(window, screen, &destination, &size, memory, &source, 0, &blend, ULW_ALPHA);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}

}  // namespace

// The floor a refresh cycle can reach: the message loop, the taskbar set, the
// foreground window once (and the rectangle of an application in front, for
// the full-screen rule), each taskbar's rectangle, visibility and DPI, the
// z-order walk from its overlay, the theme once a second. The real reader
// thread runs beside it; its notices cost only their delivery.
int Minimal(int seconds, const wchar_t* tidFile, bool withRenderer) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = QuietWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"Vornik.Kestrola.Bench.Minimal";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    HWND overlays[2] = {LayeredWindow(instance, wc.lpszClassName, desktop::kHorizontalTaskbar.left + 700,
                                      desktop::kHorizontalTaskbar.top),
                        LayeredWindow(instance, wc.lpszClassName, desktop::kVerticalTaskbar.left,
                                      desktop::kVerticalTaskbar.top + 900)};
    Renderer renderer;
    if (withRenderer) {
        PaintStyle style;
        style.fontFamily = L"Segoe UI";
        style.fontSize = 12.0f;
        const std::vector<TextRun> runs = {{L"ENG", {2.0f, 2.0f, 30.0f, 20.0f}}};
        if (!renderer.CreateFactories()) return 1;
        for (HWND overlay : overlays) {
            RECT rect;
            if (!overlay || !GetWindowRect(overlay, &rect)) return 1;
            rect.right = rect.left + 32;
            rect.bottom = rect.top + 22;
            if (!renderer.Present(overlay, rect, runs, style)) return 1;
        }
    }
    TaskbarReader reader;
    if (!window || !overlays[0] || !overlays[1] || !reader.start(window, kNotice)) return 1;
    WriteNumberFile(tidFile, GetCurrentThreadId());
    SetTimer(window, 1, REFRESH_PERIOD_MS, nullptr);
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    ULONGLONG lastTheme = 0;
    volatile LONG sink = 0;
    MSG msg;
    while (GetTickCount64() < end && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message != WM_TIMER || msg.hwnd != window) {
            DispatchMessageW(&msg);
            continue;
        }
        const ULONGLONG now = GetTickCount64();
        if (now - lastTheme >= 1000) {
            DWORD light = 1, size = sizeof(light);
            RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                         L"SystemUsesLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
            lastTheme = now;
            sink = sink + static_cast<LONG>(light);
        }
        HWND taskbars[4] = {};
        size_t count = 0;
        for (HWND found = nullptr; count < 4 && (found = FindWindowExW(nullptr, found, L"Shell_SecondaryTrayWnd",
                                                                       nullptr));)
            taskbars[count++] = found;
        // The full-screen rule reads the rectangle of an application in front
        // on every refresh: it may come to cover its monitor without a
        // foreground change.
        const HWND front = GetForegroundWindow();
        RECT frontRect;
        if (front && front != GetDesktopWindow() && GetWindowRect(front, &frontRect))
            sink = sink + static_cast<LONG>(frontRect.left);
        for (size_t i = 0; i < count && i < 2; ++i) {
            RECT rect;
            if (!GetWindowRect(taskbars[i], &rect)) continue;
            if (!(GetWindowLongW(taskbars[i], GWL_STYLE) & WS_VISIBLE)) continue;
            sink = sink + static_cast<LONG>(GetDpiForWindow(taskbars[i]) + rect.left);
            for (HWND above = GetWindow(overlays[i], GW_HWNDPREV); above && above != taskbars[i];
                 above = GetWindow(above, GW_HWNDPREV)) {
            }
        }
    }
    reader.stop();
    DestroyWindow(overlays[0]);
    DestroyWindow(overlays[1]);
    DestroyWindow(window);
    return 0;
}

}  // namespace bench
