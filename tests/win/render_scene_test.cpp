/*
 * Checks the plates the renderer draws under the text, namely the hover and press highlight and
 * the optional backplate. It presents 40 × 40 bitmaps with no runs and reads single pixels.
 * Expected values come from source-over blending onto the cleared background, as traced in each
 * test's comment. It also checks the text format cache: how it matches sizes, its fallback family,
 * its alignment settings and single-line width measurement.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <string>

#include "support/renderer_fixture.h"

namespace {
// A presented pixel as (grey level, alpha) bytes, after the plates were
// drawn over the cleared background of black at alpha 1/255.
struct Expected {
    int level;
    int alpha;
};

// A tolerance of 1 on each byte absorbs rounding of the blended values.
void ExpectPixel(const Pixel& p, Expected e, const char* where) {
    EXPECT_NEAR(p.r, e.level, 1) << where;
    EXPECT_NEAR(p.g, e.level, 1) << where;
    EXPECT_NEAR(p.b, e.level, 1) << where;
    EXPECT_NEAR(p.a, e.alpha, 1) << where;
}

// A pixel no plate reached.
constexpr Expected kCleared = {0, 1};

// Sets only the plate-related fields; the font family is fixed, and the scale is 1 unless a caller
// passes another.
PaintStyle PlateStyle(bool dark, bool backplate, bool hot, bool pressed, float scale = 1.0f) {
    PaintStyle style;
    style.fontFamily = L"Segoe UI";
    style.scale = scale;
    style.dark = dark;
    style.backplate = backplate;
    style.hot = hot;
    style.pressed = pressed;
    return style;
}

// The buffer is zero-filled, so a failed call yields an empty name.
std::wstring FamilyOf(IDWriteTextFormat* format) {
    wchar_t name[64] = {};
    format->GetFontFamilyName(name, 64);
    return name;
}
}  // namespace

// Pressed wins over hot: a press gives the same plate with or without hover, hover alone gives its
// own plate, and neither gives none. The dark theme uses white and the light theme black. Hover on
// dark traces to level 255 × 0.06 = 15.3 → 15 and alpha 15.3 + 0.94 = 16.2 → 16.
TEST_F(RendererTest, HighlightFollowsHoverPressAndTheme) {
    // Straight colour c at alpha a over the background: level 255·c·a,
    // alpha 255·a + 1·(1 − a).
    struct Case {
        bool hot, pressed, dark;
        Expected centre;
        const char* what;
    };
    const Case cases[] = {
        {true, true, true, {10, 11}, "pressed on dark: white 0.04"},
        {true, false, true, {15, 16}, "hover on dark: white 0.06"},
        {true, true, false, {0, 7}, "pressed on light: black 0.024"},
        {true, false, false, {0, 10}, "hover on light: black 0.037"},
        {false, true, true, {10, 11}, "pressed after leaving, dark"},
        {false, true, false, {0, 7}, "pressed after leaving, light"},
        {false, false, true, kCleared, "neither, dark"},
        {false, false, false, kCleared, "neither, light"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No runs: only the plates, and the presentation still succeeds.
        const Picture drawn = Present({100, 100, 40 + 100, 40 + 100}, {}, PlateStyle(c.dark, false, c.hot, c.pressed));
        ASSERT_FALSE(drawn.empty());
        ExpectPixel(drawn.at(20, 20), c.centre, "centre");
        ExpectPixel(drawn.at(20, 1), kCleared, "above the plate");
        ExpectPixel(drawn.at(20, 38), kCleared, "below the plate");
    }
}

// Dark hover traced: the backplate gives level 255 × 0.11 × 0.92 = 25.8 → 26 and alpha 234.6 +
// 0.08 → 235. White 0.06 over it then gives level 26 × 0.94 + 15.3 = 39.7 → 40 and alpha 235 ×
// 0.94 + 15.3 = 236.2 → 236.
TEST_F(RendererTest, BackplateLiesUnderTheHighlight) {
    struct Case {
        bool dark, hot;
        Expected centre;
        const char* what;
    };
    // Backplate: grey 0.11 (dark) or 0.95 (light) at alpha 0.92; a highlight
    // drawn over it; the reverse order would give 27 and 223 for the two
    // hovered cases.
    const Case cases[] = {
        {true, false, {26, 235}, "dark backplate"},
        {false, false, {223, 235}, "light backplate"},
        {true, true, {40, 236}, "dark backplate, white hover over it"},
        {false, true, {215, 235}, "light backplate, black hover over it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture drawn = Present({100, 100, 140, 140}, {}, PlateStyle(c.dark, true, c.hot, false));
        ASSERT_FALSE(drawn.empty());
        ExpectPixel(drawn.at(20, 20), c.centre, "centre");
        ExpectPixel(drawn.at(20, 2), kCleared, "above the plate");
    }
}

TEST_F(RendererTest, PlateIsInsetAndRoundedByTheScale) {
    // At scale 2 in a 40 × 40 bitmap: rows 8 to 31, corners of radius 8.
    const Picture drawn = Present({100, 100, 140, 140}, {}, PlateStyle(true, true, false, false, 2.0f));
    ASSERT_FALSE(drawn.empty());
    ExpectPixel(drawn.at(20, 7), kCleared, "row above the plate");
    ExpectPixel(drawn.at(20, 8), {26, 235}, "first plate row");
    ExpectPixel(drawn.at(20, 31), {26, 235}, "last plate row");
    ExpectPixel(drawn.at(20, 32), kCleared, "row below the plate");
    // The plate spans the full width, so both edge columns are covered at mid-height. The corner
    // pixels at (0, 8) and (39, 31) fall outside the rounded arc.
    ExpectPixel(drawn.at(0, 20), {26, 235}, "left edge, mid-height");
    ExpectPixel(drawn.at(39, 20), {26, 235}, "right edge, mid-height");
    EXPECT_LT(drawn.at(0, 8).a, 60) << "top-left corner is rounded off";
    EXPECT_LT(drawn.at(39, 31).a, 60) << "bottom-right corner is rounded off";
}

// 12.001 and 12.004 share a format while 12.006 gets its own, although it is only 0.005 from
// 12.001. The shown cases fit rounding to the nearest hundredth: 12.00, 12.00 and 12.01. The
// shared format keeps the size of the first request.
TEST_F(RendererTest, SizesWithinAHundredthShareOneFormat) {
    IDWriteTextFormat* first = renderer.GetTextFormat(L"Segoe UI", 12.001f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(renderer.GetTextFormat(L"Segoe UI", 12.004f), first);
    EXPECT_FLOAT_EQ(first->GetFontSize(), 12.001f) << "the format keeps the size it was made for";
    EXPECT_EQ(renderer.CachedTextFormatCount(), 1u);

    IDWriteTextFormat* other = renderer.GetTextFormat(L"Segoe UI", 12.006f);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(renderer.CachedTextFormatCount(), 2u);

    // Every format is centred horizontally, anchored at the top and unwrapped, which is the layout
    // the presentation tests measure.
    EXPECT_EQ(first->GetTextAlignment(), DWRITE_TEXT_ALIGNMENT_CENTER);
    EXPECT_EQ(first->GetParagraphAlignment(), DWRITE_PARAGRAPH_ALIGNMENT_NEAR);
    EXPECT_EQ(first->GetWordWrapping(), DWRITE_WORD_WRAPPING_NO_WRAP);
}

// A missing or empty family gets its own cache entry under the name it was asked for, but the
// format is built with Segoe UI. An installed family keeps its own font. Four names make four
// entries, and asking again for the missing family returns the same pointer. Drawing with the
// missing family must then match Segoe UI pixel for pixel.
TEST_F(RendererTest, MissingFamilyUsesSegoeUiUnderItsOwnName) {
    IDWriteTextFormat* segoe = renderer.GetTextFormat(L"Segoe UI", 20.0f);
    IDWriteTextFormat* missing = renderer.GetTextFormat(L"No Such Family", 20.0f);
    IDWriteTextFormat* empty = renderer.GetTextFormat(L"", 20.0f);
    IDWriteTextFormat* serif = renderer.GetTextFormat(L"DejaVu Serif", 20.0f);
    ASSERT_TRUE(segoe && missing && empty && serif);
    EXPECT_NE(missing, segoe) << "an entry of its own";
    EXPECT_EQ(FamilyOf(missing), L"Segoe UI");
    EXPECT_EQ(FamilyOf(empty), L"Segoe UI");
    EXPECT_EQ(FamilyOf(serif), L"DejaVu Serif");
    EXPECT_EQ(renderer.CachedTextFormatCount(), 4u);
    EXPECT_EQ(renderer.GetTextFormat(L"No Such Family", 20.0f), missing);

    const std::vector<TextRun> runs = {{L"ENG", {0, 4, 120, 44}}};
    PaintStyle style = TextStyle(28.0f);
    const Picture inSegoe = Present({100, 100, 220, 150}, runs, style);
    style.fontFamily = L"No Such Family";
    const Picture inMissing = Present({100, 100, 220, 150}, runs, style);
    style.fontFamily = L"DejaVu Serif";
    const Picture inSerif = Present({100, 100, 220, 150}, runs, style);
    ASSERT_FALSE(inSegoe.empty() || inMissing.empty() || inSerif.empty());
    EXPECT_TRUE(FindInk(inMissing, DrawnInk).any());
    EXPECT_EQ(inMissing.pixels, inSegoe.pixels) << "drawn in the fallback font";
    EXPECT_NE(inSerif.pixels, inSegoe.pixels) << "an installed family is drawn in its own font";
}

// Widths are of the text as one unwrapped line, trailing spaces included. They double when the
// size doubles and follow the fallback for a missing family. The result is 0 for empty text, for a
// negative size and for a renderer whose factories were never created.
TEST_F(RendererTest, MeasuresTheWholeLineWidth) {
    const float eng = renderer.MeasureTextWidth(L"ENG", L"Segoe UI", 12.0f);
    EXPECT_GT(eng, 10.0f);
    EXPECT_LT(eng, 40.0f);
    EXPECT_GT(renderer.MeasureTextWidth(L"ENG ", L"Segoe UI", 12.0f), eng) << "trailing blanks count";
    EXPECT_NEAR(renderer.MeasureTextWidth(L"ENG", L"Segoe UI", 24.0f), 2 * eng, 1.0f);
    EXPECT_EQ(renderer.MeasureTextWidth(L"ENG", L"No Such Family", 12.0f), eng);
    // The whole line must equal its two halves within 0.5 px, so long text is never wrapped.
    EXPECT_NEAR(renderer.MeasureTextWidth(L"ENGLISH LANGUAGE", L"Segoe UI", 12.0f),
                renderer.MeasureTextWidth(L"ENGLISH ", L"Segoe UI", 12.0f) +
                    renderer.MeasureTextWidth(L"LANGUAGE", L"Segoe UI", 12.0f),
                0.5f)
        << "one line, however long";
    EXPECT_EQ(renderer.MeasureTextWidth(L"", L"Segoe UI", 12.0f), 0.0f);

    Renderer withoutFactories;
    EXPECT_EQ(withoutFactories.MeasureTextWidth(L"ENG", L"Segoe UI", 12.0f), 0.0f);
    EXPECT_EQ(withoutFactories.GetTextFormat(L"Segoe UI", 12.0f), nullptr);
    EXPECT_EQ(renderer.MeasureTextWidth(L"ENG", L"Segoe UI", -3.0f), 0.0f) << "no format for a negative size";
}
