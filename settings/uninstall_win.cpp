#include "settings/uninstall.h"

#include <shellapi.h>

#include <optional>

#include "base/app_identity.h"
#include "settings/autostart.h"
#include "settings/cleanup_command.h"
#include "settings/companion_files_win.h"
#include "settings/file_identity_win.h"
#include "settings/install_records_win.h"
#include "settings/registry_text_win.h"
#include "settings/report_path_win.h"
#include "settings/ui_language.h"
#include "settings/ui_language_choice.h"
#include "settings/uninstall_choices.h"
#include "settings/uninstall_folder_rights_win.h"
#include "settings/unique_file_handle_win.h"

namespace {
constexpr wchar_t kUninstallMutex[] = L"Local\\Vornik.Kestrola.Uninstall";

// Whether the current autostart entry starts another copy that exists.
bool AutostartStartsAnotherCopy(const std::wstring& exePath) {
    const std::optional<std::wstring> entry = ReadRegistryText(HKEY_CURRENT_USER, kRunKey, kAutostartValue);
    if (!entry) return false;
    for (const std::wstring& path : AutostartEntryPaths(*entry)) {
        const std::optional<PathIdentity> found = ReadPathIdentity(path);
        if (!found || (found->attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        return KeepAutostartEntry({true, SameFile(path, exePath)});
    }
    return false;
}

void DeleteAutostartEntries(bool keepCurrent) {
    for (const wchar_t* key : {kRunKey, kStartupApprovedRunKey}) {
        if (!keepCurrent) RegDeleteKeyValueW(HKEY_CURRENT_USER, key, kAutostartValue);
        for (const wchar_t* name : kLegacyAutostartValues) RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name);
    }
}

void DeleteDiagnosticsReport() {
    const std::wstring report = DiagnosticsReportPath();
    DeleteFileW(report.c_str());
    RemoveDirectoryW(GetDirectoryPart(report).c_str());
}

// Whether this user may delete the file: opening it for DELETE asks the
// file's rights and the folder's (delete-child) together, and fails while
// someone holds it open without delete sharing. The running image itself
// allows it.
bool MayDeleteFile(const std::wstring& path) {
    UniqueFileHandle file(CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    const DWORD error = file ? ERROR_SUCCESS : GetLastError();
    return JudgeDeleteOpen(static_cast<bool>(file), error) == DeleteCheck::Deletable;
}

// The running instance of this copy must be gone (or never have run), and
// one that belongs to nobody known is not stopped and so may hold the file.
bool InstanceLetsGo(InstanceStop instance) {
    return instance == InstanceStop::NoneRunning || instance == InstanceStop::Ended ||
           instance == InstanceStop::OtherCopyRuns;
}

// A folder whose security cannot be read is not trusted either.
bool FolderOpenToOthers(const std::wstring& folder) {
    const std::optional<FolderRights> rights = ReadFolderRights(folder);
    return !rights || OthersMayChangeFolder(*rights);
}

void ShowFileInItsFolder(const std::wstring& path) {
    const std::wstring parameters = L"/select,\"" + path + L"\"";
    ShellExecuteW(nullptr, L"open", L"explorer.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

void ShowFinalBox(HWND owner, UninstallEnd end, bool otherCopyStays, const std::wstring& more = {}) {
    std::wstring text = GetMessageText(FinalUninstallMessage(end, otherCopyStays));
    if (!more.empty()) text += L"\n\n" + more;
    const UINT icon = end == UninstallEnd::ByHand ? MB_ICONWARNING : MB_ICONINFORMATION;
    MessageBoxW(owner, text.c_str(), kAppTitle, icon | MB_SETFOREGROUND);
}

bool LeaveTheFileToTheUser(HWND owner, const std::wstring& exePath, bool otherCopyStays,
                           const std::wstring& why = {}) {
    ShowFinalBox(owner, UninstallEnd::ByHand, otherCopyStays, why);
    ShowFileInItsFolder(exePath);
    return false;
}
}  // namespace

UninstallInProgress::UninstallInProgress() : mutex_(CreateMutexW(nullptr, TRUE, kUninstallMutex)) {
    acquired_ = mutex_ && GetLastError() != ERROR_ALREADY_EXISTS;
}

bool ConfirmUninstall(HWND owner) {
    return MessageBoxW(owner, GetMessageText(UninstallConfirm), kAppTitle,
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_SETFOREGROUND) == IDYES;
}

void DeleteSettings() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);
}

bool Uninstall(HWND owner, InstanceStop instance) {
    const std::wstring exePath = GetExePath();
    const bool autostartElsewhere = AutostartStartsAnotherCopy(exePath);
    const bool otherCopyStays = autostartElsewhere || instance == InstanceStop::OtherCopyRuns;
    DeleteAutostartEntries(autostartElsewhere);
    if (!otherCopyStays) DeleteSettings();
    DeleteDiagnosticsReport();
    if (const std::optional<PackageInstall> package = FindPackageInstall(exePath)) {
        ShowFinalBox(owner, UninstallEnd::Package, otherCopyStays, package->removalCommand);
        return true;
    }
    // What would make the clean-up fail is told at once, instead of the promise.
    const std::wstring folder = GetDirectoryPart(exePath);
    if (instance == InstanceStop::Refused)
        return LeaveTheFileToTheUser(owner, exePath, otherCopyStays, GetMessageText(UninstallInstanceElevated));
    if (!InstanceLetsGo(instance)) return LeaveTheFileToTheUser(owner, exePath, otherCopyStays);
    // This session's instance of the file is gone by now: a marker left is another session's.
    if (InstanceOfFileRunsAnywhere(exePath))
        return LeaveTheFileToTheUser(owner, exePath, otherCopyStays, GetMessageText(UninstallRunsElsewhere));
    if (FolderOpenToOthers(folder))
        return LeaveTheFileToTheUser(owner, exePath, otherCopyStays, GetMessageText(UninstallFolderShared));
    if (!MayDeleteFile(exePath) || !CleanupCanWorkOn(exePath, folder))
        return LeaveTheFileToTheUser(owner, exePath, otherCopyStays);
    const bool removeFolder = MayRemoveProgramFolder(InspectProgramFolder(folder));
    ShowFinalBox(owner, UninstallEnd::CleanupStarted, otherCopyStays);
    // The release's own README and licence would keep the folder alive.
    RemoveShippedCompanionFiles(folder);
    if (!StartCleanupCommand(exePath, folder, removeFolder)) return LeaveTheFileToTheUser(owner, exePath, otherCopyStays);
    return true;
}
