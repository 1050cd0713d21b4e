#pragma once
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cstdlib>

#include "reader/taskbar_snapshot.h"
#include "support/fake_shell.h"
#include "support/process.h"

// What the reader tests share: a message-only window on the test thread that
// records the reader's notices, and waits that pump this thread's messages
// while polling a condition against a deadline.

namespace readertest {

constexpr UINT kNotifyMessage = WM_APP + 1;

struct Notice {
    WPARAM what;
    ULONGLONG tick;
};

class NotifySink {
public:
    NotifySink() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &NotifySink::WindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        RegisterClassExW(&wc);  // already registered by an earlier sink: fine
        window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
    }
    ~NotifySink() {
        if (window_) DestroyWindow(window_);
    }
    NotifySink(const NotifySink&) = delete;
    NotifySink& operator=(const NotifySink&) = delete;

    HWND window() const { return window_; }
    const std::vector<Notice>& notices() const { return notices_; }
    size_t count(WPARAM what) const {
        size_t n = 0;
        for (const Notice& notice : notices_) n += notice.what == what ? 1 : 0;
        return n;
    }

private:
    static constexpr wchar_t kClassName[] = L"Kestrola.ReaderTest.Sink";

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<NotifySink*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == kNotifyMessage && self) {
            self->notices_.push_back({wParam, GetTickCount64()});
            return 0;
        }
        if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window_ = nullptr;
    std::vector<Notice> notices_;
};

using testsupport::PumpUntil;

// The standard desktop's primary taskbar, its indicator text block named
// `text` (a scenario literal, or null) in a colour of its own, so that a colour
// read is told from a default.
inline std::wstring primaryTaskbarFragment(const wchar_t* text) {
    std::wstring primary = fakeshell::StandardPrimary();
    const size_t line = primary.rfind(L'\n', primary.find(L"ref=indicator-text")) + 1;
    const size_t name = primary.find(L"name=\"ENG\"", line);
    primary.replace(name, wcslen(L"name=\"ENG\""), std::wstring(L"name=") + text);
    const size_t color = primary.find(L"color=0xFFFFFF", line);
    primary.replace(color, wcslen(L"color=0xFFFFFF"), L"color=0xF0E0D0");
    return primary;
}

// The standard desktop's secondary taskbar (its clock, ref secondary-tray,
// from x = 1800; application buttons up to x = 1355), and a vertical one on
// the right whose buttons end at y = 200 and whose clock starts at y = 900.
inline std::wstring secondaryTaskbarsFragment() {
    return fakeshell::StandardSecondary() + LR"(taskbar side secondary rect=1920,0,1968,1080
  element class=Windows.UI.Input.InputSite.WindowClass type=pane rect=1920,0,1968,1080
    element class=Taskbar.TaskbarFrameAutomationPeer id=TaskbarFrame type=pane rect=1920,0,1968,880
      element class=Taskbar.ItemsRepeater id=TaskbarFrameRepeater type=group rect=1920,100,1968,200
        element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Editor type=button name="Editor" rect=1920,100,1968,150
    element class=SystemTray.OmniButton id=SystemTrayIcon type=button name="Clock 12:00" rect=1920,900,1968,948
)";
}

inline std::wstring threeTaskbarScenario() { return primaryTaskbarFragment(L"\"ENG\"") + secondaryTaskbarsFragment(); }

// The DPI every window of the session has (the reader reads the taskbars'),
// checked against EXPECT_DPI when the run asks for a particular one.
inline UINT SessionDpi(HWND window) {
    const UINT dpi = GetDpiForWindow(window);
    char expected[16] = {};
    if (GetEnvironmentVariableA("EXPECT_DPI", expected, sizeof(expected)) > 0) {
        EXPECT_EQ(dpi, static_cast<UINT>(atoi(expected))) << "this run is meant for another DPI";
    }
    return dpi;
}

// The gap between a secondary taskbar's far edge and its tray when no tray
// element shows: 8 px at 96 DPI.
inline int32_t TrayMarginAt(UINT dpi) { return MulDiv(8, static_cast<int>(dpi), 96); }

// The last entry of a taskbar window in a snapshot; a test failure when there
// is none.
inline SecondaryTaskbarInfo EntryFor(const TaskbarSnapshot& snapshot, HWND window) {
    SecondaryTaskbarInfo found;
    bool seen = false;
    for (const SecondaryTaskbarInfo& entry : snapshot.taskbars) {
        if (entry.hwnd != window) continue;
        found = entry;
        seen = true;
    }
    EXPECT_TRUE(seen) << "no entry for taskbar window " << window;
    return found;
}

// The secondary taskbar windows in the order a top-level window search finds them.
inline std::vector<HWND> secondaryTaskbarsInSearchOrder() {
    std::vector<HWND> windows;
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, L"Shell_SecondaryTrayWnd", nullptr)) != nullptr) {
        windows.push_back(window);
    }
    return windows;
}

}  // namespace readertest
