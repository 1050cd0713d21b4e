/*
 * Tests the choice of the next keyboard layout handle, whether a click continues a chain of
 * switches, and the language id of a handle. ChooseNextLayout returns the entry after the first
 * exact match, wrapping at the end, starts from the first entry when nothing matches, and returns
 * 0 for fewer than two entries.
 */
#include "layout/layout_choice.h"

#include <gtest/gtest.h>

namespace {
constexpr uintptr_t A = 0x04090409;
constexpr uintptr_t B = 0x04190419;
constexpr uintptr_t C = static_cast<uintptr_t>(0xF0020409);  // same language as A, other keyboard
constexpr uintptr_t D = 0x04220422;
}  // namespace

TEST(ChooseNextLayout, StepsThroughTheListAndWraps) {
    const std::vector<uintptr_t> abc = {A, B, C};
    EXPECT_EQ(ChooseNextLayout(A, abc), B);
    EXPECT_EQ(ChooseNextLayout(B, abc), C);
    EXPECT_EQ(ChooseNextLayout(C, abc), A);
    EXPECT_EQ(ChooseNextLayout(D, abc), A) << "a layout not in the list starts from the first entry";
    EXPECT_EQ(ChooseNextLayout(0, abc), A);
}

TEST(ChooseNextLayout, ComparesWholeHandlesNotLanguages) {
    // A and C share the language 0x0409; only the exact handle counts.
    EXPECT_EQ(ChooseNextLayout(C, {A, B, C, D}), D);
    // A bare language id 0x0409 equals no full handle, so it counts as absent and the first entry
    // is chosen.
    EXPECT_EQ(ChooseNextLayout(0x0409, {A, B, C}), A);
}

TEST(ChooseNextLayout, UsesTheFirstOfDuplicateEntries) {
    EXPECT_EQ(ChooseNextLayout(A, {A, B, A, C}), B);
}

TEST(ChooseNextLayout, NeedsAtLeastTwoLayouts) {
    EXPECT_EQ(ChooseNextLayout(A, {}), 0u);
    // A single layout gives 0 even when it is the current one, since there is nothing to switch
    // to.
    EXPECT_EQ(ChooseNextLayout(A, {A}), 0u);
    EXPECT_EQ(ChooseNextLayout(B, {A}), 0u);
}

// A chain needs a non-zero last layout and a tick from lastTick up to but not including lastTick +
// 500: 10499 chains, 10500 does not, nor does a tick before lastTick. The case near UINT64_MAX,
// 100 ticks apart, still chains.
TEST(ClickContinuesChain, OnlyWithinHalfASecondOfARequest) {
    struct Case { uintptr_t last; uint64_t lastTick; uint64_t now; bool chains; };
    const Case cases[] = {
        {B, 10'000, 10'000, true},
        {B, 10'000, 10'300, true},
        {B, 10'000, 10'499, true},
        {B, 10'000, 10'500, false},
        {B, 10'000, 20'000, false},
        {0, 10'000, 10'300, false},  // no click has switched yet
        {0, 0, 0, false},
        {B, 10'000, 9'999, false},   // a tick before the request is not "shortly after"
        {B, UINT64_MAX - 100, UINT64_MAX, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClickContinuesChain(c.last, c.lastTick, c.now), c.chains)
            << "last " << c.last << " at " << c.lastTick << ", now " << c.now;
}

TEST(LayoutLanguageId, IsTheLowWord) {
    EXPECT_EQ(LayoutLanguageId(A), 0x0409);
    EXPECT_EQ(LayoutLanguageId(C), 0x0409);
    // The low word is taken even when the upper 32 bits of a 64-bit handle are set.
    EXPECT_EQ(LayoutLanguageId(static_cast<uintptr_t>(0xFFFFFFFFF0190419ull)), 0x0419);
}
