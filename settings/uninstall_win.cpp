#include "settings/uninstall.h"

#include "app/app.h"
#include "app/unique_handle.h"
#include "settings/ui_language.h"

namespace {
constexpr DWORD kInstanceQuitWaitMs = 5000;
}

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
