#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/unique_handle.h"
#include "support/process.h"

// layout_target.exe, started beside the test executable: a foreground window
// of another process that records the WM_INPUTLANGCHANGEREQUEST messages it
// receives. The process is terminated by its handle when this object ends.
class LayoutTargetProcess {
public:
    struct Request {
        HWND window;
        WPARAM wParam;
        LPARAM lParam;
    };

    LayoutTargetProcess() = default;
    ~LayoutTargetProcess();
    LayoutTargetProcess(const LayoutTargetProcess&) = delete;
    LayoutTargetProcess& operator=(const LayoutTargetProcess&) = delete;

    // Starts the helper with a top-level window of `frameClass` (a class of
    // its own when empty) and, when `childClass` is given, a child of that
    // class; returns once the window exists and is the foreground window.
    bool Start(const std::wstring& frameClass = L"", const std::wstring& childClass = L"");

    HWND top() const { return top_; }
    // Makes the top window captionless and stands it at `rect`, as a video
    // player's full-screen window is.
    void MakeCaptionless(const RECT& rect) const;
    HWND child() const { return child_; }
    DWORD threadId() const { return threadId_; }

    // The requests received so far, waiting up to `timeoutMs` for at least
    // `count` of them.
    std::vector<Request> WaitForRequests(size_t count, DWORD timeoutMs = 30000) const;

private:
    std::vector<std::string> ReadReport() const;

    UniqueKernelHandle process_;
    std::wstring reportPath_;
    HWND top_ = nullptr;
    HWND child_ = nullptr;
    DWORD threadId_ = 0;
};
