/*
 * Helpers the bench subcommands share: counter names, a file check, a one-line number file, a call
 * total, resource printing and a search for the program's process.
 */
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "tools/bench/bench_tool.h"

using fakeshell::Call;
using fakeshell::kCallKinds;

namespace bench {

// Indexed by a Call's numeric value, so the order must follow fakeshell's Call enumeration; the
// assertion below checks only the count.
extern const wchar_t* const kCallNames[] = {
    L"ElementFromHandle", L"FindFirst",       L"FindFirstBuildCache", L"FindAll",
    L"FindAllBuildCache", L"BuildUpdatedCache", L"CurrentProperty",   L"GetCurrentPattern",
    L"GetDocumentRange",  L"GetAttributeValue", L"GetText",           L"TreeWalk",
    L"CreateAutomation",  L"CreateCacheRequest", L"CreateCondition",  L"GetRawViewCondition",
    L"CachedProperty",    L"GetCachedChildren", L"ElementServed",
};
static_assert(sizeof kCallNames / sizeof kCallNames[0] == kCallKinds, "one name per counted call");

bool FileExists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// Writes the value in decimal plus a newline, replacing any file already there; failures are not
// reported to the caller.
void WriteNumberFile(const wchar_t* path, unsigned long value) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string text = std::to_string(value) + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// Skips ElementServed, which counts elements handed out rather than calls.
LONG TotalCalls(const fakeshell::DoubleControl& control) {
    LONG total = 0;
    for (uint32_t kind = 0; kind < kCallKinds; ++kind)
        if (static_cast<Call>(kind) != Call::ElementServed) total += control.TotalCount(static_cast<Call>(kind));
    return total;
}

void PrintResources(const char* prefix, const desktop::Resources& r) {
    std::printf("%s_private_bytes=%llu\n%s_working_set=%llu\n%s_handles=%lu\n", prefix,
                static_cast<unsigned long long>(r.privateBytes), prefix,
                static_cast<unsigned long long>(r.workingSet), prefix, r.handles);
    // Unknown GUI counts still print their keys, as unavailable, so every run emits the same keys.
    if (r.guiCountsKnown)
        std::printf("%s_gdi_objects=%lu\n%s_user_objects=%lu\n", prefix, r.gdiObjects, prefix, r.userObjects);
    else
        std::printf("%s_gdi_objects=unavailable\n%s_user_objects=unavailable\n", prefix, prefix);
}

// Matches the executable name case-insensitively; with several matches the last one listed wins,
// and 0 means none or no snapshot.
DWORD FindProgram() {
    DWORD found = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (_wcsicmp(entry.szExeFile, L"Vornik.Kestrola.exe") == 0) found = entry.th32ProcessID;
    CloseHandle(snapshot);
    return found;
}

}  // namespace bench
