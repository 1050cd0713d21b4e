#include "support/program_copy.h"

#include "base/app_identity.h"

namespace testsupport {

ProgramCopy::ProgramCopy(const std::wstring& folder) : scratch_(folder), exe_(folder + L"\\Vornik.Kestrola.exe") {
    ok_ = scratch_.ok() && CopyProgramTo(folder);
}

bool ProgramCopy::Start(ChildProcess& process, const std::wstring& arguments) const {
    return process.Start(exe_, arguments);
}

HWND ProgramCopy::WaitForPopupWindow(const ChildProcess& process, DWORD timeoutMs) const {
    HWND popup = nullptr;
    WaitUntil(
        [&] {
            const auto windows = FindTopLevelWindows(process.id(), kMainWindowClass, kAppTitle);
            popup = windows.empty() ? nullptr : windows.front();
            return popup != nullptr;
        },
        timeoutMs);
    return popup;
}

ForegroundWindow::ForegroundWindow() {
    window_ = CreateWindowExW(0, L"STATIC", L"user's application", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr,
                              nullptr, nullptr, nullptr);
    TakeForeground();
}

bool ForegroundWindow::TakeForeground() {
    // What another program asked of this window meanwhile (the foreground
    // given back after a menu) is handled first, not later in the middle of
    // what follows.
    PumpMessages();
    // Asked again while waiting: Wine's X11 driver may still hand the
    // foreground to the desktop after a closed box had the input focus.
    return PumpUntil(
        [&] {
            if (IsForeground()) return true;
            SetForegroundWindow(window_);
            return false;
        },
        30000);
}

ForegroundWindow::~ForegroundWindow() {
    if (window_) DestroyWindow(window_);
}

ForegroundWatch::ForegroundWatch(HWND window) : window_(window) {
    thread_ = std::thread([this] {
        while (!stop_ && !seen_)
            if (GetForegroundWindow() == window_) seen_ = true;
    });
}

ForegroundWatch::~ForegroundWatch() {
    stop_ = true;
    thread_.join();
}

}  // namespace testsupport
