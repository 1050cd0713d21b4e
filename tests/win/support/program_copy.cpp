#include "support/program_copy.h"

#include "app/app_identity.h"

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

namespace {
constexpr wchar_t kUserWindowClass[] = L"Kestrola.Test.UserApplication";
}

LRESULT CALLBACK ForegroundWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<ForegroundWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) ++self->activations_;
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return DefWindowProcW(window, message, wParam, lParam);
}

ForegroundWindow::ForegroundWindow() {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &ForegroundWindow::WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kUserWindowClass;
    RegisterClassExW(&windowClass);  // fails harmlessly when a test registered it before
    window_ = CreateWindowExW(0, kUserWindowClass, L"user's application", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100,
                              nullptr, nullptr, GetModuleHandleW(nullptr), this);
    SetForegroundWindow(window_);
    PumpUntil([&] { return IsForeground(); }, 5000);
}

ForegroundWindow::~ForegroundWindow() {
    if (window_) DestroyWindow(window_);
}

}  // namespace testsupport
