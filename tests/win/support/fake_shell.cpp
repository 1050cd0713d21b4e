/*
 * Test-side control of two helpers. One is the UI Automation double, registered in HKLM for two
 * automation CLSIDs and steered through a shared mapping. The other is the fake_shell.exe process,
 * started from a scenario file and driven with text commands. Both meet in the shared::State
 * mapping, which is changed under shared::LockScope. A FakeShell must Start and see the shell
 * publish its pid and control window before Send can work, and each taskbar or element helper is
 * one Send. Stop and the DoubleControl destructor put the shared state back to neutral values for
 * the next test.
 */
#include "support/fake_shell.h"

#include <cstdio>
#include <cwchar>
#include <vector>

#include "tools/fake_shell/scenarios/scenario_files.h"
#include "tools/uia_double/reserved_values.h"

namespace fakeshell {
namespace {

// Writing InprocServer32 under these CLSIDs makes in-process creation of these classes load the
// double's DLL.
constexpr const wchar_t* kClsidKeys[] = {
    L"Software\\Classes\\CLSID\\{ff48dba4-60ef-4201-aa87-54103eef594e}",  // CUIAutomation
    L"Software\\Classes\\CLSID\\{e22ad333-b25f-460c-83d0-0581107395c9}",  // CUIAutomation8
};
constexpr DWORD kQuitWaitMs = 5000;
constexpr DWORD kPollMs = 10;

std::string ToUtf8(const std::wstring& text) {
    // Returns early because a zero-length conversion call fails and would give a size of 0 anyway.
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

// Names follow the table's order, not the bit order: kOpText|kOpSearch gives "search,text", and 0
// gives "none".
std::wstring OperationsText(uint32_t operations) {
    struct Name {
        uint32_t bit;
        const wchar_t* text;
    };
    static const Name names[] = {{kOpConnect, L"connect"}, {kOpSearch, L"search"},
                                 {kOpProperty, L"property"}, {kOpPattern, L"pattern"},
                                 {kOpText, L"text"},       {kOpWalk, L"walk"}};
    std::wstring out;
    for (const Name& name : names) {
        if (!(operations & name.bit)) continue;
        if (!out.empty()) out += L',';
        out += name.text;
    }
    return out.empty() ? L"none" : out;
}

// A reserved value is recognised by answering QueryInterface for its GUID. The interface obtained
// is released at once because only success matters.
bool HasReservedId(const VARIANT& value, const GUID& id) {
    if (value.vt != VT_UNKNOWN || !value.punkVal) return false;
    IUnknown* found = nullptr;
    if (FAILED(value.punkVal->QueryInterface(id, reinterpret_cast<void**>(&found)))) return false;
    found->Release();
    return true;
}

}  // namespace

// GetModuleFileNameW truncates and returns the buffer size when the path does not fit, so the
// buffer doubles (260, 520, …) until the length is smaller. The result is the exe's folder with
// its trailing slash, plus fileName. It is empty if the call fails.
std::wstring PathBesideExe(const wchar_t* fileName) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            std::wstring path(buffer.data(), length);
            const size_t slash = path.find_last_of(L"\\/");
            path.resize(slash == std::wstring::npos ? 0 : slash + 1);
            return path + fileName;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool RegisterDouble(const std::wstring& dllPath) {
    static const wchar_t kThreading[] = L"Both";
    // Stops at the first failed write, which can leave the first CLSID registered and the second
    // not.
    for (const wchar_t* key : kClsidKeys) {
        const std::wstring server = std::wstring(key) + L"\\InprocServer32";
        // Byte count including the terminating null, as REG_SZ data expects.
        const DWORD pathBytes = static_cast<DWORD>((dllPath.size() + 1) * sizeof(wchar_t));
        if (RegSetKeyValueW(HKEY_LOCAL_MACHINE, server.c_str(), nullptr, REG_SZ, dllPath.c_str(),
                            pathBytes) != ERROR_SUCCESS)
            return false;
        if (RegSetKeyValueW(HKEY_LOCAL_MACHINE, server.c_str(), L"ThreadingModel", REG_SZ, kThreading,
                            sizeof(kThreading)) != ERROR_SUCCESS)
            return false;
    }
    return true;
}

bool RegisterDouble() { return RegisterDouble(PathBesideExe(L"uia_double.dll")); }

// A key already gone counts as success. Any other status makes the result false, but the loop
// still goes on to the remaining key.
bool UnregisterDouble() {
    bool ok = true;
    for (const wchar_t* key : kClsidKeys) {
        const LSTATUS status = RegDeleteTreeW(HKEY_LOCAL_MACHINE, key);
        if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) {
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, key);
            continue;
        }
        ok = false;
    }
    return ok;
}

// Registers for the fixture's lifetime. ok() reports whether registration worked, and the
// destructor unregisters either way.
DoubleRegistration::DoubleRegistration() : ok_(RegisterDouble()) {}
DoubleRegistration::DoubleRegistration(const std::wstring& dllPath) : ok_(RegisterDouble(dllPath)) {}
DoubleRegistration::~DoubleRegistration() { UnregisterDouble(); }

// When the mapping cannot be opened, every method below does nothing and returns -1 or false.
DoubleControl::DoubleControl() : ok_(mapping_.Open()) {}

// Resets everything this object can inject. Creation and every call kind return to S_OK and the
// slow property is cleared, so no injected failure carries over to the next test.
DoubleControl::~DoubleControl() {
    if (!ok_) return;
    FailCreation(S_OK);
    for (uint32_t call = 0; call < kCallKinds; ++call) FailCalls(static_cast<Call>(call), S_OK);
    SlowProperty(nullptr, 0, 0);
}

bool DoubleControl::ok() const { return ok_; }

// -1 means no mapping or no lock. A taskbar without a counter slot has made no counted calls and
// reads 0.
LONG DoubleControl::Count(Call call, HWND taskbar) const {
    if (!ok_) return -1;
    shared::LockScope lock(mapping_);
    if (!lock.held()) return -1;
    const shared::CounterSlot* slot = shared::FindCounterSlot(
        *mapping_.get(), reinterpret_cast<uint64_t>(taskbar), false);
    return slot ? slot->counts[static_cast<uint32_t>(call)] : 0;
}

// Sums one call kind over every slot, whatever taskbar it belongs to.
LONG DoubleControl::TotalCount(Call call) const {
    if (!ok_) return -1;
    shared::LockScope lock(mapping_);
    if (!lock.held()) return -1;
    LONG total = 0;
    for (const shared::CounterSlot& slot : mapping_.get()->counters)
        total += slot.counts[static_cast<uint32_t>(call)];
    return total;
}

void DoubleControl::ResetCounts() {
    if (!ok_) return;
    shared::LockScope lock(mapping_);
    if (!lock.held()) return;
    for (shared::CounterSlot& slot : mapping_.get()->counters) slot = shared::CounterSlot{};
}

// A single interlocked store, so this path takes no lock.
bool DoubleControl::FailCreation(HRESULT hr) {
    if (!ok_) return false;
    InterlockedExchange(&mapping_.get()->creationFailure, static_cast<LONG>(hr));
    return true;
}

// The three values are written together under the lock, so they are never seen half-updated.
bool DoubleControl::FailCalls(Call call, HRESULT hr, LONG skip, LONG count) {
    if (!ok_) return false;
    shared::LockScope lock(mapping_);
    if (!lock.held()) return false;
    mapping_.get()->callFailures[static_cast<uint32_t>(call)] = shared::CallFailure{static_cast<LONG>(hr), skip, count};
    return true;
}

bool DoubleControl::SlowProperty(HWND taskbar, LONG id, DWORD ms) {
    if (!ok_) return false;
    shared::LockScope lock(mapping_);
    if (!lock.held()) return false;
    shared::SlowProperty& slow = mapping_.get()->slowProperty;
    slow.hwnd = reinterpret_cast<uint64_t>(taskbar);
    slow.ms = ms;
    // hwnd and ms are stored first; propertyId goes in last with an interlocked store.
    InterlockedExchange(&slow.propertyId, id);
    return true;
}

// A process with no slot in the table reads 0; -1 means no mapping or no lock.
LONG DoubleControl::LiveObjects(DWORD processId) const {
    if (!ok_) return -1;
    shared::LockScope lock(mapping_);
    if (!lock.held()) return -1;
    for (const shared::ProcessSlot& slot : mapping_.get()->processes) {
        if (slot.pid == processId) return slot.liveObjects;
    }
    return 0;
}

bool IsMixedAttributeValue(const VARIANT& value) { return HasReservedId(value, kMixedAttributeValueId); }

bool IsNotSupportedAttributeValue(const VARIANT& value) {
    return HasReservedId(value, kNotSupportedValueId);
}

std::wstring Quote(const std::wstring& text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'"' || c == L'\\') {
            out += L'\\';
            out += c;
        } else if (c < 0x20 || c > 0x7e) {
            wchar_t escape[8];
            swprintf(escape, 8, L"\\u%04X", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + L"\"";
}

std::wstring StandardScenario() { return ScenarioFile("windows11-24h2"); }

FakeShell::FakeShell() { mapping_.Open(); }

FakeShell::~FakeShell() { Stop(); }

// Writes the scenario as UTF-8 to a temp file, then starts the shell on it. The name combines the
// process id with a counter, so parallel test processes and repeated starts do not share a file.
bool FakeShell::Start(const std::wstring& scenarioText, DWORD timeoutMs) {
    Stop();
    wchar_t tempDir[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, tempDir);
    if (length == 0 || length >= MAX_PATH) {
        lastError_ = L"no temporary folder";
        return false;
    }
    static LONG serial = 0;
    wchar_t name[64];
    swprintf(name, 64, L"fake_shell_%lu_%ld.txt", GetCurrentProcessId(), InterlockedIncrement(&serial));
    const std::wstring path = std::wstring(tempDir) + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        lastError_ = L"cannot write " + path;
        return false;
    }
    const std::string bytes = ToUtf8(scenarioText);
    DWORD written = 0;
    // A short write counts as failure, just as a failed call does.
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    if (!ok) {
        DeleteFileW(path.c_str());
        lastError_ = L"cannot write " + path;
        return false;
    }
    const bool started = StartFile(path, timeoutMs);
    scenarioFile_ = path;  // StartFile leaves it alone; Stop deletes it
    if (!started) {
        DeleteFileW(scenarioFile_.c_str());
        scenarioFile_.clear();
    }
    return started;
}

bool FakeShell::StartFile(const std::wstring& scenarioPath, DWORD timeoutMs) {
    // A shell already running is stopped first, so one FakeShell owns at most one process.
    if (process_) Stop();
    lastError_.clear();
    if (!mapping_.get() && !mapping_.Open()) {
        lastError_ = L"cannot open the shared state";
        return false;
    }
    const std::wstring exe = PathBesideExe(L"fake_shell.exe");
    // --parent passes this process's id to the shell.
    std::wstring commandLine = L"\"" + exe + L"\" --scenario \"" + scenarioPath + L"\" --parent " +
                              std::to_wstring(GetCurrentProcessId());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, hence a mutable std::wstring and data()
    // rather than c_str().
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
        lastError_ = L"cannot start " + exe + L" (error " + std::to_wstring(GetLastError()) + L")";
        return false;
    }
    // Only the process handle is kept; the thread handle is not needed.
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    processId_ = info.dwProcessId;
    if (WaitReady(timeoutMs)) return true;
    // A shell that started but never became ready is stopped, so process_ is not left set.
    Stop();
    return false;
}

// Ready means the shared state names this child's pid and holds a control window. Each 10 ms pass
// waits on the process handle, so an exit ends the wait at once, with the exit code and any error
// text the shell left.
bool FakeShell::WaitReady(DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    shared::State* state = mapping_.get();
    for (;;) {
        if (state->shellPid == processId_ && state->controlWindow != 0) return true;
        if (WaitForSingleObject(process_, kPollMs) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process_, &code);
            shared::LockScope lock(mapping_);
            lastError_ = L"fake_shell.exe ended with code " + std::to_wstring(code);
            if (lock.held() && state->lastError[0]) lastError_ += L": " + std::wstring(state->lastError);
            return false;
        }
        // The deadline is taken from GetTickCount64 once; a timeout leaves the process running for
        // the caller's Stop.
        if (GetTickCount64() > deadline) {
            lastError_ = L"fake_shell.exe did not get ready in time";
            return false;
        }
    }
}

// Asks a live shell to quit, allows 5 s, then terminates it and waits again. The scenario file is
// deleted even when no process was running.
void FakeShell::Stop() {
    if (process_) {
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            Send(L"quit", kQuitWaitMs);
            if (WaitForSingleObject(process_, kQuitWaitMs) != WAIT_OBJECT_0) {
                TerminateProcess(process_, 1);
                WaitForSingleObject(process_, kQuitWaitMs);
            }
        }
        CloseHandle(process_);
        process_ = nullptr;
        // Must run before processId_ is zeroed, because ClearSharedState only clears state that
        // still names this shell's pid.
        ClearSharedState();
        processId_ = 0;
    }
    if (!scenarioFile_.empty()) {
        DeleteFileW(scenarioFile_.c_str());
        scenarioFile_.clear();
    }
}

// Leaves the state alone if another shell has since published its pid. Otherwise it empties the
// taskbar table and tree, and increments treeGeneration so the tree counts as changed.
void FakeShell::ClearSharedState() {
    shared::State* state = mapping_.get();
    if (!state) return;
    shared::LockScope lock(mapping_);
    if (!lock.held() || state->shellPid != processId_) return;
    state->shellPid = 0;
    state->controlWindow = 0;
    state->taskbarCount = 0;
    for (shared::TaskbarEntry& entry : state->taskbars) entry = shared::TaskbarEntry{};
    state->treeBytes = 0;
    InterlockedIncrement(&state->treeGeneration);
}

bool FakeShell::running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

HWND FakeShell::Taskbar(const std::wstring& name) const {
    shared::State* state = mapping_.get();
    if (!state) return nullptr;
    shared::LockScope lock(mapping_);
    if (!lock.held()) return nullptr;
    // Bounded by both the published count and kMaxTaskbars, so a count above the array size cannot
    // index past it.
    for (uint32_t i = 0; i < state->taskbarCount && i < shared::kMaxTaskbars; ++i) {
        if (name == state->taskbars[i].name) return reinterpret_cast<HWND>(state->taskbars[i].hwnd);
    }
    return nullptr;
}

bool FakeShell::Send(const std::wstring& command, DWORD timeoutMs) {
    shared::State* state = mapping_.get();
    if (!process_ || !state) {
        lastError_ = L"the fake shell is not running";
        return false;
    }
    HWND control = reinterpret_cast<HWND>(state->controlWindow);
    if (state->shellPid != processId_ || !control) {
        lastError_ = L"the fake shell has no control window";
        return false;
    }
    COPYDATASTRUCT data{};
    data.dwData = shared::kCommandTag;
    // The byte count excludes the terminating null; the receiver gets the length only from cbData.
    data.cbData = static_cast<DWORD>(command.size() * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t*>(command.data());
    DWORD_PTR result = 0;
    // Not SMTO_ABORTIFHUNG: a shell that has not read its messages for five
    // seconds (a loaded machine) would count as hung and the call fail at
    // once; the time-out bounds the wait instead.
    SetLastError(ERROR_SUCCESS);
    if (!SendMessageTimeoutW(control, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, timeoutMs,
                             &result)) {
        lastError_ = L"the fake shell did not answer within " + std::to_wstring(timeoutMs) + L" ms (error " +
                     std::to_wstring(GetLastError()) + L"): " + command;
        return false;
    }
    // The shell answers 1 when it accepted the command. Any other answer is a rejection, reported
    // with the shell's own error text when it left one.
    if (result != 1) {
        shared::LockScope lock(mapping_);
        lastError_ = L"rejected: " + command;
        if (lock.held() && state->lastError[0]) lastError_ += L": " + std::wstring(state->lastError);
        return false;
    }
    return true;
}

bool FakeShell::MoveTaskbar(const std::wstring& name, const RECT& rect) {
    return Send(L"move " + name + L" " + RectText(rect));
}

bool FakeShell::ShowTaskbar(const std::wstring& name, bool visible) {
    return Send((visible ? L"show " : L"hide ") + name);
}

bool FakeShell::AddTaskbar(const std::wstring& scenarioFragment) { return Send(scenarioFragment); }

bool FakeShell::RemoveTaskbar(const std::wstring& name) { return Send(L"remove " + name); }

bool FakeShell::Restart() { return Send(L"restart"); }

bool FakeShell::TaskbarsDown() { return Send(L"down"); }

bool FakeShell::TaskbarsUp() { return Send(L"up"); }

bool FakeShell::SetName(const std::wstring& ref, const std::wstring& name) {
    return Send(L"set " + ref + L" name=" + Quote(name));
}

bool FakeShell::SetNullName(const std::wstring& ref) { return Send(L"set " + ref + L" name=null"); }

bool FakeShell::SetRect(const std::wstring& ref, const RECT& rect) {
    return Send(L"set " + ref + L" rect=" + RectText(rect));
}

bool FakeShell::SetAttributes(const std::wstring& ref, const std::wstring& attributes) {
    return Send(L"set " + ref + L" " + attributes);
}

bool FakeShell::AddElement(const std::wstring& parent, const std::wstring& attributes) {
    return Send(L"add " + parent + L" " + attributes);
}

bool FakeShell::RemoveElement(const std::wstring& ref) { return Send(L"remove " + ref); }

// For example, a delay of 500 on search and text sends "slow <taskbar> 500 search,text".
bool FakeShell::SetSlow(const std::wstring& taskbar, DWORD delayMs, uint32_t operations) {
    return Send(L"slow " + taskbar + L" " + std::to_wstring(delayMs) + L" " + OperationsText(operations));
}

bool FakeShell::SetFailing(const std::wstring& taskbar, HRESULT hr, uint32_t operations) {
    wchar_t code[16];
    // The HRESULT as eight hex digits: E_FAIL becomes "0x80004005".
    swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return Send(L"fail " + taskbar + L" " + code + L" " + OperationsText(operations));
}

bool FakeShell::SetTheme(const std::wstring& taskbar, bool light) {
    return Send(L"theme " + taskbar + (light ? L" light" : L" dark"));
}

// Corners, not a size: left,top,right,bottom, so {0,0,1920,48} gives "0,0,1920,48".
std::wstring RectText(const RECT& r) {
    wchar_t buffer[96];
    swprintf(buffer, 96, L"%ld,%ld,%ld,%ld", r.left, r.top, r.right, r.bottom);
    return buffer;
}

// A bar taller than it is wide counts as vertical. The clock element is 48 pixels long along the
// bar, starting at trayStart, and spans the bar's full thickness: a rect of {0,0,1920,48} with
// trayStart 1800 puts the clock at {1800,0,1848,48}.
std::wstring SecondaryTaskbarScenario(const std::wstring& name, const RECT& rect, LONG trayStart) {
    const bool vertical = rect.bottom - rect.top > rect.right - rect.left;
    const RECT tray = vertical ? RECT{rect.left, trayStart, rect.right, trayStart + 48}
                               : RECT{trayStart, rect.top, trayStart + 48, rect.bottom};
    return L"taskbar " + name + L" secondary rect=" + RectText(rect) + L"\n" +
           L"  element class=SystemTray.OmniButton id=SystemTrayIcon type=button name=\"Clock\" rect=" + RectText(tray) +
           L" ref=" + name + L"-tray\n";
}

namespace {
// The +1 skips the newline. If the line is missing, npos + 1 wraps to 0.
size_t SecondaryTaskbarLine(const std::wstring& scenario) { return scenario.find(L"\ntaskbar secondary") + 1; }
}  // namespace

// From its first taskbar line on, without the file's opening comments: a
// taskbar fragment as AddTaskbar takes it.
std::wstring StandardPrimary() {
    const std::wstring standard = StandardScenario();
    // The fragment runs from the primary taskbar's line up to the secondary one's, so it holds the
    // primary taskbar and its elements.
    const size_t start = standard.find(L"\ntaskbar primary") + 1;
    return standard.substr(start, SecondaryTaskbarLine(standard) - start);
}

std::wstring StandardSecondary() {
    const std::wstring standard = StandardScenario();
    return standard.substr(SecondaryTaskbarLine(standard));
}

std::wstring PrimaryWithoutIndicator() {
    std::wstring scenario = StandardPrimary();
    // Each pass erases the whole line ending in that ref, from just after the preceding newline
    // through its own newline.
    for (const wchar_t* ref : {L"ref=indicator-text\n", L"ref=indicator\n"}) {
        const size_t end = scenario.find(ref) + wcslen(ref);
        const size_t start = scenario.rfind(L'\n', scenario.find(ref)) + 1;
        scenario.erase(start, end - start);
    }
    return scenario;
}

}  // namespace fakeshell
