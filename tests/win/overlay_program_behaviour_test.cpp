#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/fake_shell.h"
#include "support/layout_target_process.h"
#include "support/process.h"
#include "support/program_fixture.h"
#include "support/renderer_fixture.h"

// The real program against the fake shell, seen from outside: its overlay
// windows, where they stand, whether they are visible and what they show, as
// the desktop changes under it. Single monitor (1920 × 1080) at DPI 96.

namespace {

constexpr DWORD kFollowMs = 3000;  // a reader pass (500 ms) and a refresh, with room for a slow machine

std::wstring RectText(const RECT& r) {
    return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," + std::to_wstring(r.right) + L"," +
           std::to_wstring(r.bottom);
}
std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The primary taskbar, with or without the layout indicator: a 48 × 48
// button at (1500, 1032) holding one line 7 px in from each side, 9 pt.
// `color` is the text block's colour attribute.
std::wstring Primary(bool withIndicator, const std::wstring& color = L"0xFFFFFF", const wchar_t* theme = L"dark") {
    std::wstring scenario = std::wstring(L"taskbar primary primary rect=0,1032,1920,1080 theme=") + theme + L"\n" +
                            L"  element class=SystemTray.SystemTrayFrame id=SystemTrayFrame type=pane "
                            L"rect=1400,1032,1920,1080\n";
    if (withIndicator)
        scenario += L"    element class=SystemTray.NormalButton id=SystemTrayIcon type=button "
                    L"name=\"Input indicator\" rect=1500,1032,1548,1080 ref=indicator\n"
                    L"      element class=TextBlock id=InnerTextBlock type=text name=\"ENG\" rect=1507,1046,1541,1066 "
                    L"font=\"Segoe UI\" size=9 weight=400 color=" +
                    color + L" ref=indicator-text\n";
    return scenario;
}

// A secondary taskbar holding nothing but one tray button starting at
// `trayStart` on its long axis (x, or y when taller than wide), ref NAME-tray.
std::wstring Secondary(const std::wstring& name, const RECT& rect, LONG trayStart, const wchar_t* theme = L"dark") {
    const bool vertical = rect.bottom - rect.top > rect.right - rect.left;
    const RECT tray = vertical ? RECT{rect.left, trayStart, rect.right, trayStart + 48}
                               : RECT{trayStart, rect.top, trayStart + 48, rect.bottom};
    return L"taskbar " + name + L" secondary rect=" + RectText(rect) + L" theme=" + theme + L"\n" +
           L"  element class=SystemTray.NormalButton id=SystemTrayIcon type=button rect=" + RectText(tray) + L" ref=" +
           name + L"-tray\n";
}

// With the indicator button 48 wide at DPI 96 (scale 1, gap 4), a horizontal
// taskbar with its tray at x = 900 carries the overlay at (900 − 4 − 48, top,
// 900 − 4, bottom).
RECT BeforeTray(const RECT& taskbar) { return {848, taskbar.top, 896, taskbar.bottom}; }

const RECT kSecondary = {0, 0, 1920, 48};
// The same button-relative box on both taskbars, inside the outline the fake
// shell draws around the primary's button.
const RECT kPrimaryTextBox = {1502, 1034, 1546, 1078};
const RECT kOverlayTextBox = {850, 2, 894, 46};

bool Bright(const Pixel& p) { return p.r + p.g + p.b > 3 * 110; }
bool Dark(const Pixel& p) { return p.r + p.g + p.b < 3 * 100; }

// Whether two pictures show the same text: of the pixels that stand out from
// either picture's background (its top-left pixel), at least 95 % match
// within 8 levels, and there are enough of them to be text.
bool SameText(const Picture& a, const Picture& b) {
    const Pixel backA = a.at(0, 0);
    const Pixel backB = b.at(0, 0);
    const auto distinct = [](const Pixel& p, const Pixel& q) {
        return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 48;
    };
    int text = 0, matching = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Pixel p = a.at(x, y);
            const Pixel q = b.at(x, y);
            if (!distinct(p, backA) && !distinct(q, backB)) continue;
            ++text;
            matching += std::abs(p.r - q.r) <= 8 && std::abs(p.g - q.g) <= 8 && std::abs(p.b - q.b) <= 8;
        }
    return text > 40 && matching >= text * 95 / 100;
}

class OverlayProgramBehaviour : public ProgramOnFakeShell {
protected:
    std::vector<HWND> AllOverlays() { return testsupport::FindTopLevelWindows(program.id(), kOverlayWindowClass); }
    std::vector<HWND> VisibleOverlays() {
        std::vector<HWND> visible;
        for (HWND window : AllOverlays())
            if (IsWindowVisible(window)) visible.push_back(window);
        return visible;
    }
    // Waits until the program has exactly one overlay window per rectangle,
    // visible and standing there, and no other overlay window; gives them in
    // the order of `expected` (empty when that does not come).
    std::vector<HWND> WaitForOverlaysAt(const std::vector<RECT>& expected) {
        std::vector<HWND> found;
        const bool ok = testsupport::WaitUntil(
            [&] {
                found.clear();
                const std::vector<HWND> all = AllOverlays();
                if (all.size() != expected.size()) return false;
                for (const RECT& rect : expected)
                    for (HWND window : all)
                        if (IsWindowVisible(window) && SameRect(WindowRect(window), rect)) found.push_back(window);
                return found.size() == expected.size();
            },
            15000);
        if (!ok) {
            for (HWND window : AllOverlays())
                ADD_FAILURE() << "overlay at " << Describe(WindowRect(window))
                              << (IsWindowVisible(window) ? " visible" : " hidden");
            found.clear();
        }
        return found;
    }
    // Waits a little for the compositor to show what is on the screen at
    // `area` and for it to satisfy `condition`.
    bool WaitForPicture(const RECT& area, const std::function<bool(const Picture&)>& condition,
                        DWORD timeoutMs = kFollowMs) {
        return testsupport::WaitUntil([&] { return condition(CaptureScreen(area)); }, timeoutMs);
    }
};

}  // namespace

TEST_F(OverlayProgramBehaviour, IndicatorTextIsFollowedThenReplacedByTheOwnLabelInTheSamePlace) {
    Start(Primary(true) + Secondary(L"secondary", kSecondary, 900));
    const std::vector<HWND> overlays = WaitForOverlaysAt({BeforeTray(kSecondary)});
    ASSERT_EQ(overlays.size(), 1u);
    const HWND overlay = overlays[0];
    const auto matchesPrimary = [&](const Picture& copy) { return SameText(CaptureScreen(kPrimaryTextBox), copy); };
    ASSERT_TRUE(WaitForPicture(kOverlayTextBox, matchesPrimary));
    const Picture english = CaptureScreen(kOverlayTextBox);

    // The indicator's text changes: the copy follows.
    ASSERT_TRUE(shell.SetName(L"indicator-text", L"DEU"));
    EXPECT_TRUE(WaitForPicture(kOverlayTextBox, [&](const Picture& copy) {
        return !SameText(copy, english) && matchesPrimary(copy);
    }));

    // The indicator goes: the program's own label for its English layout, in
    // the indicator's last place, font and colour, so the same pixels as the
    // indicator's "ENG" gave.
    ASSERT_TRUE(shell.RemoveElement(L"indicator"));
    EXPECT_TRUE(WaitForPicture(kOverlayTextBox, [&](const Picture& copy) { return SameText(copy, english); }));
    EXPECT_TRUE(IsWindowVisible(overlay));
    EXPECT_TRUE(SameRect(WindowRect(overlay), BeforeTray(kSecondary)));
    EXPECT_EQ(AllOverlays().size(), 1u);
}

TEST_F(OverlayProgramBehaviour, NeverFoundIndicatorShowsTheMeasuredLabelInTheThemesColour) {
    Renderer measuring;
    ASSERT_TRUE(measuring.CreateFactories());
    const float measured = measuring.MeasureTextWidth(L"ENG", L"Segoe UI", 12.0f);
    ASSERT_GT(measured, 0.0f);
    // widthDip = ceil(measured) + 16 at scale 1; the taskbar (0, 540, 900,
    // 600) has its tray at 800: (800 − 4 − width, 540, 796, 600). The label
    // runs from x 8 to measured + 8, from line top (60 − 16) / 2 = 22 to 38.
    const LONG width = static_cast<LONG>(std::ceil(measured)) + 16;
    const RECT expected = {800 - 4 - width, 540, 796, 600};
    const RECT run = {expected.left + 8, 540 + 22, expected.left + static_cast<LONG>(std::ceil(measured)) + 8, 540 + 38};

    struct Case {
        const char* what;
        DWORD lightThemeValue;
        const wchar_t* taskbarTheme;
        bool (*textInk)(const Pixel&);
    };
    const Case cases[] = {
        {"dark theme: light text", 0, L"dark", Bright},
        {"light theme: dark text", 1, L"light", Dark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::SetUserDword(kThemeKey, kLightThemeValue, c.lightThemeValue);
        Start(Primary(false) + Secondary(L"worked", {0, 540, 900, 600}, 800, c.taskbarTheme));
        ASSERT_EQ(WaitForOverlaysAt({expected}).size(), 1u);
        // Text of the expected colour inside the run, and none outside it.
        EXPECT_TRUE(WaitForPicture(run, [&](const Picture& p) { return FindInk(p, c.textInk).height() >= 8; }));
        const Ink ink = FindInk(CaptureScreen(expected), c.textInk);
        ASSERT_TRUE(ink.any());
        EXPECT_GE(ink.left, 8);
        EXPECT_LE(ink.right, run.right - expected.left);
        EXPECT_GE(ink.top, 22);
        EXPECT_LE(ink.bottom, 37);
        Quit();
    }
}

TEST_F(OverlayProgramBehaviour, ThemeSwitchInTheRegistryRecoloursAnIndicatorWithoutItsOwnColour) {
    // Light theme everywhere: the indicator's text has no colour of its own,
    // so the copy is black.
    testsupport::SetUserDword(kThemeKey, kLightThemeValue, 1);
    Start(Primary(true, L"unsupported", L"light") + Secondary(L"secondary", kSecondary, 900, L"light"));
    ASSERT_EQ(WaitForOverlaysAt({BeforeTray(kSecondary)}).size(), 1u);
    EXPECT_TRUE(WaitForPicture(kOverlayTextBox, [](const Picture& p) { return FindInk(p, Dark).any(); }));

    // The taskbars turn dark; while the registry still says light the copy
    // stays black on them.
    ASSERT_TRUE(shell.SetTheme(L"secondary", false));
    ASSERT_TRUE(shell.SetTheme(L"primary", false));
    ASSERT_TRUE(WaitForPicture(kOverlayTextBox, [](const Picture& p) { return Dark(p.at(0, 0)); }));
    EXPECT_FALSE(FindInk(CaptureScreen(kOverlayTextBox), Bright).any());

    // The registry says dark: white text within about a second (the value is
    // read at most once a second).
    testsupport::SetUserDword(kThemeKey, kLightThemeValue, 0);
    EXPECT_TRUE(WaitForPicture(kOverlayTextBox, [](const Picture& p) { return FindInk(p, Bright).height() >= 8; },
                               2500));
    EXPECT_TRUE(SameText(CaptureScreen(kPrimaryTextBox), CaptureScreen(kOverlayTextBox)));
}

TEST_F(OverlayProgramBehaviour, OneOverlayPerSecondaryTaskbarAsTaskbarsComeAndGo) {
    const RECT second = {0, 100, 1920, 148};
    const RECT third = {0, 200, 1920, 248};
    Start(Primary(true) + Secondary(L"secondary", kSecondary, 900));
    ASSERT_EQ(WaitForOverlaysAt({BeforeTray(kSecondary)}).size(), 1u);

    ASSERT_TRUE(shell.AddTaskbar(Secondary(L"second", second, 900)));
    ASSERT_TRUE(shell.AddTaskbar(Secondary(L"third", third, 900)));
    const std::vector<HWND> three = WaitForOverlaysAt({BeforeTray(kSecondary), BeforeTray(second), BeforeTray(third)});
    ASSERT_EQ(three.size(), 3u);

    // The middle one goes, and its overlay with it; the others keep their
    // windows and places.
    ASSERT_TRUE(shell.RemoveTaskbar(L"second"));
    const std::vector<HWND> two = WaitForOverlaysAt({BeforeTray(kSecondary), BeforeTray(third)});
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], three[0]);
    EXPECT_EQ(two[1], three[2]);
    EXPECT_FALSE(IsWindow(three[1]));

    struct Step {
        const char* what;
        std::function<bool()> send;
        std::vector<RECT> after;
    };
    const Step steps[] = {
        {"restart", [&] { return shell.Restart(); }, {BeforeTray(kSecondary), BeforeTray(third)}},
        {"down", [&] { return shell.TaskbarsDown(); }, {}},
        {"up", [&] { return shell.TaskbarsUp(); }, {BeforeTray(kSecondary), BeforeTray(third)}},
    };
    std::vector<HWND> before = two;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.send());
        // New taskbar windows get new overlays; none of the old ones stays.
        const auto oldOnesGone = [&] {
            for (HWND old : before)
                if (IsWindow(old)) return false;
            return true;
        };
        ASSERT_TRUE(testsupport::WaitUntil(oldOnesGone, 15000));
        const std::vector<HWND> now = WaitForOverlaysAt(step.after);
        EXPECT_EQ(now.size(), step.after.size());
        before = now;
    }
}

TEST_F(OverlayProgramBehaviour, HiddenWhileTheTaskbarCannotCarryItAndShownAgainInItsPlace) {
    Start(Primary(true) + Secondary(L"secondary", kSecondary, 900));
    const std::vector<HWND> overlays = WaitForOverlaysAt({BeforeTray(kSecondary)});
    ASSERT_EQ(overlays.size(), 1u);
    const HWND overlay = overlays[0];
    LayoutTargetProcess player;
    const auto send = [&](const wchar_t* command) {
        return [this, command] { return shell.Send(command); };
    };
    // A window of another process without a caption covering the monitor,
    // in front; moved away afterwards.
    const auto fullScreen = [&] {
        if (!player.Start()) return false;
        SetWindowLongW(player.top(), GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE));
        SetWindowPos(player.top(), nullptr, 0, 0, 1920, 1080, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        return GetForegroundWindow() == player.top();
    };
    const auto windowed = [&] {
        return SetWindowPos(player.top(), nullptr, 100, 100, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
    };

    struct Case {
        const char* what;
        std::function<bool()> hide;
        std::function<bool()> restore;
    };
    const Case cases[] = {
        {"taskbar hidden", send(L"hide secondary"), send(L"show secondary")},
        // Auto-hidden: a 4 px strip left on the monitor.
        {"taskbar slid off its monitor", send(L"move secondary 0,-44,1920,4"), send(L"move secondary 0,0,1920,48")},
        {"42 of 48 rows on its monitor", send(L"move secondary 0,-6,1920,42"), send(L"move secondary 0,0,1920,48")},
        // The tray starts at 40: the overlay would begin left of the taskbar.
        {"no room before the tray", send(L"set secondary-tray rect=40,0,88,48"),
         send(L"set secondary-tray rect=900,0,948,48")},
        {"caption-less window covering the monitor", fullScreen, windowed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.hide()) << testing::PrintToString(shell.LastError());
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !IsWindowVisible(overlay); }, kFollowMs));
        ASSERT_TRUE(c.restore());
        EXPECT_TRUE(testsupport::WaitUntil([&] { return IsWindowVisible(overlay) != FALSE; }, kFollowMs));
        EXPECT_TRUE(SameRect(WindowRect(overlay), BeforeTray(kSecondary))) << Describe(WindowRect(overlay));
    }

    // Not hidden: 44 of 48 rows (over 90 %) on the monitor, and a maximized
    // window with its caption in front.
    ASSERT_TRUE(shell.Send(L"move secondary 0,-4,1920,44"));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return SameRect(WindowRect(overlay), {848, -4, 896, 44}); }, kFollowMs));
    EXPECT_FALSE(testsupport::WaitUntil([&] { return !IsWindowVisible(overlay); }, 800));
    ASSERT_TRUE(shell.Send(L"move secondary 0,0,1920,48"));
    SetWindowLongW(player.top(), GWL_STYLE, static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ShowWindow(player.top(), SW_MAXIMIZE);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return IsZoomed(player.top()) != FALSE; }, kFollowMs));
    ASSERT_EQ(GetForegroundWindow(), player.top());
    EXPECT_FALSE(testsupport::WaitUntil([&] { return !IsWindowVisible(overlay); }, 800));
    EXPECT_TRUE(SameRect(WindowRect(overlay), BeforeTray(kSecondary)));
}

TEST_F(OverlayProgramBehaviour, VerticalTaskbarCarriesItCentredAboveTheTray) {
    Renderer measuring;
    ASSERT_TRUE(measuring.CreateFactories());
    const float measured = measuring.MeasureTextWidth(L"ENG", L"Segoe UI", 12.0f);
    ASSERT_GT(measured, 0.0f);
    // A taskbar 75 wide at the right edge, its tray at y 900; scale 1, gap 4.
    // With the indicator: the button's 48 × 48. Without: width ceil(measured)
    // + 16 and height 32. x = 1845 + (75 − width) / 2 (truncating); the
    // overlay ends 4 above the tray.
    struct Case {
        const char* what;
        bool withIndicator;
        LONG width;
        LONG height;
    };
    const Case cases[] = {
        {"indicator", true, 48, 48},
        {"no indicator", false, static_cast<LONG>(std::ceil(measured)) + 16, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(Primary(c.withIndicator) + Secondary(L"side", {1845, 0, 1920, 1032}, 900));
        const LONG x = 1845 + (75 - c.width) / 2;
        const RECT expected = {x, 900 - 4 - c.height, x + c.width, 900 - 4};
        ASSERT_EQ(WaitForOverlaysAt({expected}).size(), 1u);
        EXPECT_TRUE(WaitForPicture(expected, [](const Picture& p) { return FindInk(p, Bright).any(); }));
        Quit();
    }
}
