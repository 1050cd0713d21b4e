// The test program's entry point: GoogleTest's own, but for how the process
// ends, and a mark that tells a run cut short from a finished one.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "support/files.h"

namespace {
// Names a file (set by tools/wine-run.sh) that exists while the tests run.
// A program that ends itself in the middle of a test, as a reader that does
// not stop in time does, with exit code 0, leaves it behind.
constexpr wchar_t kRunMarkVariable[] = L"KESTROLA_TEST_RUN_MARK";

std::wstring TakeRunMark() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(kRunMarkVariable, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    // A test program this one starts (a child test) has a run of its own.
    SetEnvironmentVariableW(kRunMarkVariable, nullptr);
    return std::wstring(path, length);
}
}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const std::wstring runMark = TakeRunMark();
    if (!runMark.empty() && !testsupport::WriteTextFile(runMark, "")) {
        std::fprintf(stderr, "win_tests: cannot create the run mark named by KESTROLA_TEST_RUN_MARK\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    if (!runMark.empty()) DeleteFileW(runMark.c_str());
    // GoogleTest flushes its own lines; the C library's exit, which would
    // flush whatever else a test left in a C stream, does not run.
    std::fflush(nullptr);
    // Under Wine a process that returns from main first closes its connection
    // to the wineserver and only then runs the Unix side of its exit: the exit
    // handlers of the Unix libraries it loaded, here Mesa's (loaded with
    // Direct2D), which wait for Mesa's own threads. The wineserver kills with
    // SIGKILL a process that is still there about half a second after that
    // connection closed, so on a busy machine a run whose tests had all passed
    // ended by a signal, and ctest failed it. Terminating itself skips those
    // handlers and hands the exit code to the Unix parent as it is. What it
    // skips on the Windows side (static destructors, the DLLs' detach) no test
    // relies on.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
    return result;
}
