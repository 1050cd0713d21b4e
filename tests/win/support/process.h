#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Helpers for tests that drive real programs under Wine: start them, find
// their windows, answer their message boxes, read their exit codes.
namespace testsupport {

// Full path of a file beside the test executable (the build output folder).
std::wstring BesideTests(const std::wstring& fileName);
std::wstring ProgramPath();  // the real Vornik.Kestrola.exe

// Whether a running instance of the program still holds its single-instance
// name. A start meanwhile ends at once, as a second instance, with code 0.
bool ProgramInstanceNameHeld();
// Waits until no instance holds the name, up to `timeoutMs`.
bool WaitForProgramInstanceNameFree(DWORD timeoutMs);

// Polls `condition` every few milliseconds until it holds or `timeoutMs` passes.
// The default is for what should happen: generous, since a busy machine can
// be slow, and over as soon as it holds. A wait for what must not happen
// gives its own short time.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 30000);

// Dispatches every message waiting for this thread.
void PumpMessages();
// Like WaitUntil, dispatching this thread's messages while it waits (timers,
// posted notices, and Wine's screen updates of this thread's windows).
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 30000);

// A child process, terminated by the destructor when it still runs.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;

    // Starts `path` with `arguments` (appended after the quoted path). Extra
    // environment entries ("NAME=value") are added to the test's own and
    // replace those of the same name.
    bool Start(const std::wstring& path, const std::wstring& arguments,
               const std::vector<std::wstring>& extraEnvironment = {});

    // Starts the process with its first thread suspended; it never runs, it
    // only exists (and ends with this object), e.g. as a parent to lose.
    bool StartSuspended(const std::wstring& path, const std::wstring& arguments);

    DWORD id() const { return processId_; }
    HANDLE handle() const { return process_; }
    bool Running() const;
    // The exit code once the process has ended within `timeoutMs`.
    std::optional<DWORD> WaitForExit(DWORD timeoutMs);
    void Terminate();

private:
    bool Launch(const std::wstring& path, const std::wstring& arguments,
                const std::vector<std::wstring>& extraEnvironment, DWORD flags);

    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
};

// A file under %TEMP% with a name no other test or run uses (prefix, process
// id, a serial number), deleted when the object ends.
class TempFile {
public:
    explicit TempFile(const wchar_t* prefix, const wchar_t* extension = L".txt");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::wstring& path() const { return path_; }
    // Replaces the file's contents with `text` as bytes.
    bool Write(const std::string& text) const;

private:
    std::wstring path_;
};

// Top-level windows of a class (and title, when given) owned by a process.
std::vector<HWND> FindTopLevelWindows(DWORD processId, const wchar_t* className, const wchar_t* title = nullptr);
// Message-only windows of a class owned by a process.
std::vector<HWND> FindMessageOnlyWindows(DWORD processId, const wchar_t* className);
// Every window (top-level or message-only) that a process still has.
size_t CountWindowsOf(DWORD processId);

struct MessageBoxInfo {
    HWND window = nullptr;
    std::wstring caption;
    std::wstring text;
};
// Waits for a visible message box (#32770) of the process and reads its
// caption and text.
std::optional<MessageBoxInfo> WaitForMessageBox(DWORD processId, DWORD timeoutMs);
// Presses a button (IDOK, IDYES, IDNO...) of a message box.
void PressButton(HWND box, int buttonId);

// Registry values under HKEY_CURRENT_USER for test set-up.
void SetUserString(const wchar_t* key, const wchar_t* name, const std::wstring& value);
void SetUserDword(const wchar_t* key, const wchar_t* name, DWORD value);
void DeleteUserValue(const wchar_t* key, const wchar_t* name);
std::optional<std::wstring> ReadUserString(const wchar_t* key, const wchar_t* name);

}  // namespace testsupport
