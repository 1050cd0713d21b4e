#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// Processes that a program under test starts on its own (Notepad, for one):
// found by their parent's id, read and stopped by their own ids.
namespace testsupport {

// Ids of the running processes whose image file name is `exeName` (any case)
// and whose parent was `parentId`.
std::vector<DWORD> ChildProcessIds(DWORD parentId, const wchar_t* exeName);

// The command line another process was started with, read from its memory.
std::optional<std::wstring> ProcessCommandLine(DWORD processId);

// Terminates each process by its id and waits for it to end.
void TerminateProcesses(const std::vector<DWORD>& processIds);

// Stops every `exeName` child of `parentId` when it goes out of scope, pass or
// fail; `Find` records them as they appear.
class ChildProcessReaper {
public:
    ChildProcessReaper(DWORD parentId, const wchar_t* exeName) : parentId_(parentId), exeName_(exeName) {}
    ~ChildProcessReaper();
    ChildProcessReaper(const ChildProcessReaper&) = delete;
    ChildProcessReaper& operator=(const ChildProcessReaper&) = delete;

    // The children running now (recorded for the clean-up).
    std::vector<DWORD> Find();

private:
    DWORD parentId_;
    std::wstring exeName_;
    std::vector<DWORD> seen_;
};

}  // namespace testsupport
