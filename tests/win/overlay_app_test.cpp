#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "base/same_rect.h"
#include "layout/layout_choice.h"
#include "layout/layout_label.h"
#include "support/app_in_process.h"
#include "support/fake_shell.h"
#include "support/layout_target_process.h"
#include "support/menus.h"
#include "support/process.h"
#include "support/program_fixture.h"
#include "support/renderer_fixture.h"

namespace {

// What the program's overlay of `window` holds: its first line, theme and mouse state.
std::string OverlayState(HWND window) {
    if (!g_app) return {};
    for (const auto& overlay : g_app->overlays) {
        if (overlay->hwnd != window) continue;
        std::string text = testing::PrintToString(overlay->runs.empty() ? std::wstring() : overlay->runs[0].text);
        const PaintStyle& style = overlay->style;
        text += style.dark ? " dark" : " light";
        if (style.backplate) text += " backplate";
        if (overlay->hot) text += " hot";
        if (overlay->pressed) text += " pressed";
        return text;
    }
    return {};
}

// Every presentation that reached a window: which window, where, and what
// its overlay held then (for the message of a test that sees one too many).
class PresentationLog : public PresentObserver {
public:
    void OnPixels(HWND window, const RECT& rect, const uint32_t* pixels, int width, int height) override {
        // Premultiplied BGRA: alpha in the top byte.
        size_t opaque = 0;
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        for (size_t i = 0; i < count; ++i) opaque += (pixels[i] >> 24) >= 200;
        presented.push_back({window, rect, count ? static_cast<double>(opaque) / static_cast<double>(count) : 0.0,
                             OverlayState(window)});
    }
    size_t CountFor(HWND window) const {
        size_t count = 0;
        for (const auto& p : presented) count += p.window == window;
        return count;
    }
    struct Presentation {
        HWND window;
        RECT rect;
        double opaqueShare;  // of its pixels, those with alpha 200 or more
        std::string state;
    };
    // The presentations of `window` after the first `skip` of them, a line each.
    std::string DescribeFor(HWND window, size_t skip) const {
        std::string text;
        size_t seen = 0;
        for (const auto& p : presented) {
            if (p.window != window || seen++ < skip) continue;
            text += "  [" + std::to_string(p.rect.left) + "," + std::to_string(p.rect.top) + " " +
                    std::to_string(p.rect.right - p.rect.left) + "x" + std::to_string(p.rect.bottom - p.rect.top) +
                    "] " + p.state + "\n";
        }
        return text;
    }
    const Presentation* LastFor(HWND window) const {
        for (auto p = presented.rbegin(); p != presented.rend(); ++p)
            if (p->window == window) return &*p;
        return nullptr;
    }
    std::vector<Presentation> presented;
};

class OverlayAppTest : public AppInProcess {
protected:
    void StartApp() { AppInProcess::StartApp(&log); }
    // With the standard indicator button (48 wide at DPI 96, gap 4), a
    // horizontal taskbar with its tray at x 900 carries the overlay at
    // (900 - 4 - 48, top, 900 - 4, bottom).
    bool ShownBeforeTheTray(HWND taskbar) {
        if (!Shown(taskbar)) return false;
        const RECT bar = WindowRect(taskbar);
        return SameRect(WindowRect(OverlayOf(taskbar)->hwnd), {848, bar.top, 896, bar.bottom});
    }
    // Lets a reader pass and a few refreshes run.
    void PumpAWhile(DWORD ms) { testsupport::PumpUntil([] { return false; }, ms); }
    std::vector<HWND> OverlayWindows() {
        return testsupport::FindTopLevelWindows(GetCurrentProcessId(), kOverlayWindowClass);
    }
    std::wstring OwnLabel() const {
        return MakeLayoutLabel(LayoutLanguageId(reinterpret_cast<uintptr_t>(app.currentLayout)));
    }

    PresentationLog log;
};

TEST_F(OverlayAppTest, OneOverlayPerSecondaryTaskbarAsTaskbarsComeAndGo) {
    StartShell();
    StartApp();
    const HWND first = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(first); }));
    PumpAWhile(700);
    const size_t firstBefore = log.CountFor(OverlayOf(first)->hwnd);
    // Taskbars are added: the overlay already shown is not presented again.
    ASSERT_TRUE(shell.AddTaskbar(fakeshell::SecondaryTaskbarScenario(L"second", {0, 100, 1920, 148}, 900)));
    ASSERT_TRUE(shell.AddTaskbar(fakeshell::SecondaryTaskbarScenario(L"third", {0, 200, 1920, 248}, 900)));
    const HWND second = shell.Taskbar(L"second");
    const HWND third = shell.Taskbar(L"third");
    ASSERT_TRUE(PumpUntil(
        [&] { return ShownBeforeTheTray(first) && ShownBeforeTheTray(second) && ShownBeforeTheTray(third); }));
    PumpAWhile(700);
    EXPECT_EQ(log.CountFor(OverlayOf(first)->hwnd), firstBefore) << log.DescribeFor(OverlayOf(first)->hwnd, firstBefore);
    ASSERT_EQ(app.overlays.size(), 3u);
    EXPECT_EQ(OverlayWindows().size(), 3u);

    // The middle one goes: its overlay window with it; the others keep their
    // order and are not presented again.
    const HWND middleOverlay = OverlayOf(second)->hwnd;
    const HWND firstOverlay = OverlayOf(first)->hwnd;
    const HWND thirdOverlay = OverlayOf(third)->hwnd;
    PumpAWhile(700);
    const size_t firstCount = log.CountFor(firstOverlay);
    const size_t thirdCount = log.CountFor(thirdOverlay);
    ASSERT_TRUE(shell.RemoveTaskbar(L"second"));
    ASSERT_TRUE(PumpUntil([&] { return app.overlays.size() == 2; }));
    EXPECT_FALSE(IsWindow(middleOverlay));
    EXPECT_EQ(app.overlays[0]->taskbar, first);
    EXPECT_EQ(app.overlays[1]->taskbar, third);
    PumpAWhile(700);
    EXPECT_EQ(log.CountFor(firstOverlay), firstCount) << log.DescribeFor(firstOverlay, firstCount);
    EXPECT_EQ(log.CountFor(thirdOverlay), thirdCount) << log.DescribeFor(thirdOverlay, thirdCount);
    EXPECT_EQ(OverlayWindows().size(), 2u);

    // A shell restart: new taskbar windows, new overlays, none of the old ones.
    ASSERT_TRUE(shell.Restart());
    const HWND newFirst = shell.Taskbar(L"secondary");
    const HWND newThird = shell.Taskbar(L"third");
    ASSERT_TRUE(PumpUntil([&] { return ShownBeforeTheTray(newFirst) && ShownBeforeTheTray(newThird); }));
    EXPECT_EQ(app.overlays.size(), 2u);
    EXPECT_FALSE(IsWindow(firstOverlay));
    EXPECT_FALSE(IsWindow(thirdOverlay));
    EXPECT_EQ(OverlayWindows().size(), 2u);

    // The shell down: no overlay at all; up again: one per taskbar.
    ASSERT_TRUE(shell.TaskbarsDown());
    ASSERT_TRUE(PumpUntil([&] { return app.overlays.empty(); }));
    EXPECT_TRUE(OverlayWindows().empty());
    ASSERT_TRUE(shell.TaskbarsUp());
    ASSERT_TRUE(PumpUntil(
        [&] { return ShownBeforeTheTray(shell.Taskbar(L"secondary")) && ShownBeforeTheTray(shell.Taskbar(L"third")); }));
    EXPECT_EQ(app.overlays.size(), 2u);
    EXPECT_EQ(OverlayWindows().size(), 2u);
}

TEST_F(OverlayAppTest, IdleDesktopCausesNoPresentationAndNoMove) {
    StartShell();
    StartApp();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary); }));
    // The reader's first passes come quickly after start-up; let them pass.
    PumpAWhile(1000);
    const size_t count = log.presented.size();
    const HWND overlay = OverlayOf(secondary)->hwnd;
    const RECT before = WindowRect(overlay);
    PumpAWhile(10000);
    EXPECT_EQ(log.presented.size(), count) << log.DescribeFor(overlay, 0);
    EXPECT_TRUE(SameRect(WindowRect(overlay), before));
    EXPECT_TRUE(IsWindowVisible(overlay));
}

TEST_F(OverlayAppTest, IndicatorTextIsFollowedAndReplacedByTheOwnLabelWhenItGoes) {
    StartShell();
    StartApp();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary); }));
    Overlay& overlay = *OverlayOf(secondary);
    ASSERT_EQ(overlay.runs.size(), 1u);
    EXPECT_EQ(overlay.runs[0].text, L"ENG");

    const size_t before = log.CountFor(overlay.hwnd);
    ASSERT_TRUE(shell.SetName(L"indicator-text", L"DEU"));
    // One reader period (500 ms) and one refresh (100 ms), with room for a slow machine.
    ASSERT_TRUE(PumpUntil([&] { return overlay.runs.size() == 1 && overlay.runs[0].text == L"DEU"; }, 3000));
    EXPECT_GT(log.CountFor(overlay.hwnd), before);

    // The indicator goes: the program's own label where the text was.
    const RECT rect = overlay.rect;
    const RectF line = overlay.runs[0].rect;
    ASSERT_TRUE(shell.RemoveElement(L"indicator"));
    ASSERT_TRUE(PumpUntil([&] { return overlay.runs.size() == 1 && overlay.runs[0].text == OwnLabel(); }));
    EXPECT_TRUE(SameRect(overlay.rect, rect));
    EXPECT_EQ(overlay.runs[0].rect.left, line.left);
    EXPECT_EQ(overlay.runs[0].rect.top, line.top);
    EXPECT_EQ(overlay.runs[0].rect.right, line.right);
    EXPECT_EQ(overlay.runs[0].rect.bottom, line.bottom);
    EXPECT_TRUE(IsWindowVisible(overlay.hwnd));
}

TEST_F(OverlayAppTest, NeverFoundIndicatorGivesTheMeasuredLabelOnBothOrientations) {
    // A horizontal taskbar 40 high with the tray at 700, and a vertical one 75
    // wide with the tray at y 900. At DPI 96: gap 4.
    StartShell(fakeshell::PrimaryWithoutIndicator() + fakeshell::SecondaryTaskbarScenario(L"wide", {0, 560, 900, 600}, 700) +
               fakeshell::SecondaryTaskbarScenario(L"side", {1845, 0, 1920, 1032}, 900));
    StartApp();
    const HWND wide = shell.Taskbar(L"wide");
    const HWND side = shell.Taskbar(L"side");
    ASSERT_TRUE(PumpUntil([&] { return Shown(wide) && Shown(side); }));
    const std::wstring label = OwnLabel();
    const float measured = app.renderer.MeasureTextWidth(label, L"Segoe UI", 12.0f);
    ASSERT_GT(measured, 0.0f);
    const LONG width = static_cast<LONG>(std::ceil(measured)) + 16;

    const Overlay& horizontal = *OverlayOf(wide);
    EXPECT_TRUE(SameRect(WindowRect(horizontal.hwnd), {700 - 4 - width, 560, 700 - 4, 600}));
    ASSERT_EQ(horizontal.runs.size(), 1u);
    EXPECT_EQ(horizontal.runs[0].text, label);
    // Line top (40 − 16) / 2 = 12; the right edge uses the unrounded width.
    EXPECT_FLOAT_EQ(horizontal.runs[0].rect.left, 8.0f);
    EXPECT_FLOAT_EQ(horizontal.runs[0].rect.top, 12.0f);
    EXPECT_FLOAT_EQ(horizontal.runs[0].rect.right, measured + 8.0f);
    EXPECT_FLOAT_EQ(horizontal.runs[0].rect.bottom, 28.0f);
    EXPECT_EQ(horizontal.style.fontFamily, L"Segoe UI");
    EXPECT_FLOAT_EQ(horizontal.style.fontSize, 12.0f);
    // Dark theme (set up): white text.
    EXPECT_TRUE(horizontal.style.dark);
    EXPECT_FLOAT_EQ(horizontal.style.textColor.r, 1.0f);

    // Vertical: centred across (truncating), 32 high, ending the gap above the tray.
    const Overlay& vertical = *OverlayOf(side);
    const LONG x = 1845 + (75 - width) / 2;
    EXPECT_TRUE(SameRect(WindowRect(vertical.hwnd), {x, 900 - 4 - 32, x + width, 900 - 4}));
    // The label's line from the margin down, and drawn.
    ASSERT_EQ(vertical.runs.size(), 1u);
    EXPECT_FLOAT_EQ(vertical.runs[0].rect.top, 8.0f);
    EXPECT_FLOAT_EQ(vertical.runs[0].rect.bottom, 24.0f);
    for (const Overlay* overlay : {&horizontal, &vertical}) {
        const auto* last = log.LastFor(overlay->hwnd);
        ASSERT_NE(last, nullptr);
        EXPECT_GT(last->opaqueShare, 0.0) << "no text drawn";
    }
}

TEST_F(OverlayAppTest, VerticalTaskbarTakesTheIndicatorButtonsSize) {
    // The indicator button is 48 × 48 at DPI 96.
    StartShell(fakeshell::StandardScenario() + fakeshell::SecondaryTaskbarScenario(L"side", {1845, 0, 1920, 1032}, 900));
    StartApp();
    const HWND side = shell.Taskbar(L"side");
    ASSERT_TRUE(PumpUntil([&] { return Shown(side); }));
    const LONG x = 1845 + (75 - 48) / 2;
    EXPECT_TRUE(SameRect(WindowRect(OverlayOf(side)->hwnd), {x, 900 - 4 - 48, x + 48, 900 - 4}));
}

TEST_F(OverlayAppTest, HiddenWhileTheTaskbarCannotCarryItAndBackWithoutANewPresentation) {
    StartShell();
    StartApp();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary); }));
    Overlay& overlay = *OverlayOf(secondary);
    PumpAWhile(1000);
    const size_t count = log.CountFor(overlay.hwnd);

    struct Case {
        const wchar_t* what;
        const wchar_t* hide;
        const wchar_t* restore;
    };
    const Case cases[] = {
        {L"taskbar hidden", L"hide secondary", L"show secondary"},
        // Auto-hidden: a 4 px strip left on the monitor.
        {L"taskbar slid off its monitor", L"move secondary 0,-44,1920,4", L"move secondary 0,0,1920,48"},
        {L"42 of 48 rows on", L"move secondary 0,-6,1920,42", L"move secondary 0,0,1920,48"},
        // The tray starts at 40: the overlay would begin left of the taskbar.
        {L"no room before the tray", L"set secondary-tray rect=40,0,88,48", L"set secondary-tray rect=900,0,948,48"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.what)));
        ASSERT_TRUE(shell.Send(c.hide)) << testing::PrintToString(shell.LastError());
        EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(overlay.hwnd) && !overlay.shown; }));
        ASSERT_TRUE(shell.Send(c.restore));
        // Shown again in its place.
        EXPECT_TRUE(PumpUntil([&] { return ShownBeforeTheTray(secondary); }));
        PumpAWhile(700);
        EXPECT_EQ(log.CountFor(overlay.hwnd), count) << log.DescribeFor(overlay.hwnd, count);
    }

    // 44 of 48 rows (over 90 %) on its monitor still carry the overlay, moved with the taskbar.
    ASSERT_TRUE(shell.Send(L"move secondary 0,-4,1920,44"));
    EXPECT_TRUE(PumpUntil(
        [&] { return Shown(secondary) && SameRect(WindowRect(overlay.hwnd), {848, -4, 896, 44}); }));
}

TEST_F(OverlayAppTest, OverlayMovingFromUnderARestingCursorDropsItsHoverLook) {
    StartShell();
    StartApp();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary); }));
    Overlay& overlay = *OverlayOf(secondary);
    // The cursor rests on the overlay, which is lit (as after a mouse move).
    SetCursorPos((overlay.rect.left + overlay.rect.right) / 2, (overlay.rect.top + overlay.rect.bottom) / 2);
    overlay.hot = true;
    const size_t before = log.CountFor(overlay.hwnd);
    // The tray moves 200 px on: the overlay leaves the cursor behind, which
    // sends no leave notice.
    ASSERT_TRUE(shell.Send(L"set secondary-tray rect=1100,0,1148,48"));
    ASSERT_TRUE(PumpUntil([&] { return overlay.rect.left >= 1000; }));
    EXPECT_FALSE(overlay.hot);
    EXPECT_GT(log.CountFor(overlay.hwnd), before);
    testsupport::ParkCursorAwayFromOverlays();
}

TEST_F(OverlayAppTest, PressLostToAnotherCaptureIsReleasedAndRedrawn) {
    StartShell();
    StartApp();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary); }));
    Overlay& overlay = *OverlayOf(secondary);
    PumpAWhile(300);
    const size_t before = log.CountFor(overlay.hwnd);
    SendMessageW(overlay.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_TRUE(overlay.pressed);
    EXPECT_EQ(GetCapture(), overlay.hwnd);
    EXPECT_EQ(log.CountFor(overlay.hwnd), before + 1);

    // Another window takes the mouse: no click, the pressed look goes.
    const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                       nullptr);
    SetCapture(other);
    EXPECT_FALSE(overlay.pressed);
    EXPECT_EQ(log.CountFor(overlay.hwnd), before + 2);
    EXPECT_EQ(app.lastSwitchTick, 0u);
    // The release that follows finds nothing pressed.
    ReleaseCapture();
    SendMessageW(overlay.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(log.CountFor(overlay.hwnd), before + 2);
    DestroyWindow(other);
}

// The correction limit's clock, moved by the test.
uint64_t g_testNow = 0;
uint64_t TestClock() { return g_testNow; }

TEST_F(OverlayAppTest, TwentyCorrectionsASecondOverARealTaskbarThenATwoSecondPause) {
    StartShell();
    StartApp();
    const HWND taskbar = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(taskbar); }));
    Overlay& overlay = *OverlayOf(taskbar);
    const auto overlayAbove = [&] {
        for (HWND above = GetWindow(overlay.hwnd, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
            if (above == taskbar) return false;
        return true;
    };
    // The shell's thread applies the raise; a message to it waits for that.
    // No message of this thread is handled in between, so only the calls
    // below correct the z-order.
    const auto raise = [&] {
        SetWindowPos(taskbar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(taskbar, WM_NULL, 0, 0, SMTO_BLOCK, 2000, &ignored);
    };
    // Raised and corrected `times` times at the test clock's time; how many
    // corrections were made.
    const auto raiseAndCorrect = [&](int times) {
        int corrected = 0;
        for (int i = 0; i < times; ++i) {
            raise();
            EXPECT_FALSE(overlayAbove()) << i;
            overlay.KeepAboveTaskbar();
            corrected += overlayAbove();
        }
        return corrected;
    };
    // A fresh one-second window, on a clock far from the real one's counts.
    overlay.zorderClock = &TestClock;
    g_testNow = 10'000'000;
    // Twenty within 999 ms of the first, then none for two seconds.
    EXPECT_EQ(raiseAndCorrect(19), 19);
    g_testNow += 999;
    EXPECT_EQ(raiseAndCorrect(3), 1);
    const uint64_t pauseStart = g_testNow;
    g_testNow = pauseStart + 1999;
    EXPECT_EQ(raiseAndCorrect(1), 0);
    // The next correction comes once the pause is over.
    g_testNow = pauseStart + 2000;
    EXPECT_EQ(raiseAndCorrect(1), 1);
    overlay.zorderClock = &SystemMilliseconds;
}

TEST_F(OverlayAppTest, CaptionlessWindowCoveringTheMonitorHidesTheOverlay) {
    StartShell();
    StartApp();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary); }));
    const HWND overlay = OverlayOf(secondary)->hwnd;

    LayoutTargetProcess player;
    ASSERT_TRUE(player.Start());
    const HWND window = player.top();
    SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE));
    SetWindowPos(window, nullptr, 0, 0, 1920, 1080, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ASSERT_EQ(GetForegroundWindow(), window);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(overlay); }));

    // A maximized window with its caption is an ordinary window.
    SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ShowWindow(window, SW_MAXIMIZE);
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(window) != FALSE; }, 3000));
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(overlay) != FALSE; }));
}

TEST_F(OverlayAppTest, ThemeSwitchRecoloursAnIndicatorWithoutItsOwnColour) {
    testsupport::SetUserDword(kThemeKey, kLightThemeValue, 1);
    StartShell();
    ASSERT_TRUE(shell.SetAttributes(L"indicator-text", L"color=unsupported"));
    StartApp();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary); }));
    Overlay& overlay = *OverlayOf(secondary);
    EXPECT_FALSE(overlay.style.dark);
    EXPECT_FLOAT_EQ(overlay.style.textColor.r, 0.0f);
    EXPECT_FLOAT_EQ(overlay.style.textColor.a, 0.894f);

    const size_t before = log.CountFor(overlay.hwnd);
    testsupport::SetUserDword(kThemeKey, kLightThemeValue, 0);
    // The theme is read at most once a second.
    ASSERT_TRUE(PumpUntil([&] { return overlay.style.dark; }, 2500));
    EXPECT_FLOAT_EQ(overlay.style.textColor.r, 1.0f);
    EXPECT_FLOAT_EQ(overlay.style.textColor.a, 1.0f);
    EXPECT_GT(log.CountFor(overlay.hwnd), before);

    // A value of another type is unreadable, and unreadable is light, even
    // when its bytes are a zero.
    const BYTE zeros[4] = {};
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kThemeKey, kLightThemeValue, REG_BINARY, zeros, sizeof(zeros)),
              ERROR_SUCCESS);
    EXPECT_TRUE(PumpUntil([&] { return !overlay.style.dark; }, 2500));
    EXPECT_FALSE(app.darkTaskbar);
}

}  // namespace

namespace {

// A refresh asked for while a refresh runs (here from inside the presentation
// it makes, as a notice dispatched during a wait in it would be) does
// nothing: no presentation inside a presentation, no second overlay.
class NestedRefreshRequest : public PresentObserver {
public:
    void OnPixels(HWND, const RECT&, const uint32_t*, int, int) override {
        ++depth;
        deepest = depth > deepest ? depth : deepest;
        if (depth == 1 && app) {
            ++requests;
            app->Refresh();
        }
        --depth;
    }
    App* app = nullptr;
    int depth = 0;
    int deepest = 0;
    int requests = 0;
};

TEST_F(OverlayAppTest, RefreshRequestedDuringARefreshDoesNothing) {
    StartShell();
    NestedRefreshRequest nested;
    nested.app = &app;
    app.renderer.SetPresentObserver(&nested);
    ASSERT_EQ(app.Start(GetModuleHandleW(nullptr)), 0);
    started = true;
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary) && nested.requests > 0; }));
    // A change the next refresh presents, with a request inside it again.
    ASSERT_TRUE(shell.SetName(L"indicator-text", L"DEU"));
    const int before = nested.requests;
    ASSERT_TRUE(PumpUntil([&] { return nested.requests > before; }, 3000));
    EXPECT_EQ(nested.deepest, 1);
    EXPECT_EQ(app.overlays.size(), 1u);
    EXPECT_EQ(OverlayWindows().size(), 1u);
    EXPECT_FALSE(app.refreshing);
    nested.app = nullptr;
}

// The secondary taskbar's own content (its task buttons' row) coming up to
// the overlay, or closer than the gap (4 px at DPI 96), puts an opaque plate
// under the text; the overlay stands at x 848..896.
TEST_F(OverlayAppTest, TaskbarContentReachingTheOverlayPutsAPlateUnderIt) {
    std::wstring scenario = fakeshell::StandardScenario();
    scenario = scenario.substr(0, scenario.find(L"taskbar secondary")) +
               L"taskbar secondary secondary rect=0,0,1920,48\n"
               L"  element class=Taskbar.ItemsRepeater id=TaskbarFrameRepeater type=group rect=0,0,700,48 "
               L"ref=frame\n"
               L"  element class=SystemTray.SystemTrayFrame id=SystemTrayFrame type=pane rect=900,0,1920,48\n"
               L"    element class=SystemTray.NormalButton id=SystemTrayIcon type=button rect=900,0,948,48\n";
    StartShell(scenario);
    StartApp();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary); }));
    Overlay& overlay = *OverlayOf(secondary);
    ASSERT_TRUE(SameRect(overlay.rect, {848, 0, 896, 48}));
    struct Case {
        LONG contentEnd;
        bool plate;
    };
    for (const Case& c : {Case{844, false}, Case{845, true}, Case{870, true}, Case{840, false}}) {
        SCOPED_TRACE(c.contentEnd);
        ASSERT_TRUE(shell.Send(L"set frame rect=0,0," + std::to_wstring(c.contentEnd) + L",48"));
        EXPECT_TRUE(PumpUntil([&] { return overlay.style.backplate == c.plate; }, 3000));
        PumpAWhile(300);
        const auto* last = log.LastFor(overlay.hwnd);
        ASSERT_NE(last, nullptr);
        // The plate covers nearly the whole overlay; the text alone a small part.
        if (c.plate)
            EXPECT_GT(last->opaqueShare, 0.7);
        else
            EXPECT_LT(last->opaqueShare, 0.3);
        EXPECT_TRUE(IsWindowVisible(overlay.hwnd));
    }
}

}  // namespace
