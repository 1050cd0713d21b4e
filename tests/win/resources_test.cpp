#include <gtest/gtest.h>
#include <windows.h>

TEST(Placeholder, Runs) { EXPECT_NE(GetCurrentProcessId(), 0u); }
