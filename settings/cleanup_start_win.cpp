/*
 * Decides whether the detached clean-up can handle an executable, and starts it. Both steps
 * resolve the system directory, which comes from Windows unless a directory is given, and require
 * cmd.exe to be a plain file there. A path containing % or ! also needs the probe interpreter to
 * exit with 0 within ten seconds. StartCleanupCommand then launches the hidden interpreter with
 * the built command line and an environment block made from this process's entries plus the paths,
 * and does not wait for it.
 */
#include "settings/cleanup_start_win.h"

#include <windows.h>

#include <vector>

#include "base/unique_handle.h"
#include "settings/cleanup_command.h"

namespace {
// The probe is one `if` pair; a stuck interpreter counts as a failed probe.
constexpr DWORD kProbeWaitMs = 10000;

// The first call returns the size including the terminator, and the second returns the length
// without it. If the directory grew between the two calls, length >= units and the result is
// empty.
std::wstring SystemDirectory() {
    const UINT units = GetSystemDirectoryW(nullptr, 0);
    if (units == 0) return {};
    std::wstring directory(units, L'\0');
    const UINT length = GetSystemDirectoryW(directory.data(), units);
    if (length == 0 || length >= units) return {};
    directory.resize(length);
    return directory;
}

std::wstring InterpreterOf(const std::wstring& system) { return system + L"\\cmd.exe"; }

bool IsPlainFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A missing path and a folder both give false.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Starts the interpreter hidden, in the system folder, with its own block.
UniqueKernelHandle StartInterpreter(std::wstring commandLine, std::wstring environment, const std::wstring& system) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    // commandLine is taken by value because CreateProcessW may write into its buffer. The Unicode
    // flag matches the wide block, and starting in the system folder lets ping.exe be found there.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, environment.data(), system.c_str(), &startup,
                        &info))
        return UniqueKernelHandle();
    // Only the process handle is kept, so callers can wait on it or drop it.
    CloseHandle(info.hThread);
    return UniqueKernelHandle(info.hProcess);
}

// True only when the probe ran and said that expanded values stay as they are.
bool InterpreterLeavesExpandedValuesAlone(const std::wstring& system) {
    const UniqueKernelHandle probe =
        StartInterpreter(BuildExpansionProbeCommandLine(system), BuildExpansionProbeEnvironment(), system);
    // A start failure, a timeout or a failed wait each count as a failed probe.
    if (!probe || WaitForSingleObject(probe.get(), kProbeWaitMs) != WAIT_OBJECT_0) return false;
    DWORD exitCode = kExpandsAgainExitCode;
    return GetExitCodeProcess(probe.get(), &exitCode) && exitCode == 0;
}

// This process's environment, as "NAME=value" entries.
std::vector<std::wstring> OwnEnvironment() {
    std::vector<std::wstring> entries;
    wchar_t* block = GetEnvironmentStringsW();
    if (!block) return entries;
    // Each step advances by the stored entry's length plus its terminator. The block ends at an
    // empty string.
    for (const wchar_t* entry = block; *entry; entry += entries.back().size() + 1) entries.emplace_back(entry);
    FreeEnvironmentStringsW(block);
    return entries;
}

std::wstring SystemOrGiven(const std::wstring& systemDirectory) {
    return systemDirectory.empty() ? SystemDirectory() : systemDirectory;
}
}  // namespace

bool CleanupCanWorkOn(const std::wstring& exePath, const std::wstring& folder, const std::wstring& systemDirectory) {
    if (!CleanupCanHandle(exePath)) return false;
    const std::wstring system = SystemOrGiven(systemDirectory);
    if (system.empty() || !IsPlainFile(InterpreterOf(system))) return false;
    // The probe runs only when a path contains a character a second expansion would act on.
    if (!MayBeExpandedAgain(exePath) && !MayBeExpandedAgain(folder)) return true;
    return InterpreterLeavesExpandedValuesAlone(system);
}

bool StartCleanupCommand(const std::wstring& exePath, const std::wstring& folder, bool removeFolder,
                         const std::wstring& systemDirectory) {
    const std::wstring system = SystemOrGiven(systemDirectory);
    // The already resolved directory is passed on, so the system directory is queried once per
    // start.
    if (system.empty() || !CleanupCanWorkOn(exePath, folder, system)) return false;
    return static_cast<bool>(StartInterpreter(BuildCleanupCommandLine(system, removeFolder),
                                              BuildCleanupEnvironment(GetDirectoryPart(system), exePath, folder, OwnEnvironment()),
                                              system));
}
