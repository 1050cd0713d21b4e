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
