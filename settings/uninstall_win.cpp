#include "settings/uninstall.h"

#include <cwchar>
#include <vector>

#include "base/app_identity.h"
#include "base/unique_handle.h"
#include "diag/diagnostics_report.h"
#include "settings/autostart.h"
#include "settings/cleanup_command.h"
#include "settings/ui_language.h"
#include "settings/ui_language_choice.h"

namespace {
constexpr DWORD kInstanceQuitWaitMs = 5000;
constexpr UINT kSystemDirectoryUnits = 260;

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

std::vector<std::wstring> InheritedEnvironment() {
    std::vector<std::wstring> entries;
    wchar_t* block = GetEnvironmentStringsW();
    if (!block) return entries;
    for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) entries.emplace_back(entry);
    FreeEnvironmentStringsW(block);
    return entries;
}
}  // namespace

bool ConfirmUninstall(HWND owner) {
    return MessageBoxW(owner, GetMessageText(UninstallConfirm), kAppTitle,
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_SETFOREGROUND) == IDYES;
}

void CloseRunningInstance() {
    // The running instance's hidden top-level window; its message-only twin
    // is not found by a top-level search.
    const HWND window = FindWindowW(kMainWindowClass, nullptr);
    if (!window) return;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
    PostMessageW(window, WM_REMOTE_QUIT, 0, 0);
    if (process) WaitForSingleObject(process.get(), kInstanceQuitWaitMs);
}

void DeleteSettings() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);
}

bool StartCleanupCommand(const std::wstring& exePath, const std::wstring& folder, bool removeFolder) {
    wchar_t systemDirectory[kSystemDirectoryUnits] = {};
    const UINT length = GetSystemDirectoryW(systemDirectory, kSystemDirectoryUnits);
    if (length == 0 || length >= kSystemDirectoryUnits) return false;
    std::wstring commandLine = BuildCleanupCommandLine(systemDirectory, removeFolder);
    std::wstring environment = BuildCleanupEnvironment(InheritedEnvironment(), exePath, folder);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, environment.data(), systemDirectory, &startup,
                        &info))
        return false;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

void Uninstall(HWND owner) {
    DeleteAutostartEntries();
    DeleteSettings();
    DeleteDiagnosticsReport();
    MessageBoxW(owner, GetMessageText(UninstallDone), kAppTitle, MB_ICONINFORMATION | MB_SETFOREGROUND);
    const std::wstring exePath = GetExePath();
    const std::wstring folder = GetDirectoryPart(exePath);
    StartCleanupCommand(exePath, folder, MayRemoveProgramFolder(folder));
}
