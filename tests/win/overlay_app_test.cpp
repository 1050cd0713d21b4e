#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "app/app.h"
#include "support/fake_shell.h"
#include "support/process.h"

namespace {

constexpr DWORD kWaitMs = 15000;

// Counts the presentations that reached a window, per window.
class CountingObserver : public PresentObserver {
public:
    void OnPixels(HWND window, const RECT& rect, const uint32_t*, int, int) override {
        presented.push_back({window, rect});
    }
    size_t CountFor(HWND window) const {
        size_t count = 0;
        for (const auto& p : presented) count += p.window == window;
        return count;
    }
    struct Presentation {
        HWND window;
        RECT rect;
    };
    std::vector<Presentation> presented;
};

// The whole program in this process, against the fake shell: start-up up to
// the message loop, the test pumping the loop, and the teardown.
class OverlayAppTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registration.ok());
        ASSERT_TRUE(control.ok());
        liveAtStart = control.LiveObjects();
    }
    void TearDown() override {
        if (started) app.TearDown();
        g_app = nullptr;
    }

    void StartShell(const std::wstring& scenario = fakeshell::StandardScenario()) {
        ASSERT_TRUE(shell.Start(scenario)) << testing::PrintToString(shell.LastError());
    }
    void StartApp() {
        app.renderer.SetPresentObserver(&observer);
        ASSERT_EQ(app.Start(GetModuleHandleW(nullptr)), 0);
        started = true;
    }
    Overlay* OverlayOf(HWND taskbar) {
        for (const auto& overlay : app.overlays)
            if (overlay->taskbar == taskbar) return overlay.get();
        return nullptr;
    }
    bool PumpUntilShown(HWND taskbar, DWORD timeoutMs = kWaitMs) {
        return testsupport::PumpUntil(
            [&] {
                Overlay* overlay = OverlayOf(taskbar);
                return overlay && overlay->shown && IsWindowVisible(overlay->hwnd);
            },
            timeoutMs);
    }

    fakeshell::DoubleRegistration registration;
    fakeshell::DoubleControl control;
    fakeshell::FakeShell shell;
    CountingObserver observer;
    App app;
    bool started = false;
    LONG liveAtStart = 0;
};

TEST_F(OverlayAppTest, OverlayAppearsOnTheSecondaryTaskbar) {
    StartShell();
    StartApp();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntilShown(secondary));
}

}  // namespace
