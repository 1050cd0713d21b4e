#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "support/process_tree.h"

// Files, folders and the processes a program leaves behind, for tests that
// check what an uninstall removes.
namespace testsupport {

bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
bool WriteTextFile(const std::wstring& path, const std::string& content);
std::optional<std::string> ReadTextFile(const std::wstring& path);
bool CopyProgramTo(const std::wstring& folder);  // the real executable, under its own name
// Deletes a folder with everything in it.
void DeleteTree(const std::wstring& folder);

// A new folder (with its missing parents) that is deleted with its contents
// when the object goes, whatever is left in it then.
class ScratchFolder {
public:
    explicit ScratchFolder(std::wstring path);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    bool ok() const { return ok_; }
    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
    bool ok_ = false;
};

std::wstring TempFolder();  // the test's temp folder, without a trailing backslash
// The folder of a known folder id (Desktop, Downloads, ...).
std::wstring KnownFolderPath(const GUID& id);

// Waits until every process that `parentId` started with the image `exeName`
// (ChildProcessIds) has ended.
bool WaitForChildProcessesToEnd(DWORD parentId, const wchar_t* exeName, DWORD timeoutMs);

}  // namespace testsupport
