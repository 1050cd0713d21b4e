#include <gtest/gtest.h>
#include <windows.h>

#include "diag/report_sections_win.h"

namespace {
const HKL kForegroundLayout = reinterpret_cast<HKL>(static_cast<uintptr_t>(0xF0C00409));
HKL g_fallbackSeen = nullptr;

HKL ForegroundWindowsLayout(HKL fallback) {
    g_fallbackSeen = fallback;
    return kForegroundLayout;
}
}  // namespace

// Wine gives every thread's layout as the caller's own, so the real program
// cannot show the difference there; the layout readers are put in here.
TEST(ReportActiveLayout, IsTheForegroundWindowsLayoutWithItsOwnOnlyAsTheFallback) {
    // A layout this thread does not have, so that its own cannot pass for it.
    ASSERT_NE(GetKeyboardLayout(0), kForegroundLayout);
    EXPECT_EQ(ReportActiveLayout(ForegroundWindowsLayout), kForegroundLayout);
    EXPECT_EQ(g_fallbackSeen, GetKeyboardLayout(0));
}
