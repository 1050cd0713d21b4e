#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Explorer's windows showing a folder. Wine's Explorer titles its window with
// the name of the folder it shows.
namespace testsupport {

// The visible windows titled `folderName`, of any process.
std::vector<HWND> FolderWindows(const std::wstring& folderName);

// Closes the windows titled `folderName` once one shows; false when none does
// within the wait.
bool CloseFolderWindows(const std::wstring& folderName);

}  // namespace testsupport
