#include <gtest/gtest.h>
#include <windows.h>

// Run only by tests/win/exit_status.sh, which sets the variable and watches
// the exit code of the test program as its Unix parent sees it.
namespace {
bool RunByTheExitCheck() { return GetEnvironmentVariableW(L"KESTROLA_EXIT_STATUS_CHECK", nullptr, 0) > 0; }
}  // namespace

TEST(ExitStatusChild, DISABLED_Passes) {
    if (!RunByTheExitCheck()) GTEST_SKIP() << "run by exit_status.sh only";
    SUCCEED();
}

TEST(ExitStatusChild, DISABLED_Fails) {
    if (!RunByTheExitCheck()) GTEST_SKIP() << "run by exit_status.sh only";
    FAIL() << "fails on purpose: the program's exit code must say so";
}
