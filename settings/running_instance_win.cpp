#include "settings/running_instance_win.h"

#include <string>

#include "base/app_identity.h"
#include "base/unique_handle.h"
#include "settings/autostart.h"
#include "settings/file_identity_win.h"
#include "settings/running_instance.h"
#include "settings/running_instance_marker.h"

namespace {
constexpr DWORD kInstanceQuitWaitMs = 5000;

DWORD ProcessOf(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

std::wstring ImagePathOf(DWORD processId) {
    UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return {};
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
    UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, ProcessOf(window)));
    const bool posted = PostMessageW(window, WM_REMOTE_QUIT, 0, 0);
    const DWORD postError = posted ? ERROR_SUCCESS : GetLastError();
    switch (AfterQuitPost(posted, postError, IsWindow(window), static_cast<bool>(process))) {
    case QuitPostNext::Ended: return QuitAnswer::Ended;
    case QuitPostNext::Refused: return QuitAnswer::Refused;
    case QuitPostNext::Unknown: return QuitAnswer::NotEnded;
    case QuitPostNext::Wait: break;
    }
    return WaitForSingleObject(process.get(), timeoutMs) == WAIT_OBJECT_0 ? QuitAnswer::Ended : QuitAnswer::NotEnded;
}

QuitAnswer QuitRunningInstance() {
    const HWND window = FindRunningInstanceWindow();
    return window ? AskInstanceToQuitAndWait(window, kInstanceQuitWaitMs) : QuitAnswer::Ended;
}

void AcceptQuitRequestFromLowerIntegrity(HWND window) {
    ChangeWindowMessageFilterEx(window, WM_REMOTE_QUIT, MSGFLT_ALLOW, nullptr);
}

InstanceCopy WhoseInstance(HWND window, const std::wstring& exePath) {
    const std::wstring image = ImagePathOf(ProcessOf(window));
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
    return UniqueKernelHandle(CreateMutexW(nullptr, FALSE, InstanceMarkerName(identity->identity).c_str()));
}

bool InstanceOfFileRunsAnywhere(const std::wstring& exePath) {
    const std::optional<PathIdentity> identity = ReadPathIdentity(exePath);
    if (!identity) return false;
    const UniqueKernelHandle marker(OpenMutexW(SYNCHRONIZE, FALSE, InstanceMarkerName(identity->identity).c_str()));
    const DWORD error = marker ? ERROR_SUCCESS : GetLastError();
    return MarkerSaysRunning(static_cast<bool>(marker), error);
}
