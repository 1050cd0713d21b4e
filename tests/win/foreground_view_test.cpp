// The foreground as one refresh sees it: which thread takes its keyboard
// input.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "base/unique_handle.h"
#include "overlay/foreground_view.h"
#include "support/process.h"

namespace {

constexpr wchar_t kFrameClass[] = L"ApplicationFrameWindow";
constexpr wchar_t kCoreClass[] = L"Windows.UI.Core.CoreWindow";

void RegisterPlainClass(const wchar_t* name) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    RegisterClassExW(&wc);  // fails harmlessly when already registered
}

// A Store app's core window, made inside `frame` by a thread of its own (the
// app's input thread), which runs until this object ends.
class CoreWindowThread {
public:
    explicit CoreWindowThread(HWND frame)
        : thread_([this, frame] {
              threadId_ = GetCurrentThreadId();
              window_ = CreateWindowExW(WS_EX_NOPARENTNOTIFY, kCoreClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50,
                                        frame, nullptr, GetModuleHandleW(nullptr), nullptr);
              made_ = true;
              MSG message;
              while (!stop_ && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
              if (window_) DestroyWindow(window_);
              ended_ = true;
          }) {}
    // The window's creation and destruction talk to the frame's thread (this
    // one): it handles its messages meanwhile.
    ~CoreWindowThread() {
        testsupport::PumpUntil([&] { return made_.load(); });
        stop_ = true;
        PostThreadMessageW(threadId_, WM_NULL, 0, 0);
        testsupport::PumpUntil([&] { return ended_.load(); });
        thread_.join();
    }
    CoreWindowThread(const CoreWindowThread&) = delete;
    CoreWindowThread& operator=(const CoreWindowThread&) = delete;

    // Waits (handling this thread's messages, which the creation may need)
    // until the window exists; null when it could not be made.
    HWND window() {
        testsupport::PumpUntil([&] { return made_.load(); });
        return window_;
    }
    DWORD threadId() const { return threadId_; }

private:
    std::atomic<bool> made_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
    std::thread thread_;
};

TEST(ForegroundView, StoreFrameWithoutItsCoreWindowYetIsLookedAtAgainUntilTheCoreComes) {
    RegisterPlainClass(kFrameClass);
    RegisterPlainClass(kCoreClass);
    UniqueWindow frame(CreateWindowExW(0, kFrameClass, L"Store app", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    ASSERT_TRUE(frame);

    // The frame is in front before the app has made its core window: for now
    // its own thread (the frame host's) is the answer.
    ForegroundView view;
    DWORD process = 0;
    view.BeginRefresh(frame.get());
    EXPECT_EQ(view.InputThread(process), GetCurrentThreadId());
    EXPECT_EQ(process, GetCurrentProcessId());

    // The core window comes while the same frame stays in front: the next
    // refreshes take the app's input thread, and keep it.
    CoreWindowThread core(frame.get());
    ASSERT_NE(core.window(), nullptr);
    for (int refresh = 0; refresh < 2; ++refresh) {
        view.BeginRefresh(frame.get());
        EXPECT_EQ(view.InputThread(process), core.threadId()) << "refresh " << refresh;
    }
}

}  // namespace
