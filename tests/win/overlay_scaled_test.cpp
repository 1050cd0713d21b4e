#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "support/fake_shell.h"
#include "support/layout_target_process.h"
#include "support/process.h"
#include "support/program_fixture.h"
#include "support/renderer_fixture.h"

// The overlay on a two-monitor desktop at DPI 144. These run only through
// tools/wine-run-scaled.sh, which sets that desktop up (ctest does).

namespace {


// Physical pixels: the primary monitor is x 0..960, the secondary 960..1920.
// The primary's indicator button is 60 × 60 (40 at 96 DPI) with one line 12
// px in from each side, 9 pt white; the secondary taskbar is 60 high with its
// tray at x = 1760.
std::wstring ScaledScenario(bool withIndicator) {
    std::wstring scenario = L"taskbar primary primary rect=0,1020,960,1080\n";
    if (withIndicator)
        scenario += LR"(  element class=SystemTray.SystemTrayFrame id=SystemTrayFrame type=pane rect=700,1020,960,1080
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Input indicator" rect=750,1020,810,1080
      element class=TextBlock id=InnerTextBlock type=text name="ENG" rect=762,1032,798,1068 font="Segoe UI" size=9 weight=400 color=0xFFFFFF
)";
    scenario += LR"(taskbar secondary secondary rect=960,1020,1920,1080
  element class=SystemTray.NormalButton id=SystemTrayIcon type=button rect=1760,1020,1832,1080
taskbar side secondary rect=1845,0,1920,1000
  element class=SystemTray.NormalButton id=SystemTrayIcon type=button rect=1845,900,1920,972
)";
    return scenario;
}

bool Bright(const Pixel& p) { return p.r + p.g + p.b > 3 * 110; }

class OverlayScaledDesktop : public ProgramOnFakeShell {
protected:
    void SetUp() override {
        if (!std::getenv("KESTROLA_SCALED_DESKTOP")) GTEST_SKIP() << "needs the desktop of tools/wine-run-scaled.sh";
        ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
        ProgramOnFakeShell::SetUp();
    }
    void StartScaled(const std::wstring& scenario) {
        Start(scenario);
        ASSERT_EQ(GetDpiForWindow(shell.Taskbar(L"secondary")), 144u);
    }
    HWND WaitForOverlayIn(const RECT& area) { return WaitForOverlay(&area); }
};

const RECT kSecondaryTaskbar = {960, 1020, 1920, 1080};

}  // namespace

TEST_F(OverlayScaledDesktop, WorkedCaseAIsScaledAndMatchesThePrimaryText) {
    StartScaled(ScaledScenario(true));
    const HWND overlay = WaitForOverlayIn(kSecondaryTaskbar);
    ASSERT_NE(overlay, nullptr);
    // ps = 144 / 96 = 1.5, widthDip = 60 / 1.5 = 40; scale 1.5: width 60,
    // gap 4 × 1.5 = 6: (1760 − 6 − 60, 1020, 1760 − 6, 1080).
    const RECT expected = {1694, 1020, 1754, 1080};
    ExpectPlacedAt(overlay, expected);

    // Run rectangle (12, 12, 48, 48); 9 pt is 18 px at 144 DPI.
    Picture copy;
    Ink ink;
    CaptureUntil(expected, copy, [&](const Picture& p) {
        ink = FindInk(p, Bright);
        return ink.any() && ink.left >= 12 - 2 && ink.right <= 47 + 2 && ink.top >= 12 && ink.bottom <= 47 &&
               ink.height() >= 11;
    });
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.left, 12 - 2);
    EXPECT_LE(ink.right, 47 + 2);
    EXPECT_GE(ink.top, 12);
    EXPECT_LE(ink.bottom, 47);
    EXPECT_GE(ink.height(), 11);  // capitals of an 18 px font, not of 12 or 13.5

    // Equal DPI: the same pixels as the primary indicator's text.
    // Both captured together, until they agree or the time is up.
    Picture primary, inner;
    Ink primaryInk, copyInk;
    int text = 0, matching = 0;
    testsupport::WaitUntil([&] {
        primary = CaptureScreen({752, 1022, 808, 1078});
        inner = CaptureScreen({1696, 1022, 1752, 1078});
        primaryInk = FindInk(primary, Bright);
        copyInk = FindInk(inner, Bright);
        text = matching = 0;
        for (int y = 0; y < primary.height; ++y)
            for (int x = 0; x < primary.width; ++x) {
                const Pixel p = primary.at(x, y), q = inner.at(x, y);
                if (!Bright(p) && !Bright(q) && p.r < 80 && q.r < 80) continue;
                ++text;
                matching += std::abs(p.r - q.r) <= 8 && std::abs(p.g - q.g) <= 8 && std::abs(p.b - q.b) <= 8;
            }
        return primaryInk.height() == copyInk.height() && text > 40 && matching >= text * 95 / 100;
    });
    EXPECT_EQ(primaryInk.height(), copyInk.height());
    std::printf("DPI 144: text pixels %d, matching within 8 levels: %.1f %%\n", text,
                text ? 100.0 * matching / text : 0.0);
    EXPECT_GT(text, 40);
    EXPECT_GE(matching, text * 95 / 100);
}

TEST_F(OverlayScaledDesktop, WorkedCaseCOnBothOrientations) {
    StartScaled(ScaledScenario(false));
    Renderer measuring;
    ASSERT_TRUE(measuring.CreateFactories());
    const float measured = measuring.MeasureTextWidth(L"ENG", L"Segoe UI", 12.0f);
    ASSERT_GT(measured, 0.0f);
    // widthDip = ceil(measured) + 16, width = widthDip × 1.5 rounded half away from zero.
    const LONG width = static_cast<LONG>(std::floor((std::ceil(measured) + 16.0) * 1.5 + 0.5));

    const HWND overlay = WaitForOverlayIn(kSecondaryTaskbar);
    ASSERT_NE(overlay, nullptr);
    const RECT expected = {1760 - 6 - width, 1020, 1760 - 6, 1080};
    ExpectPlacedAt(overlay, expected);
    // heightDip 60 / 1.5 = 40, line top (40 − 16) / 2 = 12: run (12, 18, (measured + 8) × 1.5, 42).
    const int right = static_cast<int>((measured + 8.0f) * 1.5f) + 1;
    Picture shot;
    Ink ink;
    CaptureUntil(expected, shot, [&](const Picture& p) {
        ink = FindInk(p, Bright);
        return ink.any() && ink.left >= 12 - 1 && ink.right <= right && ink.top >= 18 && ink.bottom <= 41;
    });
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.left, 12 - 1);
    EXPECT_LE(ink.right, static_cast<int>((measured + 8.0f) * 1.5f) + 1);
    EXPECT_GE(ink.top, 18);
    EXPECT_LE(ink.bottom, 41);

    // Vertical, 75 wide, tray at y 900: 32 × 1.5 = 48 high, centred across
    // (truncating), ending 6 above the tray.
    const HWND side = WaitForOverlayIn({1845, 0, 1920, 1000});
    ASSERT_NE(side, nullptr);
    const LONG x = 1845 + (75 - width) / 2;
    ExpectPlacedAt(side, {x, 900 - 6 - 48, x + width, 900 - 6});
}

TEST_F(OverlayScaledDesktop, FullScreenWindowHidesOnlyTheOverlayOfItsMonitor) {
    StartScaled(ScaledScenario(true));
    const HWND overlay = WaitForOverlayIn(kSecondaryTaskbar);
    ASSERT_NE(overlay, nullptr);
    LayoutTargetProcess player;
    ASSERT_TRUE(player.Start());
    const HWND window = player.top();

    // Covering the primary monitor: the secondary's overlay stays.
    player.MakeCaptionless({0, 0, 960, 1080});
    ASSERT_EQ(GetForegroundWindow(), window);
    EXPECT_FALSE(testsupport::WaitUntil([&] { return !IsWindowVisible(overlay); }, 1000));
    // Covering the secondary monitor: hidden; leaving it: shown again.
    SetWindowPos(window, nullptr, 960, 0, 960, 1080, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !IsWindowVisible(overlay); }));
    SetWindowPos(window, nullptr, 100, 100, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return IsWindowVisible(overlay) != FALSE; }));
}
