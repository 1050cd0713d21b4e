/*
 * Finds the processes a given parent started by walking a Toolhelp snapshot, reads another
 * process's command line out of its memory, and terminates processes by id. ChildProcessReaper
 * gathers every id that any Find saw. Its destructor therefore terminates children found earlier
 * as well as those found at the end.
 */
#include "support/process_tree.h"

#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>

#include "base/unique_handle.h"

namespace testsupport {

std::vector<DWORD> ChildProcessIds(DWORD parentId, const wchar_t* exeName) {
    std::vector<DWORD> ids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    // `owned` closes the snapshot on every return.
    const UniqueKernelHandle owned(snapshot);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        // Both the parent id and the image name, compared without case, must match.
        if (entry.th32ParentProcessID == parentId && _wcsicmp(entry.szExeFile, exeName) == 0) {
            ids.push_back(entry.th32ProcessID);
        }
    }
    return ids;
}

std::optional<std::wstring> ProcessCommandLine(DWORD processId) {
    using QueryInformation = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<QueryInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    if (!query) return std::nullopt;
    const UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    if (!process) return std::nullopt;

    PROCESS_BASIC_INFORMATION basic = {};
    // Any nonzero NTSTATUS counts as failure.
    if (query(process.get(), ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0) return std::nullopt;
    PEB peb = {};
    RTL_USER_PROCESS_PARAMETERS parameters = {};
    // Each read is from the target's memory: the PEB gives the address of its parameters, and
    // those give the address of the command line's buffer.
    if (!ReadProcessMemory(process.get(), basic.PebBaseAddress, &peb, sizeof peb, nullptr) ||
        !ReadProcessMemory(process.get(), peb.ProcessParameters, &parameters, sizeof parameters, nullptr)) {
        return std::nullopt;
    }
    // Length is in bytes and excludes any terminator, so the string holds exactly the command
    // line.
    std::wstring commandLine(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
    if (!ReadProcessMemory(process.get(), parameters.CommandLine.Buffer, commandLine.data(),
                           parameters.CommandLine.Length, nullptr)) {
        return std::nullopt;
    }
    return commandLine;
}

void TerminateProcesses(const std::vector<DWORD>& processIds) {
    for (const DWORD id : processIds) {
        const UniqueKernelHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
        // A process that cannot be opened, e.g. one already gone, is skipped.
        if (!process) continue;
        TerminateProcess(process.get(), 1);
        // Each one is waited for up to 5 s before the next.
        WaitForSingleObject(process.get(), 5000);
    }
}

ChildProcessReaper::~ChildProcessReaper() {
    // A last Find before terminating catches children started since the previous call.
    Find();
    TerminateProcesses(seen_);
}

std::vector<DWORD> ChildProcessReaper::Find() {
    const std::vector<DWORD> now = ChildProcessIds(parentId_, exeName_.c_str());
    for (const DWORD id : now) {
        // Each id is recorded only once, however many calls see it.
        if (std::find(seen_.begin(), seen_.end(), id) == seen_.end()) seen_.push_back(id);
    }
    return now;
}

}  // namespace testsupport
