/*
 * Finds, identifies and stops a running instance, and marks running instances with a named mutex.
 * CloseRunningInstance finds the main window, uses SameFile to check that its process image is
 * this executable, then posts WM_REMOTE_QUIT and waits up to five seconds. CreateInstanceMarker
 * and InstanceOfFileRunsAnywhere build the same identity-based name, so an instance in another
 * session is seen even when it has no window here.
 */
#include "settings/running_instance_win.h"

#include <sddl.h>

#include <string>

#include "base/app_identity.h"
#include "base/unique_handle.h"
#include "settings/autostart.h"
#include "settings/file_identity_win.h"
#include "settings/running_instance.h"
#include "settings/running_instance_marker.h"

namespace {
constexpr DWORD kInstanceQuitWaitMs = 5000;
// The marker's access list: all rights for its owner, SYSTEM and
// Administrators, waiting on it for every signed-in user.
constexpr wchar_t kInstanceMarkerSecurity[] = L"D:(A;;GA;;;OW)(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x00100000;;;AU)";

// Gives 0 when the window is already gone.
DWORD ProcessOf(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

std::wstring ImagePathOf(DWORD processId) {
    UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return {};
    // 32768 units fits the longest extended path; on success, units becomes the length without the
    // null.
    std::wstring path(32768, L'\0');
    DWORD units = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process.get(), 0, path.data(), &units)) return {};
    path.resize(units);
    return path;
}
}  // namespace

HWND FindRunningInstanceWindow() {
    // Its message-only twin is not found by a top-level search.
    return FindWindowW(kMainWindowClass, nullptr);
}

QuitAnswer AskInstanceToQuitAndWait(HWND window, DWORD timeoutMs) {
    // Opened before the post so the process can still be waited on after it ends; SYNCHRONIZE is
    // all the wait needs. A failed open leaves the handle empty and canWait false.
    UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, ProcessOf(window)));
    const bool posted = PostMessageW(window, WM_REMOTE_QUIT, 0, 0);
    // Read at once, before any later call can overwrite the last error.
    const DWORD postError = posted ? ERROR_SUCCESS : GetLastError();
    switch (AfterQuitPost(posted, postError, IsWindow(window), static_cast<bool>(process))) {
    case QuitPostNext::Ended: return QuitAnswer::Ended;
    case QuitPostNext::Refused: return QuitAnswer::Refused;
    case QuitPostNext::Unknown: return QuitAnswer::NotEnded;
    case QuitPostNext::Wait: break;
    }
    // Reached only through Wait, which requires canWait, so the handle is open.
    return WaitForSingleObject(process.get(), timeoutMs) == WAIT_OBJECT_0 ? QuitAnswer::Ended : QuitAnswer::NotEnded;
}

QuitAnswer QuitRunningInstance() {
    const HWND window = FindRunningInstanceWindow();
    // No window means nothing to quit, which counts as ended.
    return window ? AskInstanceToQuitAndWait(window, kInstanceQuitWaitMs) : QuitAnswer::Ended;
}

void AcceptQuitRequestFromLowerIntegrity(HWND window) {
    // Lets a less privileged process post the quit message to this window; other messages stay
    // filtered.
    ChangeWindowMessageFilterEx(window, WM_REMOTE_QUIT, MSGFLT_ALLOW, nullptr);
}

InstanceCopy WhoseInstance(HWND window, const std::wstring& exePath) {
    const std::wstring image = ImagePathOf(ProcessOf(window));
    // An unreadable image, such as a process already gone or one that cannot be opened, gives
    // Unknown rather than a guess.
    if (image.empty()) return InstanceCopy::Unknown;
    return SameFile(image, exePath) ? InstanceCopy::ThisCopy : InstanceCopy::OtherCopy;
}

InstanceStop CloseRunningInstance() {
    const HWND window = FindRunningInstanceWindow();
    if (!window) return InstanceStop::NoneRunning;
    switch (WhoseInstance(window, GetExePath())) {
    case InstanceCopy::OtherCopy: return InstanceStop::OtherCopyRuns;
    case InstanceCopy::Unknown: return InstanceStop::Unknown;
    case InstanceCopy::ThisCopy: break;
    }
    switch (AskInstanceToQuitAndWait(window, kInstanceQuitWaitMs)) {
    case QuitAnswer::Ended: return InstanceStop::Ended;
    case QuitAnswer::Refused: return InstanceStop::Refused;
    case QuitAnswer::NotEnded: break;
    }
    return InstanceStop::StillRunning;
}

UniqueKernelHandle CreateInstanceMarker(const std::wstring& exePath) {
    const std::optional<PathIdentity> identity = ReadPathIdentity(exePath);
    if (!identity) return UniqueKernelHandle();
    // Another user's instance of the same file may have made the marker
    // already: everyone signed in may hold it (wait on it) as well, so that
    // it lives as long as any instance does, whoever started first.
    SECURITY_ATTRIBUTES attributes = {};
    attributes.nLength = sizeof(attributes);
    // If conversion fails, the mutex gets the default security.
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kInstanceMarkerSecurity, SDDL_REVISION_1,
                                                              &attributes.lpSecurityDescriptor, nullptr))
        attributes.lpSecurityDescriptor = nullptr;
    // CreateMutexExW also opens an existing mutex of that name, so every instance holds a handle
    // and the marker lasts while any handle stays open; flags 0 leave it unowned.
    UniqueKernelHandle marker(CreateMutexExW(attributes.lpSecurityDescriptor ? &attributes : nullptr,
                                             InstanceMarkerName(identity->identity).c_str(), 0, SYNCHRONIZE));
    // The descriptor is needed only while the mutex is created.
    LocalFree(attributes.lpSecurityDescriptor);
    return marker;
}

bool InstanceOfFileRunsAnywhere(const std::wstring& exePath) {
    const std::optional<PathIdentity> identity = ReadPathIdentity(exePath);
    // An executable whose identity cannot be read counts as not running.
    if (!identity) return false;
    // SYNCHRONIZE is the one right the marker's access list grants every signed-in user.
    const UniqueKernelHandle marker(OpenMutexW(SYNCHRONIZE, FALSE, InstanceMarkerName(identity->identity).c_str()));
    const DWORD error = marker ? ERROR_SUCCESS : GetLastError();
    return MarkerSaysRunning(static_cast<bool>(marker), error);
}
