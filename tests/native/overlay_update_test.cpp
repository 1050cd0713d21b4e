/*
 * Tests how the overlay's content, colour, place and change checks are computed. ComputeContent
 * turns either the primary taskbar's indicator snapshot or, when it was never read, a measured
 * label into a size in DIPs, text runs in the target taskbar's pixels and a PaintStyle.
 * PlaceOverlay then puts a box of that size against the tray, and NeedsBackplate decides on a
 * backplate from the gap it used. SamePresentation and SameContentInputs decide whether an update
 * may reuse what was already shown.
 */
#include <gtest/gtest.h>

#include "overlay/overlay_update.h"

namespace {

// Compares each side as a float within a few units in the last place, so scaled values such as 8 ×
// 1.2 need not be exact.
void ExpectRect(const RectF& actual, float left, float top, float right, float bottom) {
    EXPECT_FLOAT_EQ(actual.left, left);
    EXPECT_FLOAT_EQ(actual.top, top);
    EXPECT_FLOAT_EQ(actual.right, right);
    EXPECT_FLOAT_EQ(actual.bottom, bottom);
}

// The primary indicator of the worked example: button (500, 560, 540, 600)
// at DPI 96 holding one line (508, 568, 532, 592) in 9 pt.
IndicatorView WorkedIndicator() {
    // found and fresh are both set, and the line's box sits 8 units inside each side of the 40 ×
    // 40 button.
    IndicatorView indicator;
    indicator.found = true;
    indicator.fresh = true;
    indicator.buttonRect = {500, 560, 540, 600};
    indicator.dpi = 96;
    indicator.lines = {{L"ENG", {508, 568, 532, 592}}};
    indicator.fontName = L"Segoe UI";
    indicator.fontSize = 9.0f;
    return indicator;
}

}  // namespace

TEST(OverlayContent, IndicatorLinesScaleFromThePrimaryDpiToTheTaskbars) {
    // Secondary taskbar at DPI 144 (scale 1.5), horizontal, 60 px high.
    const OverlayContent content = ComputeContent(WorkedIndicator(), false, 60, 1.5f, L"", 0.0f, false);
    // The button is 40 px at DPI 96, so 40 DIPs each way; the line's box relative to the button,
    // (8,8,32,32), is scaled by 1.5 to (12,12,48,48).
    EXPECT_FLOAT_EQ(content.widthDip, 40.0f);
    EXPECT_FLOAT_EQ(content.heightDip, 40.0f);
    ASSERT_EQ(content.runs.size(), 1u);
    EXPECT_EQ(content.runs[0].text, L"ENG");
    ExpectRect(content.runs[0].rect, 12, 12, 48, 48);
    EXPECT_EQ(content.style.fontFamily, L"Segoe UI");
    // 9 pt is 12 px at 96 DPI, 18 px at 144.
    EXPECT_FLOAT_EQ(content.style.fontSize, 18.0f);
    EXPECT_FLOAT_EQ(content.style.scale, 1.5f);
}

// The line's box is taken relative to the button, divided by the primary scale and multiplied by
// the secondary one: at DPI 120 and 150 % the offset 8 becomes 8 / 1.25 × 1.5 = 9.6. The width in
// DIPs depends only on the primary DPI and the font size only on the secondary scale, since points
// become pixels at 96 first.
TEST(OverlayContent, MixedDpiKeepsTheLinesPlaceInsideTheButton) {
    struct Case {
        uint32_t primaryDpi;
        float secondaryScale;
        float factor;  // secondary scale / primary scale
    };
    const Case cases[] = {{96, 1.5f, 1.5f}, {96, 1.25f, 1.25f}, {144, 1.0f, 1.0f / 1.5f}, {120, 1.5f, 1.2f}};
    for (const Case& c : cases) {
        IndicatorView indicator = WorkedIndicator();
        indicator.dpi = c.primaryDpi;
        indicator.lines.push_back({L"US", {505, 580, 535, 596}});
        const OverlayContent content = ComputeContent(indicator, false, 48, c.secondaryScale, L"", 0, false);
        SCOPED_TRACE(c.primaryDpi);
        ASSERT_EQ(content.runs.size(), 2u);
        ExpectRect(content.runs[0].rect, 8 * c.factor, 8 * c.factor, 32 * c.factor, 32 * c.factor);
        ExpectRect(content.runs[1].rect, 5 * c.factor, 20 * c.factor, 35 * c.factor, 36 * c.factor);
        EXPECT_FLOAT_EQ(content.widthDip, 40.0f * 96.0f / static_cast<float>(c.primaryDpi));
        EXPECT_FLOAT_EQ(content.style.fontSize, 12.0f * c.secondaryScale);
    }
}

// On a vertical taskbar the height is the button's 60 px at DPI 120, 60 / 1.25 = 48 DIPs, and the
// third argument does not give it; on a horizontal one the height is the taskbar's 90 px at 150 %,
// 60 DIPs.
TEST(OverlayContent, VerticalTaskbarTakesTheButtonsHeight) {
    IndicatorView indicator = WorkedIndicator();
    indicator.dpi = 120;
    indicator.buttonRect = {500, 560, 550, 620};
    EXPECT_FLOAT_EQ(ComputeContent(indicator, true, 900, 1.0f, L"", 0, false).heightDip, 48.0f);
    EXPECT_FLOAT_EQ(ComputeContent(indicator, false, 90, 1.5f, L"", 0, false).heightDip, 60.0f);
}

// A stale snapshot keeps the place of the lines but shows the given label as one run. Lines at
// (4,2,30,18) and (10,20,36,30) relative to the button give left 4, right 36, a middle of 16
// between 2 and 30, and the first line's height 16, so the box runs from 8 to 24.
TEST(OverlayContent, StaleIndicatorShowsTheOwnLabelWhereTheLinesWere) {
    IndicatorView indicator = WorkedIndicator();
    indicator.fresh = false;

    OverlayContent one = ComputeContent(indicator, false, 40, 1.0f, L"DEU", 0, false);
    ASSERT_EQ(one.runs.size(), 1u);
    EXPECT_EQ(one.runs[0].text, L"DEU");
    ExpectRect(one.runs[0].rect, 8, 8, 32, 32);

    indicator.lines = {{L"ENG", {504, 562, 530, 578}}, {L"US", {510, 580, 536, 590}}};
    OverlayContent two = ComputeContent(indicator, false, 40, 1.0f, L"DEU", 0, false);
    ASSERT_EQ(two.runs.size(), 1u);
    // Outer left and right; centred on the middle of 2..30 with the first line's height 16.
    ExpectRect(two.runs[0].rect, 4, 8, 36, 24);

    // With no lines the label takes the whole content box, 40 DIPs scaled by 1.5 to 60.
    indicator.lines.clear();
    OverlayContent none = ComputeContent(indicator, false, 60, 1.5f, L"DEU", 0, false);
    ASSERT_EQ(none.runs.size(), 1u);
    ExpectRect(none.runs[0].rect, 0, 0, 60, 60);
}

// The label is drawn from the top of its box, one line high: the two-line
// indicator gives it the same place whether it came as one text block
// (any line break) or as two blocks, centred where the two lines were.
TEST(OverlayContent, StaleLabelIsCentredOneLineHighWhateverTheLinesWereMadeOf) {
    // Inside the 48 px button at (1728,1032) the single line is (7,13,41,31), 18 high with its
    // middle at 22. The one-block cases are 36 high over two lines, giving 18 per line with CR LF
    // as one break; the two-block case takes the first block's 18. Each gives 22 ± 9, hence 13 to
    // 31.
    struct Case {
        const char* what;
        std::vector<IndicatorLineView> lines;
    };
    const Case cases[] = {
        {"one line", {{L"ENG", {1735, 1045, 1769, 1063}}}},
        {"one block, LF", {{L"ENG\nUS", {1735, 1036, 1769, 1072}}}},
        {"one block, CR", {{L"ENG\rUS", {1735, 1036, 1769, 1072}}}},
        {"one block, CR LF", {{L"ENG\r\nUS", {1735, 1036, 1769, 1072}}}},
        {"two blocks", {{L"ENG", {1735, 1036, 1769, 1054}}, {L"US", {1735, 1054, 1769, 1072}}}},
    };
    for (const Case& c : cases) {
        IndicatorView indicator = WorkedIndicator();
        indicator.fresh = false;
        indicator.buttonRect = {1728, 1032, 1776, 1080};
        indicator.lines = c.lines;
        SCOPED_TRACE(c.what);
        const OverlayContent content = ComputeContent(indicator, false, 48, 1.0f, L"DEU", 0, false);
        ASSERT_EQ(content.runs.size(), 1u);
        EXPECT_EQ(content.runs[0].text, L"DEU");
        // The lines' middle is 22 below the button's top; one line is 18 high.
        ExpectRect(content.runs[0].rect, 7, 13, 41, 31);
        // At 150 % the same place, scaled.
        ExpectRect(ComputeContent(indicator, false, 72, 1.5f, L"DEU", 0, false).runs[0].rect, 10.5f, 19.5f, 61.5f,
                   46.5f);
    }
}

// With no font name and size 0 the style falls back to Segoe UI at 12 px for DPI 96, doubled to 24
// at scale 2.
TEST(OverlayContent, FontFallsBackToSegoeUiAt12) {
    IndicatorView indicator = WorkedIndicator();
    indicator.fontName.clear();
    indicator.fontSize = 0.0f;
    const OverlayContent content = ComputeContent(indicator, false, 48, 2.0f, L"", 0, false);
    EXPECT_EQ(content.style.fontFamily, L"Segoe UI");
    EXPECT_FLOAT_EQ(content.style.fontSize, 24.0f);
}

TEST(OverlayContent, NeverReadIndicatorGivesTheMeasuredLabel) {
    const IndicatorView never;
    // Horizontal taskbar 40 px high at DPI 96, label measured 17.3 px.
    const OverlayContent content = ComputeContent(never, false, 40, 1.0f, L"ENG", 17.3f, true);
    // The width is the measured 17.3 plus 8 DIPs on each side, 33.3, rounded up to 34; a failed
    // measurement gives 16, the margins alone. The run starts 8 in and is one 16-unit line centred
    // in the 40 DIP height, from 12 to 28.
    EXPECT_FLOAT_EQ(content.widthDip, 34.0f);
    EXPECT_FLOAT_EQ(content.heightDip, 40.0f);
    ASSERT_EQ(content.runs.size(), 1u);
    EXPECT_EQ(content.runs[0].text, L"ENG");
    ExpectRect(content.runs[0].rect, 8, 12, 25.3f, 28);
    EXPECT_EQ(content.style.fontFamily, L"Segoe UI");
    EXPECT_FLOAT_EQ(content.style.fontSize, 12.0f);

    const OverlayContent vertical = ComputeContent(never, true, 900, 1.5f, L"ENG", 17.3f, true);
    // Vertical at 150 %: the height is 32 DIPs and the run is scaled to pixels, 8 × 1.5 = 12 on
    // the left and (32 − 16) / 2 × 1.5 = 12 on top.
    EXPECT_FLOAT_EQ(vertical.heightDip, 32.0f);
    ExpectRect(vertical.runs[0].rect, 12, 12, 25.3f * 1.5f, 36);

    // A failed measurement (0) still gives a box of the two margins.
    EXPECT_FLOAT_EQ(ComputeContent(never, false, 40, 1.0f, L"ENG", 0.0f, true).widthDip, 16.0f);
}

// textColor is a COLORREF with red in the low byte, so 0x000000FF is red. Luminance is 0.2126 R +
// 0.7152 G + 0.0722 B; grey 128/255 lies above the threshold and 127/255 below. A light indicator
// colour sets dark and keeps full alpha, while a dark one gets alpha 0.894.
TEST(OverlayColour, IndicatorColourIsJudgedByRec709Luminance) {
    struct Case {
        uint32_t colorRef;
        float r, g, b, a;
        bool dark;
    };
    const Case cases[] = {
        {0x00FFFFFF, 1, 1, 1, 1.0f, true},
        {0x00000000, 0, 0, 0, 0.894f, false},
        // Pure green is light (0.7152), pure red is not (0.2126): the weights, not an average.
        {0x0000FF00, 0, 1, 0, 1.0f, true},
        {0x000000FF, 1, 0, 0, 0.894f, false},
        {0x00FF0000, 0, 0, 1, 0.894f, false},
        // 0x80 grey: 128 / 255 is just above the threshold.
        {0x00808080, 128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f, true},
        {0x007F7F7F, 127 / 255.0f, 127 / 255.0f, 127 / 255.0f, 0.894f, false},
    };
    for (const Case& c : cases) {
        IndicatorView indicator = WorkedIndicator();
        indicator.hasTextColor = true;
        indicator.textColor = c.colorRef;
        // The indicator's colour wins over the theme either way.
        for (bool darkTaskbar : {false, true}) {
            const PaintStyle style = ComputeContent(indicator, false, 40, 1.0f, L"", 0, darkTaskbar).style;
            SCOPED_TRACE(testing::Message() << std::hex << c.colorRef << " dark taskbar " << darkTaskbar);
            EXPECT_FLOAT_EQ(style.textColor.r, c.r);
            EXPECT_FLOAT_EQ(style.textColor.g, c.g);
            EXPECT_FLOAT_EQ(style.textColor.b, c.b);
            EXPECT_FLOAT_EQ(style.textColor.a, c.a);
            EXPECT_EQ(style.dark, c.dark);
        }
    }
}

// Without hasTextColor the theme alone decides, with or without an indicator: a dark taskbar gets
// white at full alpha, a light one black at 0.894.
TEST(OverlayColour, WithoutAColourOfItsOwnTheThemeDecides) {
    for (const IndicatorView& indicator : {WorkedIndicator(), IndicatorView{}}) {
        const PaintStyle dark = ComputeContent(indicator, false, 40, 1.0f, L"ENG", 20, true).style;
        EXPECT_FLOAT_EQ(dark.textColor.r, 1.0f);
        EXPECT_FLOAT_EQ(dark.textColor.a, 1.0f);
        EXPECT_TRUE(dark.dark);
        const PaintStyle light = ComputeContent(indicator, false, 40, 1.0f, L"ENG", 20, false).style;
        EXPECT_FLOAT_EQ(light.textColor.r, 0.0f);
        EXPECT_FLOAT_EQ(light.textColor.g, 0.0f);
        EXPECT_FLOAT_EQ(light.textColor.b, 0.0f);
        EXPECT_FLOAT_EQ(light.textColor.a, 0.894f);
        EXPECT_FALSE(light.dark);
    }
}

// The gap is 4 × scale and the width widthDip × scale, both rounded half away from zero; the
// overlay ends the gap before trayStart and takes the taskbar's top and bottom, so the height
// argument does not change it. At 150 %: gap 6, width 60, right 800 − 6 = 794, left 734. fits
// needs the left edge at or right of the taskbar's, a width above 0 and a taskbar with height.
TEST(OverlayPlacement, HorizontalEndsTheGapBeforeTheTray) {
    struct Case {
        ElementRect taskbar;
        int32_t trayStart;
        float scale, widthDip;
        ElementRect expected;
        int32_t gap;
        bool fits;
    };
    const Case cases[] = {
        // The worked examples: DPI 96 and DPI 144.
        {{0, 560, 900, 600}, 700, 1.0f, 34.0f, {662, 560, 696, 600}, 4, true},
        {{0, 540, 900, 600}, 800, 1.5f, 40.0f, {734, 540, 794, 600}, 6, true},
        // 125 %: the gap 5, width 33 × 1.25 = 41.25 rounds to 41; 2.5 rounds away from zero to 3.
        {{0, 0, 900, 40}, 500, 1.25f, 33.0f, {454, 0, 495, 40}, 5, true},
        {{0, 0, 900, 40}, 500, 1.0f, 2.5f, {493, 0, 496, 40}, 4, true},
        // No room: the overlay would start left of the taskbar, and just fits.
        {{100, 0, 900, 40}, 130, 1.0f, 34.0f, {92, 0, 126, 40}, 4, false},
        {{92, 0, 900, 40}, 130, 1.0f, 34.0f, {92, 0, 126, 40}, 4, true},
        // Nothing to show: width rounds to 0; a taskbar without height.
        {{0, 0, 900, 40}, 500, 1.0f, 0.4f, {496, 0, 496, 40}, 4, false},
        {{0, 40, 900, 40}, 500, 1.0f, 34.0f, {462, 40, 496, 40}, 4, false},
    };
    for (const Case& c : cases) {
        TaskbarView entry;
        entry.trayStart = c.trayStart;
        const Placement placement = PlaceOverlay(c.taskbar, entry, c.scale, c.widthDip, 99.0f);
        SCOPED_TRACE(testing::Message() << "trayStart " << c.trayStart << " scale " << c.scale);
        EXPECT_EQ(placement.rect, c.expected);
        EXPECT_EQ(placement.gap, c.gap);
        EXPECT_EQ(placement.fits, c.fits);
    }
}

// Vertical: left is the taskbar's left plus (taskbar width − width) / 2 truncated, height is 32 ×
// scale, bottom is trayStart − gap. At 150 %: width 60, left (90 − 60) / 2 = 15, height 48, bottom
// 900 − 6 = 894, top 846.
TEST(OverlayPlacement, VerticalIsCentredAcrossAndEndsTheGapAboveTheTray) {
    TaskbarView entry;
    entry.vertical = true;
    entry.trayStart = 900;
    // 75 px wide taskbar, 34 px overlay: (75 − 34) / 2 = 20.5 truncates to 20.
    Placement placement = PlaceOverlay({1845, 0, 1920, 1080}, entry, 1.0f, 34.0f, 32.0f);
    EXPECT_EQ(placement.rect, (ElementRect{1865, 864, 1899, 896}));
    EXPECT_TRUE(placement.fits);
    // At 150 %: 32 × 1.5 = 48 high, gap 6.
    placement = PlaceOverlay({0, 0, 90, 1080}, entry, 1.5f, 40.0f, 32.0f);
    EXPECT_EQ(placement.rect, (ElementRect{15, 846, 75, 894}));
    // Truncation toward zero when the overlay is wider than the taskbar: −11 / 2 = −5.
    placement = PlaceOverlay({0, 0, 23, 1080}, entry, 1.0f, 34.0f, 32.0f);
    EXPECT_EQ(placement.rect.left, -5);
    // No room above the tray.
    entry.trayStart = 30;
    EXPECT_FALSE(PlaceOverlay({0, 0, 90, 1080}, entry, 1.0f, 34.0f, 32.0f).fits);
    entry.trayStart = 36;
    EXPECT_TRUE(PlaceOverlay({0, 0, 90, 1080}, entry, 1.0f, 34.0f, 32.0f).fits);
}

// A backplate is needed when the taskbar's content ends closer than the gap before the overlay:
// contentEnd + gap beyond rect.left when horizontal, beyond rect.top when vertical. Without a
// known contentEnd there is none.
TEST(OverlayPlacement, BackplateWhenContentComesWithinTheGap) {
    struct Case {
        bool vertical, hasContentEnd;
        int32_t contentEnd;
        bool backplate;
    };
    const Case cases[] = {
        {false, true, 660, true},   // 660 + 4 > 662
        {false, true, 658, false},  // 658 + 4 = 662: exactly the gap
        {false, true, 650, false},
        {false, false, 700, false},
        {true, true, 510, true},  // vertical: against the top
        {true, true, 400, false},
    };
    const ElementRect rect = {662, 500, 696, 540};
    for (const Case& c : cases) {
        TaskbarView entry;
        entry.vertical = c.vertical;
        entry.hasContentEnd = c.hasContentEnd;
        entry.contentEnd = c.contentEnd;
        EXPECT_EQ(NeedsBackplate(entry, rect, 4), c.backplate) << c.contentEnd;
    }
}

// Hot and pressed do not count as a difference; each change below does, compared exactly, so even
// 1e-5 on a run's right edge counts.
TEST(OverlayChangeTest, AnyVisibleDifferenceCountsExactly) {
    const OverlayContent base = ComputeContent(WorkedIndicator(), false, 40, 1.0f, L"", 0, false);
    const ElementRect rect = {662, 560, 696, 600};
    EXPECT_TRUE(SamePresentation(rect, base.runs, base.style, rect, base.runs, base.style));

    PaintStyle mouse = base.style;
    mouse.hot = true;
    mouse.pressed = true;
    EXPECT_TRUE(SamePresentation(rect, base.runs, mouse, rect, base.runs, base.style));

    using Change = void (*)(ElementRect&, std::vector<TextRun>&, PaintStyle&);
    const Change changes[] = {
        [](ElementRect& r, std::vector<TextRun>&, PaintStyle&) { r.bottom += 1; },
        [](ElementRect&, std::vector<TextRun>& runs, PaintStyle&) { runs.push_back(runs.front()); },
        [](ElementRect&, std::vector<TextRun>& runs, PaintStyle&) { runs.front().text = L"EN"; },
        [](ElementRect&, std::vector<TextRun>& runs, PaintStyle&) { runs.front().rect.right += 1e-5f; },
        [](ElementRect&, std::vector<TextRun>& runs, PaintStyle&) { runs.front().rect.top += 0.5f; },
        [](ElementRect&, std::vector<TextRun>&, PaintStyle& s) { s.fontFamily = L"Segoe UI Variable"; },
        [](ElementRect&, std::vector<TextRun>&, PaintStyle& s) { s.fontSize += 0.001f; },
        [](ElementRect&, std::vector<TextRun>&, PaintStyle& s) { s.scale = 1.25f; },
        [](ElementRect&, std::vector<TextRun>&, PaintStyle& s) { s.dark = !s.dark; },
        [](ElementRect&, std::vector<TextRun>&, PaintStyle& s) { s.backplate = !s.backplate; },
        [](ElementRect&, std::vector<TextRun>&, PaintStyle& s) { s.textColor.r = 0.5f; },
        [](ElementRect&, std::vector<TextRun>&, PaintStyle& s) { s.textColor.g = 0.5f; },
        [](ElementRect&, std::vector<TextRun>&, PaintStyle& s) { s.textColor.b = 0.5f; },
        [](ElementRect&, std::vector<TextRun>&, PaintStyle& s) { s.textColor.a = 0.5f; },
    };
    int index = 0;
    for (Change change : changes) {
        ElementRect otherRect = rect;
        std::vector<TextRun> otherRuns = base.runs;
        PaintStyle otherStyle = base.style;
        change(otherRect, otherRuns, otherStyle);
        EXPECT_FALSE(SamePresentation(otherRect, otherRuns, otherStyle, rect, base.runs, base.style))
            << "change " << index;
        ++index;
    }
}

// An idle update reuses what it presented only while every input is the
// same: each one changed alone must count, or that change is never shown.
TEST(OverlayChangeTest, EachContentInputChangedAloneCounts) {
    // The five inputs are snapshot number, taskbar rectangle, DPI, layout and theme; each is
    // changed alone, and the check runs both ways so neither argument is favoured.
    const ContentInputs base{7, {0, 1040, 1920, 1080}, 96, 0x04090409, false};
    EXPECT_TRUE(SameContentInputs(base, base));

    using Change = void (*)(ContentInputs&);
    const struct {
        const char* what;
        Change change;
    } changes[] = {
        {"snapshot number", [](ContentInputs& c) { ++c.snapshotNumber; }},
        {"taskbar left", [](ContentInputs& c) { c.taskbarRect.left += 1; }},
        {"taskbar top", [](ContentInputs& c) { c.taskbarRect.top += 1; }},
        {"taskbar right", [](ContentInputs& c) { c.taskbarRect.right += 1; }},
        {"taskbar bottom", [](ContentInputs& c) { c.taskbarRect.bottom += 1; }},
        // Moving a taskbar to a monitor of another scaling can leave its
        // rectangle as it was.
        {"DPI", [](ContentInputs& c) { c.dpi = 144; }},
        {"layout", [](ContentInputs& c) { c.layout = 0x04190419; }},
        {"theme", [](ContentInputs& c) { c.darkTaskbar = true; }},
    };
    for (const auto& c : changes) {
        ContentInputs other = base;
        c.change(other);
        EXPECT_FALSE(SameContentInputs(other, base)) << c.what;
        EXPECT_FALSE(SameContentInputs(base, other)) << c.what;
    }
}

// The scale is DPI / 96 with 0 taken as 96, and 9 pt is 9 × 96 / 72 = 12 px.
TEST(OverlayScale, DpiZeroCountsAs96AndHalvesRoundAwayFromZero) {
    EXPECT_FLOAT_EQ(ScaleForDpi(0), 1.0f);
    EXPECT_FLOAT_EQ(ScaleForDpi(144), 1.5f);
    EXPECT_FLOAT_EQ(ScaleForDpi(120), 1.25f);
    EXPECT_EQ(RoundHalfAway(2.5f), 3);
    EXPECT_EQ(RoundHalfAway(-2.5f), -3);
    EXPECT_EQ(RoundHalfAway(2.49f), 2);
    EXPECT_FLOAT_EQ(PointsToPixels96(9.0f), 12.0f);
}
