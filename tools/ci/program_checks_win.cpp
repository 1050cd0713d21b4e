// Start, watch, dump and quit the real program the way a user's desktop runs
// it: found through its hidden instance window, stopped with its quit message.
#include <cstdio>
#include <string>
#include <vector>

#include "base/app_identity.h"
#include "base/unique_handle.h"
#include "tools/ci/probe.h"

namespace probe {
namespace {

constexpr DWORD kStartTimeoutMs = 30000;
constexpr DWORD kQuitTimeoutMs = 15000;
constexpr DWORD kDumpTimeoutMs = 120000;
constexpr DWORD kNotepadTimeoutMs = 15000;

// Titles longer than 511 characters come back cut short, and a failed call leaves an empty string.
std::wstring WindowText(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

UniqueKernelHandle Launch(const std::wstring& exe, const std::wstring& arguments) {
    // The executable path is quoted as the first token and the arguments are appended as given, so
    // they must start with a space, as " --dump" does.
    std::wstring commandLine = L"\"" + exe + L"\"" + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // The command line is passed as a writable buffer because CreateProcessW may modify it.
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        Say(L"cannot start %ls: error %lu", exe.c_str(), GetLastError());
        return UniqueKernelHandle();
    }
    // Only the process handle is kept, to wait on and to read the exit code. A failed start
    // returns an empty wrapper.
    CloseHandle(info.hThread);
    return UniqueKernelHandle(info.hProcess);
}

bool Ended(HANDLE process, DWORD waitMs, DWORD& code) {
    // A waitMs of 0 only polls. code is reset to 0 before it is read, so a failed
    // GetExitCodeProcess reports 0; code is left untouched while the process still runs.
    if (WaitForSingleObject(process, waitMs) != WAIT_OBJECT_0) return false;
    code = 0;
    GetExitCodeProcess(process, &code);
    return true;
}

// The running instance: its window and a handle to wait for its end.
bool FindInstance(HWND& window, UniqueKernelHandle& process) {
    window = InstanceWindow();
    if (!window) {
        Say(L"FAIL: no running instance (no window of class %ls titled %ls)", kMainWindowClass, kAppTitle);
        return false;
    }
    // SYNCHRONIZE allows waiting for the end, and the limited query right allows GetProcessId and
    // reading the exit code.
    process.reset(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, WindowProcess(window)));
    if (!process) Say(L"FAIL: cannot open the instance's process: error %lu", GetLastError());
    return static_cast<bool>(process);
}

void SayMessageBox(HWND box) {
    wchar_t text[1024] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 1024);  // a message box's text control
    Say(L"FAIL: it shows a message box: \"%ls\": \"%ls\"", WindowText(box).c_str(), text);
}

std::string ReadBytes(const std::wstring& path) {
    std::string content;
    // Sharing write access lets a report that another process still holds open for writing be
    // read. A missing file gives an empty string.
    UniqueKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        file.release();
        return content;
    }
    char buffer[65536];
    for (DWORD got = 0; ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0;)
        content.append(buffer, got);
    return content;
}

std::string Hex(HWND window) {
    char text[24];
    // Gives at least eight upper-case hex digits, zero-padded: handle 0x1A2B gives "00001A2B". The
    // report is searched for exactly this form.
    std::snprintf(text, sizeof text, "%08llX",
                  static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(window)));
    return text;
}

// Each byte is widened as it is, so this suits only ASCII text such as Hex's output.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// With a stand-in taskbar and its overlay up, the report's program section
// lists that overlay, directly above the stand-in.
bool ReportListsStandInOverlay(const std::wstring& report) {
    const HWND standIn = FindStandIn();
    const HWND overlay = standIn ? OverlayOver(standIn) : nullptr;
    if (!overlay) return true;
    const std::string line = Hex(overlay) + " [";
    const std::string tail = "shown=1 cloaked=0 taskbar=" + Hex(standIn) + " zorder=directly-above";
    const std::string text = ReadBytes(report);
    const size_t at = text.find(line);
    // The tail must be on the same line as the handle. When that line is the last one and has no
    // newline, end is npos and the rest of the text is searched.
    const size_t end = at == std::string::npos ? at : text.find('\n', at);
    if (at == std::string::npos || text.substr(at, end - at).find(tail) == std::string::npos) {
        Say(L"FAIL: the report does not list the overlay %ls over the stand-in as \"%ls\"", Wide(Hex(overlay)).c_str(),
            Wide(tail).c_str());
        return false;
    }
    Say(L"ok: the report lists the overlay %ls over the stand-in, directly above it", Wide(Hex(overlay)).c_str());
    return true;
}

}  // namespace

// Both the class and the title must match exactly.
HWND InstanceWindow() { return FindWindowW(kMainWindowClass, kAppTitle); }

DWORD WindowProcess(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::vector<HWND> VisibleWindows(DWORD pid, const wchar_t* className) {
    struct Search {
        DWORD pid;
        const wchar_t* className;
        std::vector<HWND> found;
    } search{pid, className, {}};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            if (IsWindowVisible(window) && WindowProcess(window) == s.pid && ClassOf(window) == s.className) {
                s.found.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND OverlayOver(HWND taskbar) {
    const HWND instance = InstanceWindow();
    RECT bar{};
    if (!instance || !GetWindowRect(taskbar, &bar)) return nullptr;
    // Returns the first visible overlay of the instance's process whose rectangle overlaps the
    // taskbar at all. It returns null when no instance runs or the taskbar's rectangle cannot be
    // read.
    for (HWND overlay : VisibleWindows(WindowProcess(instance), kOverlayClass)) {
        RECT r{}, common{};
        if (GetWindowRect(overlay, &r) && IntersectRect(&common, &r, &bar)) return overlay;
    }
    return nullptr;
}

int StartProgram(const std::wstring& exe) {
    // A leftover instance would let the window check below pass without the new process, so it
    // fails up front.
    if (InstanceWindow()) {
        Say(L"FAIL: an instance already runs before the start");
        return 1;
    }
    UniqueKernelHandle process = Launch(exe, L"");
    if (!process) return 1;
    const ULONGLONG started = GetTickCount64();
    DWORD code = 0;
    bool ended = false;
    // Polling stops as soon as the launched process ends or the instance window exists, whichever
    // comes first.
    bool up = WaitFor([&] { return (ended = Ended(process.get(), 0, code)) || InstanceWindow(); },
                            kStartTimeoutMs);
    // A launcher (a package manager's shim) may end with 0 once the program runs.
    if (ended && code == 0) up = WaitFor([] { return InstanceWindow() != nullptr; }, kStartTimeoutMs);
    // An end with a non-zero code fails even if a window appeared. After an end with code 0, the
    // second wait gives the window another full 30 s.
    if (ended && code != 0) {
        Say(L"FAIL: the program ended at start with exit code %lu", code);
        return 1;
    }
    if (!up) {
        Say(L"FAIL: no instance window within %lu ms", kStartTimeoutMs);
        return 1;
    }
    // The pid is that of the launched process, which is the launcher's when a launcher ended
    // first.
    Say(L"ok: started (pid %lu); the instance window appeared after %llu ms", GetProcessId(process.get()),
        GetTickCount64() - started);
    return 0;
}

int StayAlive(DWORD seconds) {
    HWND window = nullptr;
    UniqueKernelHandle process;
    if (!FindInstance(window, process)) return 1;
    const DWORD pid = GetProcessId(process.get());
    const ULONGLONG deadline = GetTickCount64() + seconds * 1000ULL;
    while (GetTickCount64() < deadline) {
        DWORD code = 0;
        // Each pass waits up to 100 ms for the end, which also paces the loop.
        if (Ended(process.get(), 100, code)) {
            Say(L"FAIL: the program ended with exit code %lu", code);
            return 1;
        }
        // "#32770" is the system dialog class that message boxes use. Any visible dialog of the
        // process fails the check, and the first one found is reported.
        const std::vector<HWND> boxes = VisibleWindows(pid, L"#32770");
        if (!boxes.empty()) {
            SayMessageBox(boxes.front());
            return 1;
        }
    }
    Say(L"ok: the program ran %lu s without a message box", seconds);
    // Overlay positions are printed only for the log and do not decide the result.
    for (HWND overlay : VisibleWindows(pid, kOverlayClass)) {
        RECT r{};
        GetWindowRect(overlay, &r);
        Say(L"overlay at [%ld,%ld %ldx%ld]", r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    return 0;
}

int QuitProgram() {
    HWND window = nullptr;
    UniqueKernelHandle process;
    if (!FindInstance(window, process)) return 1;
    // The quit message is posted, not sent, so the probe never blocks on the program; the end is
    // then awaited on the process handle.
    if (!PostMessageW(window, WM_REMOTE_QUIT, 0, 0)) {
        Say(L"FAIL: cannot post the quit message: error %lu", GetLastError());
        return 1;
    }
    DWORD code = 0;
    if (!Ended(process.get(), kQuitTimeoutMs, code)) {
        Say(L"FAIL: still running %lu ms after the quit message", kQuitTimeoutMs);
        return 1;
    }
    Say(L"%ls: the program quit with exit code %lu", code == 0 ? L"ok" : L"FAIL", code);
    return code == 0 ? 0 : 1;
}

int WaitUntilGone(DWORD seconds) {
    // Only the instance window is watched, not the process, so a process that has already removed
    // its window counts as gone.
    if (!WaitFor([] { return InstanceWindow() == nullptr; }, seconds * 1000)) {
        Say(L"FAIL: an instance still runs after %lu s", seconds);
        return 1;
    }
    Say(L"ok: no instance runs");
    return 0;
}

int RunDump(const std::wstring& exe, const std::wstring& outDir) {
    wchar_t appData[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH);
    // Zero means APPDATA is unset, and MAX_PATH or more means it did not fit the buffer; both fail
    // the same way.
    if (length == 0 || length >= MAX_PATH) {
        Say(L"FAIL: APPDATA is not set");
        return 1;
    }
    const std::wstring report = std::wstring(appData) + L"\\Vornik.Kestrola\\diagnostics.txt";
    // Removing the old report first keeps a stale one from being copied when --dump writes none.
    DeleteFileW(report.c_str());
    UniqueKernelHandle process = Launch(exe, L" --dump");
    DWORD code = 0;
    if (!process || !Ended(process.get(), kDumpTimeoutMs, code) || code != 0) {
        // After a timeout, code is still 0, so the printed code means something only for a real
        // non-zero end.
        Say(L"FAIL: --dump did not end with exit code 0 within %lu ms (code %lu)", kDumpTimeoutMs, code);
        return 1;
    }
    const std::wstring copy = outDir + L"\\diagnostics.txt";
    // The result is ignored: an existing folder is fine, and a folder that cannot be made makes
    // the copy below fail.
    CreateDirectoryW(outDir.c_str(), nullptr);
    if (!CopyFileW(report.c_str(), copy.c_str(), FALSE)) {
        Say(L"FAIL: no report at %ls (error %lu)", report.c_str(), GetLastError());
        return 1;
    }
    Say(L"ok: --dump ended with exit code 0; report copied to %ls", copy.c_str());
    if (!ReportListsStandInOverlay(copy)) return 1;
    // It opens the report in Notepad; close that window (any process).
    HWND notepad = nullptr;
    // Windows are walked from the top of the z-order, and the first visible one whose title
    // contains "diagnostics" is taken, whatever process owns it.
    WaitFor(
        [&] {
            notepad = nullptr;
            for (HWND w = GetTopWindow(nullptr); w && !notepad; w = GetWindow(w, GW_HWNDNEXT)) {
                if (IsWindowVisible(w) && WindowText(w).find(L"diagnostics") != std::wstring::npos) notepad = w;
            }
            return notepad != nullptr;
        },
        kNotepadTimeoutMs);
    // The close is posted and not awaited. Finding no window is only a note, and the dump still
    // passes.
    if (notepad) {
        Say(L"closing the report's window \"%ls\" (class %ls)", WindowText(notepad).c_str(), ClassOf(notepad).c_str());
        PostMessageW(notepad, WM_CLOSE, 0, 0);
    } else {
        Say(L"note: no window titled with the report's name appeared within %lu ms", kNotepadTimeoutMs);
    }
    return 0;
}

}  // namespace probe
