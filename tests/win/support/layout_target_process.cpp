/*
 * Runs layout_target.exe as a child process and reads back the report file it writes, one line per
 * event: a ready line with its window handles and thread id in hex, then one request line per
 * language-change request. Start blocks until the ready line appears and the window is in front;
 * WaitForRequests rereads the whole report on every poll.
 */
#include "support/layout_target_process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {
std::wstring Beside(const wchar_t* fileName) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    // With no separator, npos + 1 is 0, so the folder part comes out empty.
    folder.resize(folder.find_last_of(L"\\/") + 1);
    return folder + fileName;
}

std::wstring UniqueReportPath() {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    static int serial = 0;
    wchar_t name[64];
    // The process id and a per-process serial keep the reports of several instances and processes
    // apart.
    std::swprintf(name, 64, L"layout_target_%lu_%d.txt", GetCurrentProcessId(), ++serial);
    return std::wstring(folder) + name;
}

uint64_t HexField(const std::string& line, const char* key) {
    const size_t at = line.find(key);
    if (at == std::string::npos) return 0;
    // Parses the hex digits right after the key; a missing key gives 0, which Start takes as no
    // window.
    return std::strtoull(line.c_str() + at + std::strlen(key), nullptr, 16);
}
}  // namespace

LayoutTargetProcess::~LayoutTargetProcess() {
    if (process_) {
        TerminateProcess(process_.get(), 0);
        WaitForSingleObject(process_.get(), 5000);
    }
    // reportPath_ is empty only when Start never ran.
    if (!reportPath_.empty()) DeleteFileW(reportPath_.c_str());
}

bool LayoutTargetProcess::Start(const std::wstring& frameClass, const std::wstring& childClass) {
    reportPath_ = UniqueReportPath();
    std::wstring commandLine = L"\"" + Beside(L"layout_target.exe") + L"\" \"" + reportPath_ + L"\"";
    if (!frameClass.empty()) commandLine += L" \"" + frameClass + L"\"";
    if (!childClass.empty()) commandLine += L" \"" + childClass + L"\"";

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    // CreateProcessW may write into its command line, hence the mutable data() buffer.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    CloseHandle(info.hThread);
    process_.reset(info.hProcess);

    const bool ready = testsupport::WaitUntil([&] {
        for (const std::string& line : ReadReport()) {
            if (line.rfind("ready ", 0) != 0) continue;
            top_ = reinterpret_cast<HWND>(HexField(line, "top="));
            child_ = reinterpret_cast<HWND>(HexField(line, "child="));
            threadId_ = static_cast<DWORD>(HexField(line, "thread="));
            return true;
        }
        // A helper that has exited ends the wait early; top_ then stays null and Start returns
        // false.
        return WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0;
    });
    if (!ready || !top_) return false;
    return testsupport::WaitUntil([&] { return GetForegroundWindow() == top_; });
}

void LayoutTargetProcess::MakeCaptionless(const RECT& rect) const {
    SetWindowLongW(top_, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE));
    // SWP_FRAMECHANGED makes the system apply the new style, which drops the caption and border.
    SetWindowPos(top_, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

std::vector<LayoutTargetProcess::Request> LayoutTargetProcess::WaitForRequests(size_t count, DWORD timeoutMs) const {
    std::vector<Request> requests;
    testsupport::WaitUntil(
        [&] {
            requests.clear();
            for (const std::string& line : ReadReport()) {
                if (line.rfind("request ", 0) != 0) continue;
                requests.push_back({reinterpret_cast<HWND>(HexField(line, "window=")),
                                    static_cast<WPARAM>(HexField(line, "wparam=")),
                                    static_cast<LPARAM>(HexField(line, "lparam="))});
            }
            // The result can hold more than count, and fewer when the time-out passes first.
            return requests.size() >= count;
        },
        timeoutMs);
    return requests;
}

std::vector<std::string> LayoutTargetProcess::ReadReport() const {
    UniqueKernelHandle file(CreateFileW(reportPath_.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        // Released so the wrapper does not close INVALID_HANDLE_VALUE; a report not yet created
        // reads as no lines.
        file.release();
        return {};
    }
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    // Only whole lines: the helper may be in the middle of writing one.
    std::vector<std::string> lines;
    // With no newline at all, rfind gives npos and npos + 1 is 0, so nothing is parsed.
    std::istringstream stream(text.substr(0, text.rfind('\n') + 1));
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}
