/*
 * Finds Explorer folder windows by exact title and closes them by posting WM_CLOSE, then waits for
 * each owning process to end.
 */
#include "support/folder_windows.h"

#include "support/process.h"

namespace testsupport {

namespace {
constexpr DWORD kWaitMs = 10000;
}

std::vector<HWND> FolderWindows(const std::wstring& folderName) {
    std::vector<HWND> found;
    // A null parent walks the top-level windows; each call resumes after the previous match.
    for (HWND window = FindWindowExW(nullptr, nullptr, nullptr, folderName.c_str()); window;
         window = FindWindowExW(nullptr, window, nullptr, folderName.c_str()))
        if (IsWindowVisible(window)) found.push_back(window);
    return found;
}

bool CloseFolderWindows(const std::wstring& folderName) {
    std::vector<HWND> shown;
    const bool found = WaitUntil([&] { return !(shown = FolderWindows(folderName)).empty(); }, kWaitMs);
    // Closed as the user would: an Explorer ended by force leaves Wine's next
    // Explorer unable to show anything.
    for (HWND window : shown) {
        DWORD id = 0;
        GetWindowThreadProcessId(window, &id);
        // Opened before WM_CLOSE is posted, so the handle is taken while the process still runs;
        // termination is only the fallback after kWaitMs.
        HANDLE explorer = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
        PostMessageW(window, WM_CLOSE, 0, 0);
        if (!explorer) continue;
        if (WaitForSingleObject(explorer, kWaitMs) != WAIT_OBJECT_0) TerminateProcess(explorer, 0);
        CloseHandle(explorer);
    }
    return found;
}

}  // namespace testsupport
