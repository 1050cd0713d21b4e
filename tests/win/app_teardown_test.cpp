#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <vector>

#include "app/app.h"
#include "support/fake_shell.h"

namespace {

// What the running program had, noted from inside its message loop.
struct Running {
    App* app = nullptr;
    HWND messageWindow = nullptr;
    HWND popupWindow = nullptr;
    std::vector<HWND> overlayWindows;
    HWINEVENTHOOK hooks[3] = {};
    ULONGLONG deadline = 0;
    bool noted = false;
};
Running g_running;

// A timer of the test thread, dispatched by App::Run's own loop: once an
// overlay is shown (or the deadline passed) it notes what exists and asks
// the program to quit the way another process would.
void CALLBACK NoteAndQuit(HWND, UINT, UINT_PTR, DWORD) {
    App& app = *g_running.app;
    bool shown = false;
    for (const auto& overlay : app.overlays) shown = shown || overlay->shown;
    if (g_running.noted || (!shown && GetTickCount64() < g_running.deadline)) return;
    g_running.noted = true;
    g_running.messageWindow = app.messageWindow;
    g_running.popupWindow = app.popupWindow;
    for (const auto& overlay : app.overlays) g_running.overlayWindows.push_back(overlay->hwnd);
    g_running.hooks[0] = app.foregroundHook;
    g_running.hooks[1] = app.captureHook;
    g_running.hooks[2] = app.reorderHook;
    PostMessageW(app.popupWindow, WM_REMOTE_QUIT, 0, 0);
}

}  // namespace

TEST(AppTeardown, RunLeavesNoWindowHookTimerClassOrAutomationObjectBehind) {
    fakeshell::DoubleRegistration registration;
    fakeshell::DoubleControl control;
    fakeshell::FakeShell shell;
    ASSERT_TRUE(registration.ok());
    ASSERT_TRUE(shell.Start(fakeshell::StandardScenario())) << testing::PrintToString(shell.LastError());
    const LONG liveAtStart = control.LiveObjects();

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);  // a second App in the same process starts as well
        App app;
        g_running = {};
        g_running.app = &app;
        g_running.deadline = GetTickCount64() + 15000;
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, NoteAndQuit);
        const int exitCode = app.Run(instance);
        KillTimer(nullptr, timer);

        EXPECT_EQ(exitCode, 0);
        ASSERT_TRUE(g_running.noted);
        ASSERT_EQ(g_running.overlayWindows.size(), 1u);
        EXPECT_TRUE(app.overlays.empty());
        for (HWND window : g_running.overlayWindows) EXPECT_FALSE(IsWindow(window));
        EXPECT_FALSE(IsWindow(g_running.messageWindow));
        EXPECT_FALSE(IsWindow(g_running.popupWindow));
        // A timer of a destroyed window cannot be killed; one still set could.
        EXPECT_FALSE(KillTimer(g_running.messageWindow, TIMER_REFRESH));
        for (HWINEVENTHOOK hook : g_running.hooks) {
            ASSERT_NE(hook, nullptr);
            EXPECT_FALSE(UnhookWinEvent(hook));
        }
        WNDCLASSEXW info = {};
        info.cbSize = sizeof(info);
        EXPECT_FALSE(GetClassInfoExW(instance, kMainWindowClass, &info));
        EXPECT_FALSE(GetClassInfoExW(instance, kOverlayWindowClass, &info));
        // The reader let go of every UI Automation object before Run returned.
        EXPECT_EQ(control.LiveObjects(), liveAtStart);
    }
}
