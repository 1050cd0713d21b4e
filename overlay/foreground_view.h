#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

class MonitorLookup;

// The foreground window as one refresh sees it, shared by the layout
// detection and every overlay's full-screen test. The handle is read once per
// refresh; the rectangle, style and monitor at most once per refresh and only
// when asked; the class name, the thread and process that take its keyboard
// input are kept per handle until the foreground changes. UI thread only.
class ForegroundView {
public:
    // Starts a refresh with the current foreground window (may be null).
    void BeginRefresh(HWND foreground);

    HWND window() const { return window_; }
    // The desktop window itself, in front when nothing else is.
    bool IsDesktop() const;
    // False when the rectangle cannot be read.
    bool Rect(RECT& rect);
    const std::wstring& ClassName();
    uint32_t Style();
    HMONITOR Monitor(MonitorLookup& monitors);
    // The window that takes the foreground's keyboard input (a Store app's
    // core window inside its frame) and its thread and process; thread 0
    // when they cannot be read.
    DWORD InputThread(DWORD& processId);

private:
    HWND window_ = nullptr;
    // Kept while the handle stays in front.
    bool classRead_ = false;
    std::wstring className_;
    bool inputRead_ = false;
    DWORD inputThread_ = 0;
    DWORD inputProcess_ = 0;
    // Read at most once per refresh.
    bool rectAsked_ = false;
    bool rectRead_ = false;
    RECT rect_{};
    bool styleRead_ = false;
    uint32_t style_ = 0;
    bool monitorRead_ = false;
    HMONITOR monitor_ = nullptr;
};
