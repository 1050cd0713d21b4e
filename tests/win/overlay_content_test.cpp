// What an overlay shows: the indicator's text or its own label, its size,
// its colours with the theme, and the plate under crowded text.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <string>

#include "support/overlay_app_fixture.h"

namespace {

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

// The secondary taskbar's own content (its task buttons' row) coming up to
// the overlay, or closer than the gap (4 px at DPI 96), puts an opaque plate
// under the text; the overlay stands before the clock, at x 1748..1796.
TEST_F(OverlayAppTest, TaskbarContentReachingTheOverlayPutsAPlateUnderIt) {
    const std::wstring scenario =
        fakeshell::StandardPrimary() +
               L"taskbar secondary secondary rect=0,0,1920,48\n"
               L"  element class=Windows.UI.Input.InputSite.WindowClass type=pane rect=0,0,1920,48\n"
               L"    element class=Taskbar.ItemsRepeater id=TaskbarFrameRepeater type=group rect=0,0,1600,48 "
               L"ref=frame\n"
               L"    element class=SystemTray.OmniButton id=SystemTrayIcon type=button name=\"Clock\" "
               L"rect=1800,0,1896,48\n";
    StartShell(scenario);
    StartApp();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary); }));
    Overlay& overlay = *OverlayOf(secondary);
    ASSERT_TRUE(SameRect(overlay.rect, {1748, 0, 1796, 48}));
    struct Case {
        LONG contentEnd;
        bool plate;
    };
    for (const Case& c : {Case{1744, false}, Case{1745, true}, Case{1770, true}, Case{1740, false}}) {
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
