#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fake_shell.h"
#include "support/process.h"
#include "support/program_copy.h"

// Driving `--uninstall` of a copy of the real program as a user would, and
// the state every uninstall test starts from and leaves.
namespace testsupport {

struct UninstallOutcome {
    std::optional<MessageBoxInfo> finalBox;
    std::optional<DWORD> exitCode;
};

// Starts `--uninstall` of `exe`, answers its question with Yes and returns
// the final box once it shows (left open), or nothing.
std::optional<MessageBoxInfo> UninstallUntilFinalBox(const std::wstring& exe, ChildProcess& uninstall,
                                                     const std::vector<std::wstring>& environment = {});
// The same, then closes the final box with OK and waits for the exit code.
UninstallOutcome UninstallAnsweringYes(const std::wstring& exe, ChildProcess& uninstall,
                                       const std::vector<std::wstring>& environment = {});

// Uninstalls `copy` answering Yes and expects it done: a final box, exit
// code 0, the clean-up ended and the executable gone. Its folder then exists
// as `folderStays` says.
void ExpectUninstalled(const ProgramCopy& copy, bool folderStays);

// The user's settings in English (the boxes' texts are compared), and every
// autostart value and setting the program writes removed at the end.
class UninstallTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    fakeshell::DoubleRegistration registration;
};

}  // namespace testsupport
