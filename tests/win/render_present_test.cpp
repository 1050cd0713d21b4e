/*
 * Exercises the renderer's presentation path through the RendererTest fixture. Each test asks for
 * text runs inside a screen rectangle, then checks the premultiplied pixels that come back and
 * where the layered window ends up. With a white backdrop behind the overlay, it also checks what
 * actually reaches the screen. The fixture's Present returns an empty Picture when presentation
 * fails, so every pixel walk is guarded by checking that the picture is not empty. Failure paths
 * are driven through the fixture's observer, which can replace the next EndDraw result and counts
 * presentations.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdlib>

#include "support/process.h"
#include "support/renderer_fixture.h"

namespace {
// The EndDraw result the lost-target case feeds to ReplaceNextEndDraw. After it the renderer must
// drop its target (HasTarget false), unlike after E_FAIL. The cast keeps the high-bit hex literal
// typed as an HRESULT.
constexpr HRESULT kRecreateTarget = static_cast<HRESULT>(0x8899000CL);

// On the white backdrop: anything clearly darker or coloured.
bool ScreenInk(const Pixel& p) { return p.r < 200 || p.g < 200 || p.b < 200; }
}  // namespace

// The cleared background is black at alpha 1, not 0, so no pixel of the overlay is fully
// transparent. Premultiplied black at alpha 1 must carry zero colour. Requiring more than half of
// the 100 × 40 bitmap at that level shows the text covers only a small part of it.
TEST_F(RendererTest, EveryPixelKeepsAtLeastTheLowestAlpha) {
    const Picture drawn = Present({200, 200, 300, 240}, {{L"ENG", {0, 4, 100, 36}}}, TextStyle(20.0f));
    ASSERT_FALSE(drawn.empty());
    int background = 0;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x) {
            const Pixel p = drawn.at(x, y);
            ASSERT_GE(p.a, 1) << "at " << x << "," << y;
            if (p.a == 1) {
                EXPECT_EQ(p.r + p.g + p.b, 0) << "at " << x << "," << y;
                ++background;
            }
        }
    EXPECT_GT(background, drawn.width * drawn.height / 2) << "most of the overlay is the cleared background";
    EXPECT_TRUE(FindInk(drawn, DrawnInk).any());
}

// Each run is centred horizontally in its box, laid out from the box top and never wrapped. Boxes
// are in overlay coordinates. The third box is 20 px wide at 390..410, so its centre is 400, and
// its text has to spill past both edges.
TEST_F(RendererTest, CentresEachRunAcrossItsBoxFromTheBoxTop) {
    const float size = 24.0f;
    const std::vector<TextRun> runs = {
        {L"ENG", {0, 10, 100, 50}},
        {L"\u0420\u0423\u0421", {100, 10, 200, 50}},
        // Longer than its box: one line, still centred, past both sides.
        {L"ENGLISH LANGUAGE", {390, 10, 410, 50}},
    };
    const Picture drawn = Present({0, 300, 600, 360}, runs, TextStyle(size));
    ASSERT_FALSE(drawn.empty());
    struct Expected {
        int fromX, toX;
        double centre;
    };
    // Each entry gives the columns searched for ink and the box centre the ink must match:
    // (0+100)/2 = 50, (100+200)/2 = 150 and (390+410)/2 = 400. The last range is wide enough to
    // hold the overflowing text.
    const Expected expected[] = {{0, 100, 50.0}, {100, 200, 150.0}, {250, 600, 400.0}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(testing::Message() << "run centred at " << e.centre);
        const Ink ink = FindInk(drawn, DrawnInk, e.fromX, e.toX);
        ASSERT_TRUE(ink.any());
        EXPECT_NEAR(ink.centreX(), e.centre, 2.0);
        // Near the box top (a vertically centred line would start 6 px lower).
        EXPECT_GE(ink.top, 10);
        // The box top is 10, so the ink must start within 8 px of it.
        EXPECT_LT(ink.top, 10 + 8);
        // At size 24 the bound is 28.8 px, which a second, wrapped line would exceed.
        EXPECT_LT(ink.height(), size * 1.2) << "one line";
    }
    // Ink starting left of 390 and ending right of 410 shows the long run is neither clipped to
    // its box nor shrunk to fit it.
    const Ink wide = FindInk(drawn, DrawnInk, 250, 600);
    EXPECT_LT(wide.left, 390);
    EXPECT_GT(wide.right, 410);
}

// Draws the same run in each colour and checks the bitmap is premultiplied. The peak alpha must
// equal 255 × colour alpha; for the light-theme black that is 255 × 0.894 ≈ 228. Every pixel with
// alpha 96 or more must have each channel equal to the colour channel times its alpha, within 3.
TEST_F(RendererTest, DrawsTextInTheRequestedColour) {
    struct Case {
        ColorF color;
        const char* what;
    };
    const Case cases[] = {
        {{1.0f, 0.0f, 0.0f, 1.0f}, "opaque red"},
        {{0.2f, 0.6f, 1.0f, 1.0f}, "opaque light blue"},
        {{0.0f, 0.0f, 0.0f, 0.894f}, "light-theme black"},
        {{1.0f, 1.0f, 1.0f, 1.0f}, "dark-theme white"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture drawn = Present({200, 200, 320, 260}, {{L"ENG", {0, 8, 120, 52}}}, TextStyle(32.0f, c.color));
        ASSERT_FALSE(drawn.empty());
        int strongest = 0;
        // Alpha is the top byte of each 32-bit pixel value.
        for (const uint32_t value : drawn.pixels) strongest = std::max<int>(strongest, value >> 24);
        EXPECT_NEAR(strongest, 255 * c.color.a, 2.0) << "stems are fully covered";
        // Premultiplied: every well covered pixel is the colour times its alpha.
        for (int y = 0; y < drawn.height; ++y)
            for (int x = 0; x < drawn.width; ++x) {
                const Pixel p = drawn.at(x, y);
                // Only well covered pixels are checked; faint edge pixels are skipped.
                if (p.a < 96) continue;
                EXPECT_NEAR(p.r, c.color.r * p.a, 3.0) << x << "," << y;
                EXPECT_NEAR(p.g, c.color.g * p.a, 3.0) << x << "," << y;
                EXPECT_NEAR(p.b, c.color.b * p.a, 3.0) << x << "," << y;
            }
    }
}

// Puts a white backdrop behind the overlay and compares a screen capture with the presented
// bitmap. The default TextStyle draws in the red the comparison expects.
TEST_F(RendererTest, ScreenShowsTheTextWhereAndHowItWasDrawn) {
    const RECT area = {100, 100, 400, 300};
    ShowBackdrop(area);
    const RECT rect = {150, 150, 270, 210};
    const Picture drawn = Present(rect, {{L"ENG", {0, 8, 120, 52}}}, TextStyle(32.0f));
    ASSERT_FALSE(drawn.empty());
    const Ink drawnInk = FindInk(drawn, DrawnInk);
    // The overlay's rectangle with a margin of backdrop around it.
    constexpr int kMargin = 3;
    // Capture pixel (x, y) corresponds to overlay pixel (x − 3, y − 3). For example, capture
    // column 3 is overlay column 0.
    const RECT around = {rect.left - kMargin, rect.top - kMargin, rect.right + kMargin, rect.bottom + kMargin};
    // The screen may show the window a frame before its pixels: wait for the
    // text where it was drawn, then compare that capture pixel by pixel.
    Picture shot;
    Ink shotInk;
    // The predicate accepts a capture only when the ink's left, right and top on screen, shifted
    // back by the margin, each lie within 1 px of the drawn ink.
    EXPECT_TRUE(CaptureUntil(around, shot, [&](const Picture& p) {
        shotInk = FindInk(p, ScreenInk);
        return shotInk.any() && std::abs(shotInk.left - kMargin - drawnInk.left) <= 1 &&
               std::abs(shotInk.right - kMargin - drawnInk.right) <= 1 &&
               std::abs(shotInk.top - kMargin - drawnInk.top) <= 1;
    })) << "ink on the screen " << shotInk.left - kMargin << ".." << shotInk.right - kMargin << " from "
        << shotInk.top - kMargin << ", drawn " << drawnInk.left << ".." << drawnInk.right << " from "
        << drawnInk.top;
    ASSERT_TRUE(shotInk.any());
    // The overlay is 120 px wide and the run's box spans 0..120, so the text centres at 60.
    EXPECT_NEAR(shotInk.centreX() - kMargin, 60.0, 2.0);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const Pixel onScreen = shot.at(x, y);
            const int bx = x - kMargin;
            const int by = y - kMargin;
            // Margin pixels lie outside the overlay and must be the pure white backdrop: 3 × 255 =
            // 765.
            if (bx < 0 || by < 0 || bx >= drawn.width || by >= drawn.height) {
                ASSERT_EQ(onScreen.r + onScreen.g + onScreen.b, 3 * 255) << "backdrop at " << x << "," << y;
                continue;
            }
            const Pixel presented = drawn.at(bx, by);
            // Only the two extreme alphas are compared; partly covered edge pixels are not pinned
            // down.
            if (presented.a == 255) {
                // Fully covered: pure red.
                EXPECT_GE(onScreen.r, 253) << bx << "," << by;
                EXPECT_LE(onScreen.g + onScreen.b, 4) << bx << "," << by;
            } else if (presented.a == 1) {
                // The faint black of the cleared background over white: the
                // overlay covers every pixel of its rectangle.
                ASSERT_EQ(onScreen.r, 254) << bx << "," << by;
                // White under black at alpha 1/255 gives 255 × 254/255 = 254 in each channel.
                ASSERT_EQ(onScreen.g, 254) << bx << "," << by;
                ASSERT_EQ(onScreen.b, 254) << bx << "," << by;
            }
        }
}

// A second presentation must move and resize the window together with its new bitmap. The first
// present must set the window to `first` and show ink there. After the second, one capture must
// show no ink at the old place and ink centred in the new 160 px width.
TEST_F(RendererTest, MovesAndSizesTheWindowWithItsPixels) {
    const RECT area = {0, 0, 600, 400};
    ShowBackdrop(area);
    const RECT first = {40, 40, 140, 90};
    ASSERT_FALSE(Present(first, {{L"ENG", {0, 8, 100, 50}}}, TextStyle(28.0f)).empty());
    EXPECT_TRUE(SameRect(WindowRect(overlay.get()), first));
    Picture shot;
    ASSERT_TRUE(CaptureUntil(area, shot, [&](const Picture& p) { return FindInk(Crop(p, first), ScreenInk).any(); }));

    // One capture shows both places. On the way the screen may show a frame
    // of the old size at the new place; the new pixels centre the text in the
    // new width (80), the old ones in the old width (50).
    const RECT second = {300, 200, 460, 280};
    ASSERT_FALSE(Present(second, {{L"ENG", {0, 8, 160, 72}}}, TextStyle(28.0f)).empty());
    EXPECT_TRUE(SameRect(WindowRect(overlay.get()), second));
    Ink atFirst, atSecond;
    EXPECT_TRUE(CaptureUntil(area, shot, [&](const Picture& p) {
        atFirst = FindInk(Crop(p, first), ScreenInk);
        atSecond = FindInk(Crop(p, second), ScreenInk);
        // Half of the new width of 160 is 80. The centre check rejects a frame that shows the old
        // 100 px bitmap, centred at 50, at the new place.
        return !atFirst.any() && atSecond.any() && std::abs(atSecond.centreX() - 80.0) <= 2.0;
    })) << "ink at the old place: " << atFirst.any() << "; at the new place: " << atSecond.any()
        << ", centred at " << atSecond.centreX();
}

// Covers zero width, zero height, right left of left, and all-zero rectangles. Each one makes
// Present return an empty picture, leaves the window where the last real presentation put it, and
// skips the observer. A fresh renderer given such a rectangle builds no target at all.
TEST_F(RendererTest, EmptyRectangleChangesNothing) {
    const RECT shown = {100, 100, 180, 140};
    ASSERT_FALSE(Present(shown, {{L"ENG", {0, 4, 80, 36}}}, TextStyle(20.0f)).empty());
    const RECT empties[] = {{300, 300, 300, 340}, {300, 300, 380, 300}, {300, 300, 290, 340}, {0, 0, 0, 0}};
    for (const RECT& empty : empties) {
        EXPECT_TRUE(Present(empty, {{L"ENG", {0, 4, 80, 36}}}, TextStyle(20.0f)).empty());
        EXPECT_TRUE(SameRect(WindowRect(overlay.get()), shown));
    }
    // Only the first, non-empty presentation reached the observer.
    EXPECT_EQ(observer.presentations, 1);

    Renderer fresh;
    ASSERT_TRUE(fresh.CreateFactories());
    fresh.Present(overlay.get(), {0, 0, 0, 40}, {}, TextStyle());
    EXPECT_FALSE(fresh.HasTarget()) << "nothing is prepared for an empty rectangle";
}

// In both cases the failed presentation returns empty and leaves the window at `first`. The
// lost-target result also drops the render target, while E_FAIL keeps it. The following
// presentation must succeed, rebuild the target if needed, and move the window. It must also reuse
// the same cached text format pointer without growing the cache.
TEST_F(RendererTest, LostTargetIsRebuiltByTheNextPresentationWithTheSameFormats) {
    const RECT first = {100, 100, 200, 140};
    const PaintStyle style = TextStyle(20.0f);
    ASSERT_FALSE(Present(first, {{L"ENG", {0, 4, 100, 36}}}, style).empty());
    IDWriteTextFormat* format = renderer.GetTextFormat(style.fontFamily, style.fontSize);
    ASSERT_NE(format, nullptr);
    const size_t formats = renderer.CachedTextFormatCount();

    struct Case {
        HRESULT endDraw;
        bool keepsTarget;
        const char* what;
    };
    const Case cases[] = {
        {kRecreateTarget, false, "lost target"},
        {E_FAIL, true, "other failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        observer.ReplaceNextEndDraw(c.endDraw);
        const RECT moved = {300, 300, 420, 350};
        EXPECT_TRUE(Present(moved, {{L"RUS", {0, 4, 120, 46}}}, style).empty());
        EXPECT_TRUE(SameRect(WindowRect(overlay.get()), first)) << "the failed presentation left the window alone";
        EXPECT_EQ(renderer.HasTarget(), c.keepsTarget);

        const Picture next = Present(moved, {{L"RUS", {0, 4, 120, 46}}}, style);
        EXPECT_FALSE(next.empty());
        EXPECT_TRUE(FindInk(next, DrawnInk).any());
        EXPECT_TRUE(renderer.HasTarget());
        EXPECT_TRUE(SameRect(WindowRect(overlay.get()), moved));
        EXPECT_EQ(renderer.GetTextFormat(style.fontFamily, style.fontSize), format);
        EXPECT_EQ(renderer.CachedTextFormatCount(), formats);

        // Returns the window to `first`, so the next case's move is a real change of place.
        ASSERT_FALSE(Present(first, {{L"ENG", {0, 4, 100, 36}}}, style).empty());
    }
}

// Present must return false for a window that UpdateLayeredWindow rejects. The fixture's overlay
// presenting afterwards shows the refusals left the renderer usable.
TEST_F(RendererTest, WindowThatRefusesTheLayeredUpdateIsNotPresented) {
    // UpdateLayeredWindow refuses a window that is not layered, and a layered
    // one whose look was set with SetLayeredWindowAttributes.
    UniqueWindow plain(CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       nullptr, nullptr));
    UniqueWindow attributed(CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_LAYERED, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10,
                                            nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(plain && attributed);
    // This call is what makes the second, layered window refuse the update.
    ASSERT_TRUE(SetLayeredWindowAttributes(attributed.get(), 0, 255, LWA_ALPHA));
    const std::vector<TextRun> runs = {{L"ENG", {0, 4, 80, 36}}};
    for (HWND refusing : {plain.get(), attributed.get()}) {
        EXPECT_FALSE(renderer.Present(refusing, {100, 100, 180, 140}, runs, TextStyle(20.0f)))
            << (refusing == plain.get() ? "not layered" : "layered with attributes");
    }
    EXPECT_TRUE(renderer.Present(overlay.get(), {100, 100, 180, 140}, runs, TextStyle(20.0f)));
}
