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

constexpr DWORD kFollowMs = 30000;  // a reader pass (500 ms) and a refresh, with room for a busy machine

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
    return L"taskbar " + name + L" secondary rect=" + fakeshell::RectText(rect) + L" theme=" + theme + L"\n" +
           L"  element class=SystemTray.NormalButton id=SystemTrayIcon type=button rect=" + fakeshell::RectText(tray) + L" ref=" +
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
    Picture english;
    ASSERT_TRUE(CaptureUntil(kOverlayTextBox, english, matchesPrimary, kFollowMs));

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
        // The whole overlay captured until its text is on the screen: text
        // of the run's height, and none outside the run.
        Picture shot;
        Ink ink;
        EXPECT_TRUE(CaptureUntil(expected, shot, [&](const Picture& p) {
            ink = FindInk(p, c.textInk);
            return ink.height() >= 8 && ink.left >= 8 && ink.right <= run.right - expected.left && ink.top >= 22 &&
                   ink.bottom <= 37;
        }, kFollowMs));
        ASSERT_TRUE(ink.any());
        EXPECT_GE(ink.left, 8);
        EXPECT_LE(ink.right, run.right - expected.left);
        EXPECT_GE(ink.top, 22);
        EXPECT_LE(ink.bottom, 37);
        Quit();
    }
}
