#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/fake_shell.h"
#include "support/process.h"
#include "support/program_fixture.h"
#include "support/renderer_fixture.h"
#include "support/taskbar_shapes.h"
#include "support/text_fidelity.h"

// The real program on each shape the taskbar takes in the field: where the
// primary indicator has text, the copy shows the same text pixels; where it
// has none, or loses it, the copy shows its own label, readable on the
// taskbar's theme.

namespace {

struct ShapeCase {
    const char* id;
    fakeshell::TaskbarShape (*make)();
};

const ShapeCase kShapes[] = {
    {"Win11_24H2_LF", [] { return fakeshell::Windows11Shape24H2(L"\n"); }},
    {"Win11_24H2_CRLF", [] { return fakeshell::Windows11Shape24H2(L"\r\n"); }},
    {"Win11_24H2_CR", [] { return fakeshell::Windows11Shape24H2(L"\r"); }},
    {"Win11_22H2_Wrapper", &fakeshell::Windows11Shape22H2Wrapper},
    {"Win11_TwoBlocks", &fakeshell::Windows11ShapeTwoBlocks},
    {"Win11_ImageOnly", &fakeshell::Windows11ShapeImageOnly},
    {"Win11_AutoHidden", &fakeshell::Windows11ShapeAutoHidden},
    {"Win10_Light", &fakeshell::Windows10Shape},
};

int Luminance(const Pixel& p) { return (2126 * p.r + 7152 * p.g + 722 * p.b) / 10000; }

// How far the picture's text stands from the taskbar's colour behind it (the
// top-left pixel): light text on a dark taskbar, dark on a light one.
int LabelContrast(const Picture& p, bool light) {
    const int background = Luminance(p.at(0, 0));
    int contrast = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const int difference = Luminance(p.at(x, y)) - background;
            if ((light ? -difference : difference) > contrast) contrast = light ? -difference : difference;
        }
    return contrast;
}

class OverlayTaskbarShapes : public ProgramOnFakeShell, public testing::WithParamInterface<ShapeCase> {};

constexpr LONG kGap = 4;  // DPI 96

// The white indicator text on the dark taskbar, as the copy's checks count it.
bool LightInk(const Pixel& p) { return p.r + p.g + p.b > 3 * 110; }

// The primary taskbar slid out below the screen, as auto-hide leaves it.
constexpr RECT kAutoHiddenPrimary = {0, 1078, 1920, 1126};

// What the overlay shows once the primary indicator, read before, is lost.
struct LostIndicatorLabel {
    bool shown = false;
    RECT placed = {};
    Ink ink;  // overlay coordinates
    int contrast = 0;
};

class OverlayLostIndicator : public ProgramOnFakeShell {
protected:
    // Starts a dark Windows 11 shape whose indicator has two lines, waits for
    // the copy of both, then hides the primary taskbar the way auto-hide does
    // (below the screen, its indicator button no longer found) and waits for
    // the overlay to show one line instead.
    LostIndicatorLabel LabelAfterLosing(const fakeshell::TaskbarShape& shape) {
        LostIndicatorLabel label;
        Start(shape.scenario);
        const HWND overlay = WaitForOverlay();
        if (!overlay) return label;
        const LONG right = shape.secondaryTrayStart - kGap;
        const LONG width = fakeshell::kIndicatorButton.right - fakeshell::kIndicatorButton.left;
        const RECT copyPlace = {right - width, 0, right, 48};
        ExpectPlacedAt(overlay, copyPlace);
        Picture shot;
        EXPECT_TRUE(CaptureUntil(copyPlace, shot, [](const Picture& p) { return FindInk(p, LightInk).height() > 20; },
                                 60000))
            << "the copy never showed both lines";

        EXPECT_TRUE(shell.MoveTaskbar(L"primary", kAutoHiddenPrimary)) << testing::PrintToString(shell.LastError());
        EXPECT_TRUE(shell.RemoveElement(L"indicator")) << testing::PrintToString(shell.LastError());
        EXPECT_TRUE(CaptureUntil(copyPlace, shot, [](const Picture& p) {
            const Ink ink = FindInk(p, LightInk);
            return ink.any() && ink.height() <= 16;
        }, 60000)) << "the overlay never changed from the two lines to one";
        label.shown = IsWindowVisible(overlay) != FALSE;
        label.placed = WindowRect(overlay);
        label.ink = FindInk(shot, LightInk);
        label.contrast = LabelContrast(shot, false);
        return label;
    }
};

}  // namespace

TEST_P(OverlayTaskbarShapes, CopyMatchesThePrimaryOrShowsAReadableLabel) {
    const fakeshell::TaskbarShape shape = GetParam().make();
    SCOPED_TRACE(shape.name);
    if (shape.light) testsupport::SetUserDword(kThemeKey, kLightThemeValue, 1);
    Start(shape.scenario);
    const HWND overlay = WaitForOverlay();
    ASSERT_NE(overlay, nullptr);
    const LONG right = shape.secondaryTrayStart - kGap;

    if (!shape.lines.empty()) {
        // The indicator button's width at the same DPI, just before the tray.
        const LONG width = fakeshell::kIndicatorButton.right - fakeshell::kIndicatorButton.left;
        const RECT expected = {right - width, 0, right, 48};
        ExpectPlacedAt(overlay, expected);
        // The same button-relative box on both screens, inside the button's outline.
        const RECT primaryBox = {fakeshell::kIndicatorButton.left + 2, fakeshell::kIndicatorButton.top + 2,
                                 fakeshell::kIndicatorButton.right - 2, fakeshell::kIndicatorButton.bottom - 2};
        const RECT copyBox = {expected.left + 2, 2, expected.right - 2, 46};
        Picture primary, copy;
        Fidelity fidelity;
        testsupport::WaitUntil([&] {
            primary = CaptureScreen(primaryBox);
            copy = CaptureScreen(copyBox);
            fidelity = CompareText(primary, copy);
            return fidelity.text > 40 && fidelity.share() >= 0.95;
        }, 15000);
        std::printf("%s: text pixels %d, matching within 8 levels: %.1f %%\n", shape.name, fidelity.text,
                    100.0 * fidelity.share());
        EXPECT_GT(fidelity.text, 40);
        EXPECT_GE(fidelity.share(), 0.95);
        // Both pictures show two lines of 12 px text from the block's top
        // (y = 2 in the box): one line alone would end above y = 16.
        for (const Picture* picture : {&primary, &copy}) {
            const Ink ink = FindInk(*picture, [](const Pixel& p) { return p.r + p.g + p.b > 3 * 110; });
            EXPECT_LT(ink.top, 10) << (picture == &primary ? "primary" : "copy");
            EXPECT_GT(ink.bottom, 20) << (picture == &primary ? "primary" : "copy");
        }
        return;
    }

    // Nothing to copy: the program's own label, ending the gap before the tray.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return WindowRect(overlay).right == right; }, 15000));
    const RECT placed = WindowRect(overlay);
    EXPECT_EQ(placed.right, right);
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ(placed.bottom, 48);
    EXPECT_GT(placed.right - placed.left, 16);
    // Readable: its text stands far from the taskbar's own colour behind it,
    // light on dark, dark on light.
    const RECT box = {placed.left, 2, placed.right, 46};
    Picture shot;
    int contrast = 0;
    CaptureUntil(box, shot, [&](const Picture& p) {
        contrast = LabelContrast(p, shape.light);
        return contrast > 150;
    }, 15000);
    EXPECT_GT(contrast, 150) << "background luminance " << Luminance(shot.at(0, 0));
    EXPECT_EQ(Luminance(shot.at(0, 0)) > 128, shape.light);
}

INSTANTIATE_TEST_SUITE_P(Shapes, OverlayTaskbarShapes, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.id); });

// The label of a lost two-line indicator stands in the middle of where the two
// lines were, one line high, whether the primary drew them as one text block
// or as two; it is drawn from the top of its box, so a box as tall as both
// lines would put it on the upper line.
TEST_F(OverlayLostIndicator, OwnLabelTakesTheMiddleOfTheTwoLinesInEitherShape) {
    const LostIndicatorLabel oneBlock = LabelAfterLosing(fakeshell::Windows11Shape24H2());
    Quit();
    const LostIndicatorLabel twoBlocks = LabelAfterLosing(fakeshell::Windows11ShapeTwoBlocks());
    // The two lines span y = 4..42 of the button, their middle is at 23.
    for (const LostIndicatorLabel* label : {&oneBlock, &twoBlocks}) {
        SCOPED_TRACE(label == &oneBlock ? "one block" : "two blocks");
        EXPECT_TRUE(label->shown);
        ASSERT_TRUE(label->ink.any());
        std::printf("%s: label ink %d,%d,%d,%d, contrast %d\n", label == &oneBlock ? "one block" : "two blocks",
                    label->ink.left, label->ink.top, label->ink.right, label->ink.bottom, label->contrast);
        EXPECT_GT(label->contrast, 150);
        EXPECT_GE(label->ink.top, 13);
        EXPECT_LE(label->ink.bottom, 32);
        EXPECT_NEAR(label->ink.centreX(), 24.0, 3.0);
    }
    EXPECT_TRUE(SameRect(oneBlock.placed, twoBlocks.placed));
    EXPECT_NEAR(oneBlock.ink.top, twoBlocks.ink.top, 1);
    EXPECT_NEAR(oneBlock.ink.bottom, twoBlocks.ink.bottom, 1);
    EXPECT_NEAR(oneBlock.ink.left, twoBlocks.ink.left, 1);
    EXPECT_NEAR(oneBlock.ink.right, twoBlocks.ink.right, 1);
}
