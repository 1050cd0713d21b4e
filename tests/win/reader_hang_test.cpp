#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/unique_handle.h"
#include "reader/taskbar_reader.h"
#include "reader_test_support.h"
#include "support/fake_shell.h"

using fakeshell::Call;

namespace {
// Names the event the child signals just before it calls stop; set only in
// the child's environment.
constexpr wchar_t kStoppingEventVariable[] = L"KESTROLA_READER_STOPPING_EVENT";
constexpr int kStopReturned = 3;

std::wstring ownPath() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, length);
}

// The child process, ended by its handle when the test ends however it ends.
class ChildProcess {
public:
    ~ChildProcess() {
        if (process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) {
            TerminateProcess(process.get(), 1);
            WaitForSingleObject(process.get(), 5000);
        }
    }
    bool start(std::wstring commandLine) {
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                            &startup, &info)) {
            return false;
        }
        CloseHandle(info.hThread);
        process.reset(info.hProcess);
        return true;
    }
    UniqueKernelHandle process;
};

// Sets an environment variable for the processes started while it lives.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) { SetEnvironmentVariableW(name, value.c_str()); }
    ~ScopedVariable() { SetEnvironmentVariableW(name_, nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const wchar_t* name_;
};
}  // namespace

// Runs only as the child of the test below, which sets up the slow taskbar:
// stop must end this process, so reaching the end is the failure.
TEST(ReaderHangChild, DISABLED_StopWithAHungWorker) {
    wchar_t eventName[128];
    if (!GetEnvironmentVariableW(kStoppingEventVariable, eventName, 128)) GTEST_SKIP() << "runs as a child only";
    UniqueKernelHandle stopping(OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName));
    ASSERT_TRUE(stopping);
    fakeshell::DoubleControl control;
    readertest::NotifySink sink;
    TaskbarReader reader;
    const HWND primary = FindWindowW(L"Shell_TrayWnd", nullptr);
    ASSERT_NE(primary, nullptr);

    ASSERT_TRUE(reader.start(sink.window(), readertest::kNotifyMessage));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return control.Count(Call::ElementFromHandle, primary) > 0; }, 10000));
    SetEvent(stopping.get());
    reader.stop();
    ExitProcess(kStopReturned);
}

TEST(ReaderHang, StopEndsTheProcessWithCodeZeroWhenTheWorkerHangs) {
    fakeshell::DoubleRegistration registration;
    fakeshell::DoubleControl control;
    fakeshell::FakeShell shell;
    ASSERT_TRUE(registration.ok());
    ASSERT_TRUE(shell.Start(readertest::threeTaskbarScenario())) << testing::PrintToString(shell.LastError());
    // Each call stays just under the time-out, so the first pass's search and
    // style read of the primary taskbar take about 11 s together.
    ASSERT_TRUE(shell.SetSlow(L"primary", 1900, fakeshell::kOpSearch | fakeshell::kOpPattern | fakeshell::kOpText));
    control.ResetCounts();

    const std::wstring eventName = L"Local\\Kestrola.ReaderTest.Stopping." + std::to_wstring(GetCurrentProcessId());
    UniqueKernelHandle stopping(CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    ASSERT_TRUE(stopping);
    ChildProcess child;
    {
        ScopedVariable variable(kStoppingEventVariable, eventName);
        ASSERT_TRUE(child.start(L"\"" + ownPath() +
                                L"\" --gtest_filter=ReaderHangChild.* --gtest_also_run_disabled_tests"));
    }

    const HANDLE stoppingOrEnded[] = {stopping.get(), child.process.get()};
    ASSERT_EQ(WaitForMultipleObjects(2, stoppingOrEnded, FALSE, 30000), WAIT_OBJECT_0);
    const ULONGLONG stopCalled = GetTickCount64();
    ASSERT_EQ(WaitForSingleObject(child.process.get(), 15000), WAIT_OBJECT_0);
    const ULONGLONG elapsed = GetTickCount64() - stopCalled;
    DWORD exitCode = 1;
    ASSERT_TRUE(GetExitCodeProcess(child.process.get(), &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_GE(elapsed, 2500u);
    EXPECT_LT(elapsed, 8000u);
}
