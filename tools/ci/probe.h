#pragma once
#include <windows.h>

#include <string>

// The desktop probe's commands, each a plain check with an exit code: 0 when
// it holds, 1 when it does not (the reason printed), 2 for a wrong call.
namespace probe {

int StartProgram(const std::wstring& exe);
int StayAlive(DWORD seconds);
int RunDump(const std::wstring& exe, const std::wstring& outDir);
int QuitProgram();
int WaitUntilGone(DWORD seconds);
int SaveScreenshot(const std::wstring& file);
int ServeFiles(const std::wstring& dir, const std::wstring& portFile, DWORD seconds);

// Prints one line to standard output and flushes it at once (the steps are
// read as they run).
void Say(const wchar_t* format, ...);

// Polls `condition` every 50 ms until it holds or `timeoutMs` passes.
template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(50);
    }
}

}  // namespace probe
