#include <gtest/gtest.h>

#include "support/fake_shell.h"

// Windows always has a UI Automation client and Wine has none, so without the
// double every program a test starts would end in the reader's fatal error.
// Each test therefore starts with the double registered; a test that wants
// creation to fail says so through DoubleControl.
namespace {
class AutomationAtEveryTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { fakeshell::RegisterDouble(); }
};

const bool g_installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new AutomationAtEveryTest);
    return true;
}();
}  // namespace
