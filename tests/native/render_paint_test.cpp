/*
 * Tests pure painting helpers: a text-format cache key built from a font family and size, the
 * hover and press highlight colour, the backplate colour for each theme, and the plate rectangle
 * at a given scale. Every helper takes plain values and returns a value, so each test is a table
 * of inputs and expected outputs with no shared state or call order.
 */
#include <gtest/gtest.h>

#include <limits>

#include "render/plate_paint.h"
#include "render/text_format_key.h"

// The key is the family, a bar, then the size times 100 rounded half away from zero: 12.125 gives
// 1212.5, then 1213, and -0.125 gives -12.5, then -13. The family is not escaped, so "a|b" at size
// 1 gives "a|b|100".
TEST(TextFormatKey, IsFamilyBarAndHundredthsRoundedHalfAwayFromZero) {
    struct Case {
        const wchar_t* family;
        float size;
        const wchar_t* key;
    };
    const Case cases[] = {
        {L"Segoe UI", 12.0f, L"Segoe UI|1200"},
        {L"Segoe UI", 12.001f, L"Segoe UI|1200"},
        {L"Segoe UI", 12.004f, L"Segoe UI|1200"},
        {L"Segoe UI", 12.006f, L"Segoe UI|1201"},
        {L"Segoe UI", 12.125f, L"Segoe UI|1213"},  // exactly a half: away from zero
        {L"Segoe UI", 13.5f, L"Segoe UI|1350"},
        {L"Segoe UI", -0.125f, L"Segoe UI|-13"},
        {L"Segoe UI", 0.0f, L"Segoe UI|0"},
        {L"", 12.0f, L"|1200"},
        {L"No Such Family", 9.0f, L"No Such Family|900"},
        {L"a|b", 1.0f, L"a|b|100"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextFormatKey(c.family, c.size), c.key) << "size " << c.size;
}

// Sizes beyond the range clamp to the 32-bit limits: 1e30 and infinity give 2147483647, -1e30
// gives -2147483648, and NaN gives 0.
TEST(TextFormatKey, StaysWithinALongForUnusableSizes) {
    EXPECT_EQ(TextFormatKey(L"F", 1e30f), L"F|2147483647");
    EXPECT_EQ(TextFormatKey(L"F", -1e30f), L"F|-2147483648");
    EXPECT_EQ(TextFormatKey(L"F", std::numeric_limits<float>::quiet_NaN()), L"F|0");
    EXPECT_EQ(TextFormatKey(L"F", std::numeric_limits<float>::infinity()), L"F|2147483647");
}

// A press outranks hover: the pressed rows have the same alpha whether hot or not. Dark theme uses
// white at 0.04 or 0.06, light uses black at 0.024 or 0.037, and idle gives no colour.
TEST(HighlightColor, FollowsTheHoverAndPressTable) {
    struct Case {
        bool hot, pressed, dark;
        bool any;
        float level, alpha;
    };
    const Case cases[] = {
        {true, true, true, true, 1.0f, 0.04f},
        {true, false, true, true, 1.0f, 0.06f},
        {true, true, false, true, 0.0f, 0.024f},
        {true, false, false, true, 0.0f, 0.037f},
        {false, true, true, true, 1.0f, 0.04f},
        {false, true, false, true, 0.0f, 0.024f},
        {false, false, true, false, 0, 0},
        {false, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hot " << c.hot << " pressed " << c.pressed << " dark " << c.dark);
        const auto color = HighlightColor(c.hot, c.pressed, c.dark);
        // ASSERT ends the test when presence differs, so a missing colour is never dereferenced
        // below.
        ASSERT_EQ(color.has_value(), c.any);
        if (!color) continue;
        EXPECT_EQ(color->r, c.level);
        EXPECT_EQ(color->g, c.level);
        EXPECT_EQ(color->b, c.level);
        EXPECT_FLOAT_EQ(color->a, c.alpha);
    }
}

TEST(BackplateColor, IsNearlyOpaqueGreyForTheTheme) {
    const PlateColor dark = BackplateColor(true);
    const PlateColor light = BackplateColor(false);
    EXPECT_FLOAT_EQ(dark.r, 0.11f);
    EXPECT_EQ(dark.g, dark.r);
    EXPECT_EQ(dark.b, dark.r);
    EXPECT_FLOAT_EQ(light.r, 0.95f);
    EXPECT_EQ(light.g, light.r);
    EXPECT_EQ(light.b, light.r);
    EXPECT_FLOAT_EQ(dark.a, 0.92f);
    EXPECT_FLOAT_EQ(light.a, 0.92f);
}

// The plate keeps the full width and insets top and bottom by 4 times the scale, with the same
// radius: at 1.5 and 60 high, that is 6 and 54.
TEST(ComputePlateShape, InsetsTopAndBottomByFourScaledPixels) {
    const PlateShape at100 = ComputePlateShape(34.0f, 40.0f, 1.0f);
    EXPECT_EQ(at100.left, 0.0f);
    EXPECT_EQ(at100.top, 4.0f);
    EXPECT_EQ(at100.right, 34.0f);
    EXPECT_EQ(at100.bottom, 36.0f);
    EXPECT_EQ(at100.radius, 4.0f);

    const PlateShape at150 = ComputePlateShape(60.0f, 60.0f, 1.5f);
    EXPECT_EQ(at150.left, 0.0f);
    EXPECT_EQ(at150.top, 6.0f);
    EXPECT_EQ(at150.right, 60.0f);
    EXPECT_EQ(at150.bottom, 54.0f);
    EXPECT_EQ(at150.radius, 6.0f);
}
