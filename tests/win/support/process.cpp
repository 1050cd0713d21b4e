/*
 * Runs programs as child processes and watches them. It launches with a merged environment and
 * retried starts, waits by polling or while pumping this thread's messages, and finds a process's
 * windows by class and title. It also reads and answers message boxes, sets and reads registry
 * values, and makes temp files. A ChildProcess owns at most one process handle: every start and
 * its destruction first terminate what it held, and a move leaves the source empty.
 */
#include "support/process.h"

#include <cwchar>
#include <utility>

namespace testsupport {

namespace {
// Bound on CreateProcessW tries while each failure is ERROR_INTERNAL_ERROR; any other error ends
// the tries at once.
constexpr int kStartAttempts = 3;
}  // namespace

std::wstring BesideTests(const std::wstring& fileName) {
    wchar_t buffer[MAX_PATH] = {};
    // With a null module this is the test executable's own path.
    GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    std::wstring path(buffer);
    // When no separator is found, npos + 1 wraps to 0, so the bare file name is returned.
    return path.substr(0, path.find_last_of(L"\\/") + 1) + fileName;
}

std::wstring ProgramPath() { return BesideTests(L"Vornik.Kestrola.exe"); }

bool ProgramInstanceNameHeld() {
    // Opening the named mutex with SYNCHRONIZE only tests that the name exists; the handle is
    // closed at once.
    const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, L"Local\\Vornik.Kestrola.SingleInstance");
    if (mutex) {
        CloseHandle(mutex);
        return true;
    }
    // Any other answer (an object of another type under the name) also stops a start.
    return GetLastError() != ERROR_FILE_NOT_FOUND;
}

bool WaitForProgramInstanceNameFree(DWORD timeoutMs) {
    return WaitUntil([] { return !ProgramInstanceNameHeld(); }, timeoutMs);
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        // The condition is checked before the deadline, so a timeout of 0 still tries it once.
        if (condition()) return true;
        if (GetTickCount64() >= deadline) return false;
        // This thread's messages are not dispatched while it waits, unlike in PumpUntil.
        Sleep(10);
    }
}

void PumpMessages() {
    MSG message;
    // A null window takes messages for every window of this thread and its thread messages, until
    // the queue is empty.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        PumpMessages();
        if (condition()) return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        // The sleep is 10 ms at most, or less when the deadline is nearer; e.g. 3 ms left gives a
        // 3 ms slice.
        const DWORD slice = static_cast<DWORD>(deadline - now < 10 ? deadline - now : 10);
        // Returns early when any input or message arrives, so it is dispatched on the next round.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, slice, QS_ALLINPUT);
    }
}

ChildProcess::~ChildProcess() { Terminate(); }

// The moved-from object keeps no handle and id 0, so its destructor terminates nothing.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : process_(std::exchange(other.process_, nullptr)), processId_(std::exchange(other.processId_, 0)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The held process is terminated before the other's is taken over.
        Terminate();
        process_ = std::exchange(other.process_, nullptr);
        processId_ = std::exchange(other.processId_, 0);
    }
    return *this;
}

bool ChildProcess::Start(const std::wstring& path, const std::wstring& arguments,
                         const std::vector<std::wstring>& extraEnvironment) {
    return Launch(path, arguments, extraEnvironment, 0);
}

bool ChildProcess::StartSuspended(const std::wstring& path, const std::wstring& arguments) {
    // An empty extra list leaves the environment block null, so a suspended start inherits the
    // test's environment unchanged.
    return Launch(path, arguments, {}, CREATE_SUSPENDED);
}

bool ChildProcess::Launch(const std::wstring& path, const std::wstring& arguments,
                          const std::vector<std::wstring>& extraEnvironment, DWORD flags) {
    // A previous child of this object is terminated first, so one object never holds two
    // processes.
    Terminate();
    // The quotes keep a path with spaces whole as the first argument.
    std::wstring commandLine = L"\"" + path + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;

    std::wstring environment;
    // With no extra entries the block stays empty and CreateProcessW gets null, so the child
    // inherits the test's environment.
    if (!extraEnvironment.empty()) {
        // An extra entry replaces the test's own of the same name: a lookup
        // takes the first match, so a duplicate later in the block is unseen.
        const auto overridden = [&](const wchar_t* entry) {
            const wchar_t* equals = wcschr(entry + 1, L'=');  // "=C:" style names start with '='
            if (!equals) return false;
            // The length includes the '=', so "PATH=" never matches an extra "PATHEXT=..."; e.g.
            // "Path=C:\x" gives 5 and matches the extra "PATH=y", since the comparison ignores
            // case.
            const size_t nameLength = static_cast<size_t>(equals - entry) + 1;
            for (const std::wstring& extra : extraEnvironment) {
                if (extra.size() >= nameLength && _wcsnicmp(extra.c_str(), entry, nameLength) == 0) return true;
            }
            return false;
        };
        wchar_t* block = GetEnvironmentStringsW();
        // The block is NUL-terminated strings ended by an empty one; each step skips an entry and
        // its NUL.
        for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
            if (overridden(entry)) continue;
            environment.append(entry);
            environment.push_back(L'\0');
        }
        FreeEnvironmentStringsW(block);
        // Extras go after every kept entry, in the order given.
        for (const std::wstring& entry : extraEnvironment) {
            environment.append(entry);
            environment.push_back(L'\0');
        }
        // This NUL ends the block, after the last entry's own.
        environment.push_back(L'\0');
    }

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    // Wine now and then fails to bring up a new process on a loaded machine
    // (ERROR_INTERNAL_ERROR before the program runs a single instruction of
    // its own); the start is tried again, a bounded number of times.
    bool started = false;
    for (int attempt = 0; attempt < kStartAttempts && !started; ++attempt) {
        // commandLine.data() is a writable buffer, as CreateProcessW requires;
        // CREATE_UNICODE_ENVIRONMENT matches the wide block.
        started = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                 CREATE_UNICODE_ENVIRONMENT | flags, environment.empty() ? nullptr : environment.data(),
                                 nullptr, &startup, &info);
        // Only ERROR_INTERNAL_ERROR gets another try.
        if (!started && GetLastError() != ERROR_INTERNAL_ERROR) break;
    }
    if (!started) return false;
    // The thread handle is not kept, so a suspended child's thread cannot be resumed through this
    // object.
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    processId_ = info.dwProcessId;
    return true;
}

// True only while the handle is unsignaled; false when no process is held.
bool ChildProcess::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

std::optional<DWORD> ChildProcess::WaitForExit(DWORD timeoutMs) {
    // Gives nullopt when nothing is held and when the wait times out or fails; the handle stays
    // held after the exit.
    if (!process_ || WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

void ChildProcess::Terminate() {
    if (!process_) return;
    // Only a process still running is killed, and its end is waited for up to 5 s. The handle is
    // closed either way, so the exit code can be read only until here.
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, 99);
        WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
    process_ = nullptr;
    processId_ = 0;
}

namespace {
struct WindowSearch {
    DWORD processId;
    const wchar_t* className;
    const wchar_t* title;
    std::vector<HWND> found;
};

// The owner must be the given process. Class and title are compared exactly, each only when given,
// after being cut to 255 characters.
bool Matches(HWND window, const WindowSearch& search) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.processId) return false;
    if (search.className) {
        wchar_t name[256] = {};
        GetClassNameW(window, name, 256);
        if (wcscmp(name, search.className) != 0) return false;
    }
    if (search.title) {
        wchar_t text[256] = {};
        GetWindowTextW(window, text, 256);
        if (wcscmp(text, search.title) != 0) return false;
    }
    return true;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    if (Matches(window, *search)) search->found.push_back(window);
    // TRUE keeps EnumWindows going over every top-level window.
    return TRUE;
}
}  // namespace

std::vector<HWND> FindTopLevelWindows(DWORD processId, const wchar_t* className, const wchar_t* title) {
    WindowSearch search{processId, className, title, {}};
    // EnumWindows visits only top-level windows; message-only ones are found by
    // FindMessageOnlyWindows.
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> FindMessageOnlyWindows(DWORD processId, const wchar_t* className) {
    WindowSearch search{processId, className, nullptr, {}};
    HWND window = nullptr;
    // Each call starts after the last window found among HWND_MESSAGE's children; a null class
    // matches all of them.
    while ((window = FindWindowExW(HWND_MESSAGE, window, className, nullptr)) != nullptr)
        if (Matches(window, search)) search.found.push_back(window);
    return search.found;
}

size_t CountWindowsOf(DWORD processId) {
    // Both searches pass a null class, so every window of the process is counted.
    return FindTopLevelWindows(processId, nullptr).size() + FindMessageOnlyWindows(processId, nullptr).size();
}

namespace {
std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // One extra character for the terminator GetWindowTextW writes. The string is then cut to the
    // count copied, which is shorter if the text shrank meanwhile.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}
}  // namespace

std::optional<MessageBoxInfo> WaitForMessageBox(DWORD processId, DWORD timeoutMs) {
    HWND box = nullptr;
    if (!WaitUntil(
            [&] {
                // A closed box may stay a while as a hidden window.
                box = nullptr;
                for (HWND found : FindTopLevelWindows(processId, L"#32770"))
                    if (!box && IsWindowVisible(found)) box = found;
                return box != nullptr;
            },
            timeoutMs))
        return std::nullopt;
    MessageBoxInfo info;
    info.window = box;
    info.caption = WindowText(box);
    // The message text is the box's static control 0xFFFF.
    if (HWND text = GetDlgItem(box, 0xFFFF)) info.text = WindowText(text);
    return info;
}

void PressButton(HWND box, int buttonId) {
    // Posted, not sent, so the test does not block on the box's process; nothing happens when the
    // box has no such button.
    if (HWND button = GetDlgItem(box, buttonId)) PostMessageW(button, BM_CLICK, 0, 0);
}

void SetUserString(const wchar_t* key, const wchar_t* name, const std::wstring& value) {
    // The size in bytes counts the terminating NUL.
    RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void SetUserDword(const wchar_t* key, const wchar_t* name, DWORD value) {
    RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof(value));
}

void DeleteUserValue(const wchar_t* key, const wchar_t* name) { RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name); }

std::optional<std::wstring> ReadUserString(const wchar_t* key, const wchar_t* name) {
    wchar_t buffer[1024] = {};
    DWORD size = sizeof(buffer);
    // Only REG_SZ values are accepted. A missing value, another type, or one longer than the
    // 1024-character buffer gives nullopt.
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buffer);
}

}  // namespace testsupport

namespace testsupport {

TempFile::TempFile(const wchar_t* prefix, const wchar_t* extension) {
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    // When the temp path cannot be read or does not fit, path_ stays empty: Write fails and the
    // destructor deletes nothing.
    if (length == 0 || length >= MAX_PATH) return;
    // One serial for every TempFile in the process, raised atomically so that objects on different
    // threads get distinct names; e.g. prefix "log" in process 42 gives log_42_1.txt, then
    // log_42_2.txt.
    static LONG serial = 0;
    path_ = std::wstring(folder) + prefix + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::to_wstring(InterlockedIncrement(&serial)) + extension;
}

TempFile::~TempFile() {
    if (!path_.empty()) DeleteFileW(path_.c_str());
}

bool TempFile::Write(const std::string& text) const {
    if (path_.empty()) return false;
    // CREATE_ALWAYS truncates an existing file; share mode 0 keeps other openers out while it is
    // written.
    const HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    // A short write counts as a failure.
    return ok && written == text.size();
}

}  // namespace testsupport
