// The test program's entry point: GoogleTest's own, but for how the process
// ends.
//
// Under Wine a process that returns from main first closes its connection to
// the wineserver and only then runs the Unix side of its exit: the exit
// handlers of the Unix libraries it loaded, here Mesa's (loaded with
// Direct2D), which wait for Mesa's own threads. The wineserver kills with
// SIGKILL a process that is still there about half a second after that
// connection closed, so on a busy machine a run whose tests had all passed
// ended by a signal, and ctest failed it. A process that terminates itself
// skips those handlers and hands its exit code to its Unix parent as it is.
// What it skips on the Windows side (static destructors, the DLLs' detach) no
// test relies on.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // GoogleTest flushes its own lines; the C library's exit, which would
    // flush whatever else a test left in a C stream, does not run.
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
    return result;
}
