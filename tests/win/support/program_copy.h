#pragma once
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "support/files.h"
#include "support/process.h"

// The real executable copied into a folder of its own in the prefix, so that
// an uninstall can delete it (and its folder) without touching the build.
namespace testsupport {

class ProgramCopy {
public:
    // `folder` is created (with its parents) and removed at the end, with
    // whatever is still in it.
    explicit ProgramCopy(const std::wstring& folder);
    bool ok() const { return ok_; }
    const std::wstring& folder() const { return scratch_.path(); }
    const std::wstring& exe() const { return exe_; }

    bool Start(ChildProcess& process, const std::wstring& arguments = L"") const;
    // The running instance's hidden top-level window, once it is up.
    HWND WaitForPopupWindow(const ChildProcess& process, DWORD timeoutMs) const;

private:
    ScratchFolder scratch_;
    std::wstring exe_;
    bool ok_ = false;
};

// A visible window of the test's own that holds the foreground, as the
// user's application would while the program's menu opens.
class ForegroundWindow {
public:
    ForegroundWindow();
    ~ForegroundWindow();
    ForegroundWindow(const ForegroundWindow&) = delete;
    ForegroundWindow& operator=(const ForegroundWindow&) = delete;
    HWND get() const { return window_; }
    bool IsForeground() const { return GetForegroundWindow() == window_; }
    // The user clicks back into the window: it becomes the foreground again.
    bool TakeForeground();

private:
    HWND window_ = nullptr;
};

// Watches on a thread of its own, for as long as it lives, whether a window
// becomes the foreground window even for a moment: when a message box closes,
// Wine's X11 driver may hand the foreground on to the desktop within
// milliseconds of the program giving it back.
class ForegroundWatch {
public:
    explicit ForegroundWatch(HWND window);
    ~ForegroundWatch();
    ForegroundWatch(const ForegroundWatch&) = delete;
    ForegroundWatch& operator=(const ForegroundWatch&) = delete;
    bool seen() const { return seen_; }

private:
    HWND window_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> seen_{false};
    std::thread thread_;
};

}  // namespace testsupport
