#include "settings/uninstall.h"

#include <shellapi.h>

#include <cwchar>
#include <optional>

#include "base/app_identity.h"
#include "base/unique_handle.h"
#include "diag/diagnostics_report.h"
#include "settings/autostart.h"
#include "settings/cleanup_command.h"
#include "settings/package_install.h"
#include "settings/ui_language.h"
#include "settings/ui_language_choice.h"
#include "settings/unique_file_handle_win.h"

namespace {
constexpr DWORD kInstanceQuitWaitMs = 5000;
constexpr wchar_t kVerbatimPrefix[] = L"\\\\?\\";
constexpr wchar_t kVerbatimUncPrefix[] = L"\\\\?\\UNC\\";

void DeleteAutostartEntries() {
    for (const wchar_t* key : {kRunKey, kStartupApprovedRunKey}) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, key, kAutostartValue);
        for (const wchar_t* name : kLegacyAutostartValues) RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name);
    }
}

void DeleteDiagnosticsReport() {
    const std::wstring report = DiagnosticsReportPath();
    DeleteFileW(report.c_str());
    RemoveDirectoryW(GetDirectoryPart(report).c_str());
}

std::wstring SystemDirectory() {
    const UINT units = GetSystemDirectoryW(nullptr, 0);
    if (units == 0) return {};
    std::wstring directory(units, L'\0');
    const UINT length = GetSystemDirectoryW(directory.data(), units);
    if (length == 0 || length >= units) return {};
    directory.resize(length);
    return directory;
}

// The path with every link resolved, in the usual spelling; empty when the
// file cannot be opened.
std::wstring FinalPathOf(const std::wstring& path) {
    UniqueFileHandle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return {};
    const DWORD units = GetFinalPathNameByHandleW(file.get(), nullptr, 0, FILE_NAME_NORMALIZED);
    if (units == 0) return {};
    std::wstring finalPath(units, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(file.get(), finalPath.data(), units, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= units) return {};
    finalPath.resize(length);
    if (finalPath.rfind(kVerbatimUncPrefix, 0) == 0) return L"\\\\" + finalPath.substr(wcslen(kVerbatimUncPrefix));
    if (finalPath.rfind(kVerbatimPrefix, 0) == 0) return finalPath.substr(wcslen(kVerbatimPrefix));
    return finalPath;
}

// A link (winget's command alias) says less than its target: the target first.
std::optional<PackageInstall> FindPackageInstall(const std::wstring& exePath) {
    for (const std::wstring& path : {FinalPathOf(exePath), exePath}) {
        std::optional<PackageInstall> install = DetectPackageInstall(path);
        if (install && (install->confirmingPath.empty() ||
                        GetFileAttributesW(install->confirmingPath.c_str()) != INVALID_FILE_ATTRIBUTES))
            return install;
    }
    return std::nullopt;
}

void ShowFileInItsFolder(const std::wstring& path) {
    const std::wstring parameters = L"/select,\"" + path + L"\"";
    ShellExecuteW(nullptr, L"open", L"explorer.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

bool LeaveTheFileToTheUser(HWND owner, const std::wstring& exePath) {
    MessageBoxW(owner, GetMessageText(UninstallByHand), kAppTitle, MB_ICONWARNING | MB_SETFOREGROUND);
    ShowFileInItsFolder(exePath);
    return false;
}
}  // namespace

bool ConfirmUninstall(HWND owner) {
    return MessageBoxW(owner, GetMessageText(UninstallConfirm), kAppTitle,
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_SETFOREGROUND) == IDYES;
}

bool QuitRunningInstance() {
    // The running instance's hidden top-level window; its message-only twin
    // is not found by a top-level search.
    const HWND window = FindWindowW(kMainWindowClass, nullptr);
    if (!window) return true;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
    PostMessageW(window, WM_REMOTE_QUIT, 0, 0);
    // A process that could not be opened may have ended since the search.
    if (!process) return !IsWindow(window);
    return WaitForSingleObject(process.get(), kInstanceQuitWaitMs) == WAIT_OBJECT_0;
}

void CloseRunningInstance() { QuitRunningInstance(); }

void DeleteSettings() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);
}

bool StartCleanupCommand(const std::wstring& exePath, const std::wstring& folder, bool removeFolder,
                         const std::wstring& systemDirectory) {
    if (!CleanupCanHandle(exePath)) return false;
    const std::wstring system = systemDirectory.empty() ? SystemDirectory() : systemDirectory;
    if (system.empty()) return false;
    std::wstring commandLine = BuildCleanupCommandLine(system, removeFolder);
    std::wstring environment = BuildCleanupEnvironment(GetDirectoryPart(system), exePath, folder);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, environment.data(), system.c_str(), &startup,
                        &info))
        return false;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

bool Uninstall(HWND owner) {
    DeleteAutostartEntries();
    DeleteSettings();
    DeleteDiagnosticsReport();
    const std::wstring exePath = GetExePath();
    if (const std::optional<PackageInstall> package = FindPackageInstall(exePath)) {
        const std::wstring text = std::wstring(GetMessageText(UninstallPackage)) + L"\n\n" + package->removalCommand;
        MessageBoxW(owner, text.c_str(), kAppTitle, MB_ICONINFORMATION | MB_SETFOREGROUND);
        return true;
    }
    // What cannot work is told at once, instead of the promise below.
    if (!CleanupCanHandle(exePath)) return LeaveTheFileToTheUser(owner, exePath);
    const std::wstring folder = GetDirectoryPart(exePath);
    const bool removeFolder = MayRemoveProgramFolder(InspectProgramFolder(folder));
    MessageBoxW(owner, GetMessageText(UninstallDone), kAppTitle, MB_ICONINFORMATION | MB_SETFOREGROUND);
    if (!StartCleanupCommand(exePath, folder, removeFolder)) return LeaveTheFileToTheUser(owner, exePath);
    return true;
}
