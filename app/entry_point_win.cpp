#include "app/entry_point.h"

#include <objbase.h>
#include <shellapi.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "app/instance_mutex.h"
#include "app/run_mode.h"
#include "base/unique_handle.h"
#include "diag/diagnostics_report.h"
#include "settings/uninstall.h"

namespace {
constexpr wchar_t kSingleInstanceMutex[] = L"Local\\Vornik.Kestrola.SingleInstance";

int RunDiagnosticsMode() {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (WriteDiagnosticsReport()) {
        const std::wstring quotedPath = L"\"" + DiagnosticsReportPath() + L"\"";
        ShellExecuteW(nullptr, L"open", L"notepad.exe", quotedPath.c_str(), nullptr, SW_SHOWNORMAL);
    }
    CoUninitialize();
    return 0;
}

int RunUninstallMode() {
    // Another uninstall's question or boxes are on screen: that one goes on.
    const UninstallInProgress inProgress;
    if (!inProgress.acquired()) return 1;
    if (!ConfirmUninstall(nullptr)) return 1;
    const InstanceStop instance = CloseRunningInstance();
    return Uninstall(nullptr, instance) ? 0 : kUninstallByHandExitCode;
}

// Exit code of `--quit` when the running instance refused the request (it
// runs elevated): told at once instead of after the wait.
constexpr int kQuitRefusedExitCode = 3;

// Ends the running instance (before a package manager replaces its file).
int RunQuitMode() {
    switch (QuitRunningInstance()) {
    case QuitAnswer::Ended: return 0;
    case QuitAnswer::Refused: return kQuitRefusedExitCode;
    case QuitAnswer::NotEnded: break;
    }
    return 1;
}

int RunNormalMode(HINSTANCE instance) {
    SetLastError(ERROR_SUCCESS);
    UniqueKernelHandle mutex(CreateMutexW(nullptr, TRUE, kSingleInstanceMutex));
    if (JudgeInstanceMutex(static_cast<bool>(mutex), GetLastError()) == InstanceMutexAnswer::AlreadyRunning) return 0;
    // The mutex outlives the App, so a start during shutdown still sees it.
    auto app = std::make_unique<App>();
    const int exitCode = app->Run(instance);
    if (app->endsWithoutReader) TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
    app.reset();
    return exitCode;
}
}  // namespace

int RunEntryPoint(HINSTANCE instance, const wchar_t* commandLine) {
    switch (SelectRunMode(commandLine ? commandLine : L"")) {
    case RunMode::Diagnostics: return RunDiagnosticsMode();
    case RunMode::Uninstall: return RunUninstallMode();
    case RunMode::Quit: return RunQuitMode();
    case RunMode::Normal: break;
    }
    return RunNormalMode(instance);
}
