#pragma once
#include <string>
#include <vector>

#include "reader/taskbar_snapshot.h"
#include "tools/shell_model/scenario_parser.h"

// The primary indicator as the program reads it: the reader's own scan runs
// against the test desktop, so what the replay prints is what the program
// decided, never a copy of its rules.
namespace replay {

struct IndicatorReading {
    bool found = false;
    PrimaryIndicator indicator;
    std::wstring whyNotFound;  // when not found: the first rule no element passed
    // The reader's entries of the secondary taskbars asked for, in their order.
    std::vector<SecondaryTaskbarInfo> secondaries;
};

// Runs the reader's primary scan and its scan of each of `secondaries` on a
// thread of its own (multithreaded COM apartment, as the reader's worker);
// `model` is the scenario the desktop serves, for naming why nothing was
// found.
IndicatorReading ReadIndicatorAsTheProgram(const std::vector<fakeshell::Taskbar>& model,
                                           const std::vector<HWND>& secondaries);

// Font family, size and colour as read, and what the test desktop draws the
// family with: the program's fallback for an unknown family, Wine's
// replacement for a replaced one.
std::wstring DescribeStyle(const IndicatorStyle& style);

}  // namespace replay
