#include <gtest/gtest.h>

#include "reader/taskbar_snapshot.h"

namespace {
HWND Window(uintptr_t value) { return reinterpret_cast<HWND>(value); }

SecondaryTaskbarInfo Entry(uintptr_t window, int32_t trayStart) {
    SecondaryTaskbarInfo entry;
    entry.hwnd = Window(window);
    entry.valid = true;
    entry.trayStart = trayStart;
    return entry;
}
}  // namespace

// A window named twice in one snapshot is read from its latest entry; the
// overlay of a window with no entry gets none.
TEST(TaskbarEntry, TheLastEntryOfAWindowWinsAndAWindowWithoutOneHasNone) {
    const std::vector<SecondaryTaskbarInfo> taskbars = {Entry(0x10, 100), Entry(0x20, 200), Entry(0x10, 300)};
    const SecondaryTaskbarInfo* twice = FindTaskbarEntry(taskbars, Window(0x10));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->trayStart, 300);
    EXPECT_EQ(twice, &taskbars[2]);
    const SecondaryTaskbarInfo* once = FindTaskbarEntry(taskbars, Window(0x20));
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(once->trayStart, 200);
    EXPECT_EQ(FindTaskbarEntry(taskbars, Window(0x30)), nullptr);
    EXPECT_EQ(FindTaskbarEntry({}, Window(0x10)), nullptr);
}
