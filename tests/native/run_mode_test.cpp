#include "app/instance_mutex.h"
#include "app/run_mode.h"

#include <gtest/gtest.h>

TEST(SelectRunMode, ChoosesModeBySubstring) {
    struct Case { const wchar_t* line; RunMode mode; };
    const Case cases[] = {
        {L"", RunMode::Normal},
        {L"--dump", RunMode::Diagnostics},
        {L"--uninstall", RunMode::Uninstall},
        {L"--uninstall --dump", RunMode::Diagnostics},
        {L"x--dumpy", RunMode::Diagnostics},
        {L"/quiet--uninstallnow", RunMode::Uninstall},
        {L"--DUMP", RunMode::Normal},
        {L"--Uninstall", RunMode::Normal},
        {L"-dump --un install", RunMode::Normal},
        {L"--quit", RunMode::Quit},
        {L"--quit --dump", RunMode::Diagnostics},
        {L"--quit --uninstall", RunMode::Uninstall},
        {L"--QUIT", RunMode::Normal},
    };
    for (const Case& c : cases) EXPECT_EQ(SelectRunMode(c.line), c.mode) << "line: " << testing::PrintToString(std::wstring(c.line));
}

// A second start beside an elevated instance cannot open the mutex (access
// denied) and must end like any second start; only a mutex that cannot be
// had for another reason lets the program run unguarded.
TEST(JudgeInstanceMutex, AnExistingMutexEvenOneDeniedToUsMeansAnInstanceRuns) {
    constexpr unsigned long kSuccess = 0, kAccessDenied = 5, kInvalidHandle = 6, kAlreadyExists = 183;
    struct Case { bool created; unsigned long error; InstanceMutexAnswer answer; };
    const Case cases[] = {
        {true, kSuccess, InstanceMutexAnswer::Start},
        {true, kAlreadyExists, InstanceMutexAnswer::AlreadyRunning},
        {false, kAccessDenied, InstanceMutexAnswer::AlreadyRunning},
        {false, kInvalidHandle, InstanceMutexAnswer::StartUnprotected},  // the name is held by another kind of object
        {true, kAccessDenied, InstanceMutexAnswer::Start},               // an earlier call's error, not this one's
    };
    for (const Case& c : cases)
        EXPECT_EQ(JudgeInstanceMutex(c.created, c.error), c.answer) << c.created << " " << c.error;
}
