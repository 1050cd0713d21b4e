/*
 * Small file and folder helpers for tests: existence checks, a whole-file write and read through
 * owned handles, a recursive delete that a scratch folder also runs when it ends, temp and
 * known-folder paths, and a polling wait for child processes to end.
 */
#include "support/files.h"

#include <shlobj.h>

#include "base/unique_handle.h"
#include "support/process.h"

namespace testsupport {

namespace {
// CreateFileW and the snapshot report failure as INVALID_HANDLE_VALUE, not null.
UniqueKernelHandle Owned(HANDLE handle) {
    return UniqueKernelHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}
}  // namespace

bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A missing path gives INVALID_FILE_ATTRIBUTES, so both checks are false for it; a folder
    // never counts as a file here, nor a file as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool WriteTextFile(const std::wstring& path, const std::string& content) {
    const UniqueKernelHandle file =
        Owned(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    // True only when every byte went out in the single WriteFile call.
    return WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
           written == content.size();
}

std::optional<std::string> ReadTextFile(const std::wstring& path) {
    const UniqueKernelHandle file =
        Owned(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return std::nullopt;
    // One ReadFile of at most 4096 bytes, then the string is cut to the bytes read, so an empty
    // file gives an empty string, not nullopt.
    std::string content(4096, '\0');
    DWORD read = 0;
    if (!ReadFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &read, nullptr))
        return std::nullopt;
    content.resize(read);
    return content;
}

bool CopyProgramTo(const std::wstring& folder) {
    return CopyFileW(ProgramPath().c_str(), (folder + L"\\Vornik.Kestrola.exe").c_str(), FALSE) != FALSE;
}

void DeleteTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // continue in a do-while jumps to the condition, so FindNextFileW still advances past
            // the dot entries.
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // Runs after the contents are gone, since only an empty folder can be removed; every failure
    // in the walk is ignored.
    RemoveDirectoryW(folder.c_str());
}

ScratchFolder::ScratchFolder(std::wstring path) : path_(std::move(path)) {
    // Creates missing parents too; a folder that already exists gives ok() false, yet the
    // destructor still deletes it.
    ok_ = SHCreateDirectoryExW(nullptr, path_.c_str(), nullptr) == ERROR_SUCCESS;
}

ScratchFolder::~ScratchFolder() { DeleteTree(path_); }

std::wstring TempFolder() {
    wchar_t buffer[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, buffer);
    std::wstring path(buffer);
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

std::wstring KnownFolderPath(const GUID& id) {
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path))) result = path;
    // Freed on failure as well; CoTaskMemFree accepts null.
    CoTaskMemFree(path);
    return result;
}

bool WaitForChildProcessesToEnd(DWORD parentId, const wchar_t* exeName, DWORD timeoutMs) {
    return WaitUntil([&] { return ChildProcessIds(parentId, exeName).empty(); }, timeoutMs);
}

}  // namespace testsupport
