#include <gtest/gtest.h>
#include <windows.h>

// Run only by tests/win/exit_status.sh, which sets the variable and watches
// how the test program's run ends, as ctest sees it.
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

// As a reader that does not stop in time ends its process.
TEST(ExitStatusChild, DISABLED_EndsItsProcessWithCodeZero) {
    if (!RunByTheExitCheck()) GTEST_SKIP() << "run by exit_status.sh only";
    TerminateProcess(GetCurrentProcess(), 0);
}
