#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/fake_shell.h"
#include "support/installed_layout_key.h"
#include "support/layout_target_process.h"
#include "support/menus.h"
#include "support/process.h"
#include "support/program_fixture.h"
#include "support/renderer_fixture.h"
#include "support/text_fidelity.h"

namespace {

// The worked example on the test desktop at DPI 96: a 40 × 40 indicator
// button holding one line 8 px in from each side, 9 pt white text; a
// secondary taskbar (0, 540, 900, 600) with its tray at x = 800.
std::wstring WorkedCaseScenario() {
    return LR"(taskbar primary primary rect=0,1032,1920,1080
  element class=SystemTray.SystemTrayFrame id=SystemTrayFrame type=pane rect=1400,1032,1920,1080
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Input indicator" rect=1500,1036,1540,1076 ref=indicator
      element class=TextBlock id=InnerTextBlock type=text name="ENG" rect=1508,1044,1532,1068 font="Segoe UI" size=9 weight=400 color=0xFFFFFF ref=indicator-text
taskbar worked secondary rect=0,540,900,600
  element class=SystemTray.NormalButton id=SystemTrayIcon type=button rect=800,540,848,600
)";
}

// Two lines in the indicator, as Windows shows the layout with its language.
std::wstring TwoLineScenario() {
    return LR"(taskbar primary primary rect=0,1032,1920,1080
  element class=SystemTray.SystemTrayFrame id=SystemTrayFrame type=pane rect=1400,1032,1920,1080
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Input indicator" rect=1500,1032,1548,1080 ref=indicator
      element class=TextBlock id=InnerTextBlock type=text name="ENG" rect=1507,1036,1541,1054 font="Segoe UI" size=9 weight=400 color=0xFFFFFF
      element class=TextBlock id=InnerTextBlock type=text name="US" rect=1507,1056,1541,1074 font="Segoe UI" size=9 weight=400 color=0xFFFFFF
taskbar secondary secondary rect=0,0,1920,48
  element class=SystemTray.NormalButton id=SystemTrayIcon type=button rect=900,0,948,48 ref=secondary-tray
)";
}

bool Bright(const Pixel& p) { return p.r + p.g + p.b > 3 * 110; }

class OverlayProgramTest : public ProgramOnFakeShell {};

}  // namespace

TEST_F(OverlayProgramTest, WorkedCaseAStandsBeforeTheTrayWithItsTextInTheRunRectangle) {
    Start(WorkedCaseScenario());
    const HWND overlay = WaitForOverlay();
    ASSERT_NE(overlay, nullptr);
    // scale 1, widthDip = 40 / 1 = 40, width 40, gap 4: (800 − 4 − 40, 540, 800 − 4, 600).
    const RECT expected = {800 - 4 - 40, 540, 800 - 4, 600};
    ExpectPlacedAt(overlay, expected);

    // The text lies in the run rectangle (8, 8, 32, 32): from its top,
    // centred across it, where "ENG" at 12 px may reach a pixel past its sides.
    Picture picture;
    Ink ink;
    CaptureUntil(expected, picture, [&](const Picture& p) {
        ink = FindInk(p, Bright);
        return ink.any() && ink.left >= 8 - 2 && ink.right <= 31 + 2 && ink.top >= 8 && ink.bottom <= 31 &&
               std::abs(ink.centreX() - 20.0) <= 1.5;
    });
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.left, 8 - 2);
    EXPECT_LE(ink.right, 31 + 2);
    EXPECT_GE(ink.top, 8);
    EXPECT_LE(ink.bottom, 31);
    EXPECT_NEAR(ink.centreX(), 20.0, 1.5);
}

TEST_F(OverlayProgramTest, TextPixelsMatchThePrimaryIndicatorsOnBothLines) {
    Start(TwoLineScenario());
    const HWND overlay = WaitForOverlay();
    ASSERT_NE(overlay, nullptr);
    // Button 48 wide at DPI 96: (900 − 4 − 48, 0, 896, 48).
    const RECT rect = {848, 0, 896, 48};
    ExpectPlacedAt(overlay, rect);

    // The same button-relative box on both screens, inside the outline the
    // fake shell draws around the button: the primary button at (1500, 1032),
    // the overlay at (848, 0).
    // Both boxes captured together, until the copy shows its text.
    Picture primary, copy;
    Fidelity fidelity;
    testsupport::WaitUntil([&] {
        primary = CaptureScreen({1502, 1034, 1546, 1078});
        copy = CaptureScreen({850, 2, 894, 46});
        fidelity = CompareText(primary, copy);
        return fidelity.text > 40 && fidelity.share() >= 0.95;
    });
    std::printf("text pixels %d, matching within 8 levels: %.1f %%\n", fidelity.text, 100.0 * fidelity.share());
    EXPECT_GT(fidelity.text, 40);
    EXPECT_GE(fidelity.share(), 0.95);
    // Two lines: text both above and below the middle.
    const Ink upper = FindInk(copy, Bright);
    EXPECT_LT(upper.top, 20);
    EXPECT_GT(upper.bottom, 24);
}

TEST_F(OverlayProgramTest, TaskbarRaisedByAnotherProcessIsPutBackBelowTheOverlay) {
    Start(fakeshell::StandardScenario());
    const HWND overlay = WaitForOverlay();
    ASSERT_NE(overlay, nullptr);
    const HWND taskbar = shell.Taskbar(L"secondary");
    const auto overlayAbove = [&] {
        for (HWND above = GetWindow(overlay, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
            if (above == taskbar) return false;
        return true;
    };
    ASSERT_TRUE(testsupport::WaitUntil(overlayAbove));
    // The raise is applied by the shell's thread; the program may correct it
    // at any moment afterwards, so it is seen below only some of the time.
    // Every raise must be corrected; raising goes on until one was seen.
    int seenBelow = 0;
    for (int i = 0; i < 20 && (i < 5 || seenBelow == 0); ++i) {
        SetWindowPos(taskbar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(taskbar, WM_NULL, 0, 0, SMTO_BLOCK, 2000, &ignored);
        seenBelow += !overlayAbove();
        EXPECT_TRUE(testsupport::WaitUntil(overlayAbove)) << i;
    }
    EXPECT_GT(seenBelow, 0);
}

namespace {
void Button(DWORD flags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
}
bool SamePicture(const Picture& a, const Picture& b) { return a.pixels == b.pixels; }
}  // namespace

TEST_F(OverlayProgramTest, ClickSwitchesTheForegroundWindowOfAnotherProcessWithoutTakingTheFocus) {
    InstalledLayoutKey russian(L"04190419", L"KBDRU.DLL");
    ASSERT_TRUE(russian.ok());
    const POINT away = testsupport::kCursorAway;
    testsupport::MoveMouseTo(away);
    Start(fakeshell::StandardScenario());
    const HWND overlay = WaitForOverlay();
    ASSERT_NE(overlay, nullptr);
    LayoutTargetProcess target;
    ASSERT_TRUE(target.Start());
    const RECT rect = WindowRect(overlay);
    const POINT centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    // The idle look, once the screen shows the text and holds still.
    Picture idle, previous;
    ASSERT_TRUE(CaptureUntil(rect, idle, [&](const Picture& p) {
        const bool settled = SamePicture(p, previous) && FindInk(p, Bright).any();
        previous = p;
        return settled;
    }));

    // Hover lights the overlay up, a press changes it again.
    testsupport::MoveMouseTo(centre);
    Picture hover, pressed;
    EXPECT_TRUE(CaptureUntil(rect, hover, [&](const Picture& p) { return !SamePicture(p, idle); }));
    Button(MOUSEEVENTF_LEFTDOWN);
    EXPECT_TRUE(CaptureUntil(rect, pressed, [&](const Picture& p) { return !SamePicture(p, hover); }));
    Button(MOUSEEVENTF_LEFTUP);

    const auto requests = target.WaitForRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].window, target.top());
    // English is the first layout; the next one is Russian.
    EXPECT_EQ(requests[0].lParam, static_cast<LPARAM>(0x04190419));
    EXPECT_EQ(GetForegroundWindow(), target.top());

    // Leaving restores the look.
    testsupport::MoveMouseTo(away);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return SamePicture(CaptureScreen(rect), idle); }));

    // Press, drag outside, release: no request.
    testsupport::MoveMouseTo(centre);
    Button(MOUSEEVENTF_LEFTDOWN);
    Picture shot;
    EXPECT_TRUE(CaptureUntil(rect, shot, [&](const Picture& p) { return SamePicture(p, pressed); }))
        << "the press was not shown";
    testsupport::MoveMouseTo(away);
    Button(MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(target.WaitForRequests(2, 1500).size(), 1u);
    EXPECT_EQ(GetForegroundWindow(), target.top());
}
