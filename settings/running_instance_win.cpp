#include "settings/running_instance_win.h"

#include <string>

#include "base/app_identity.h"
#include "base/unique_handle.h"
#include "settings/autostart.h"
#include "settings/file_identity_win.h"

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

bool AskInstanceToQuitAndWait(HWND window, DWORD timeoutMs) {
    UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, ProcessOf(window)));
    if (!PostMessageW(window, WM_REMOTE_QUIT, 0, 0) && !IsWindow(window)) return true;
    if (!process) return !IsWindow(window);
    return WaitForSingleObject(process.get(), timeoutMs) == WAIT_OBJECT_0;
}

bool QuitRunningInstance() {
    const HWND window = FindRunningInstanceWindow();
    return !window || AskInstanceToQuitAndWait(window, kInstanceQuitWaitMs);
}

InstanceCopy WhoseInstance(HWND window) {
    const std::wstring image = ImagePathOf(ProcessOf(window));
    if (image.empty()) return InstanceCopy::Unknown;
    return SameFile(image, GetExePath()) ? InstanceCopy::ThisCopy : InstanceCopy::OtherCopy;
}

InstanceStop CloseRunningInstance() {
    const HWND window = FindRunningInstanceWindow();
    if (!window) return InstanceStop::NoneRunning;
    switch (WhoseInstance(window)) {
    case InstanceCopy::OtherCopy: return InstanceStop::OtherCopyRuns;
    case InstanceCopy::Unknown: return InstanceStop::Unknown;
    case InstanceCopy::ThisCopy: break;
    }
    return AskInstanceToQuitAndWait(window, kInstanceQuitWaitMs) ? InstanceStop::Ended : InstanceStop::StillRunning;
}
