#pragma once
#include <windows.h>
#include <ole2.h>

#include <cstdint>
#include <string>

#include "tools/shell_model/shared_state.h"

// Test desktop for the Windows-side tests: the fake shell (fake_shell.exe,
// taskbar windows described by a scenario, changed by commands) and the UI
// Automation double (uia_double.dll, registered for CLSID_CUIAutomation and
// CLSID_CUIAutomation8, serving the fake shell's element trees to any process
// in the Wine prefix). Both tools are built beside the test executable.
//
// The scenario language and the commands are described in
// tools/fake_shell/README.md. Every call here returns a result; nothing
// throws. Waits poll with deadlines.
//
// Typical use:
//   fakeshell::DoubleRegistration registration;   // HKLM, removed at scope end
//   fakeshell::DoubleControl control;             // counters, failure switch
//   fakeshell::FakeShell shell;                   // stopped at scope end
//   ASSERT_TRUE(shell.Start(fakeshell::StandardScenario())) << shell.LastError();
//   HWND primary = shell.Taskbar(L"primary");
//   ASSERT_TRUE(shell.SetName(L"indicator-text", L"DEU"));

namespace fakeshell {

// Starting the shell and answering a command should happen: a generous wait,
// over as soon as it has (a start took over 15 s under load).
constexpr DWORD kDefaultTimeoutMs = 60000;

// Full path of a file in the folder of the running executable.
std::wstring PathBesideExe(const wchar_t* fileName);

// Registers uia_double.dll (full path, ThreadingModel "Both") under
// HKLM\Software\Classes\CLSID\{...}\InprocServer32 for both CLSIDs; Wine 8
// ignores the HKCU copy. Processes that already loaded the double keep it.
bool RegisterDouble(const std::wstring& dllPath);
bool RegisterDouble();  // the DLL beside the running executable
bool UnregisterDouble();

// Registers the double for its lifetime.
class DoubleRegistration {
public:
    DoubleRegistration();
    explicit DoubleRegistration(const std::wstring& dllPath);
    ~DoubleRegistration();
    DoubleRegistration(const DoubleRegistration&) = delete;
    DoubleRegistration& operator=(const DoubleRegistration&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

// The double's counters and switches, shared by every process that loads it.
// Keeps the shared state open while it lives, so counts survive the program
// under test (its leaked objects stay counted after it ends).
class DoubleControl {
public:
    DoubleControl();
    ~DoubleControl();
    DoubleControl(const DoubleControl&) = delete;
    DoubleControl& operator=(const DoubleControl&) = delete;
    bool ok() const;

    // Calls made on elements of one window since the last reset (window 0:
    // calls made on no window, such as Call::CreateAutomation).
    LONG Count(Call call, HWND taskbar) const;
    // The same call over every window.
    LONG TotalCount(Call call) const;
    void ResetCounts();

    // From now on the double's class factory, in every process, fails with hr
    // (DllGetClassObject and CreateInstance), e.g. REGDB_E_CLASSNOTREG. S_OK
    // lets creation succeed again. The destructor restores S_OK.
    bool FailCreation(HRESULT hr);

    // From now on, in every process, after `skip` more calls of that kind go
    // through, the next `count` calls (every one when count < 0) fail with
    // hr; they are counted all the same. hr S_OK lets them all succeed again;
    // the destructor does that for every kind.
    bool FailCalls(Call call, HRESULT hr, LONG skip = 0, LONG count = -1);

    // From now on, in every process, every current read of property `id` on
    // an element of `taskbar` takes `ms`, bounded by the reading session's
    // transaction time-out (after which it fails with UIA_E_TIMEOUT); the
    // other properties answer at once. id 0, and the destructor, end it.
    bool SlowProperty(HWND taskbar, LONG id, DWORD ms);

    // COM objects of the double alive in a process (automation objects,
    // elements, arrays, conditions, cache requests, walkers, patterns,
    // ranges). The process need not be alive any more.
    LONG LiveObjects(DWORD processId = GetCurrentProcessId()) const;

private:
    shared::Mapping mapping_;
    bool ok_ = false;
};

// The values GetAttributeValue gives for a range with mixed attributes and for
// an attribute the element does not support: a VT_UNKNOWN holding one of the
// double's two private objects, which these recognise.
bool IsMixedAttributeValue(const VARIANT& value);
bool IsNotSupportedAttributeValue(const VARIANT& value);

// A scenario string literal: quoted, with \" \\ and \uXXXX escapes for
// quotation marks, backslashes and every character outside printable ASCII.
std::wstring Quote(const std::wstring& text);

// The standard desktop, Windows 11 24H2 as published evidence shows it
// (tools/fake_shell/scenarios/windows11-24h2.scenario), both taskbars dark.
// Taskbar "primary" (Shell_TrayWnd, 0,1032,1920,1080): under its input site
// pane the TaskbarFrame with application buttons, then the tray buttons as
// direct children, "Show Hidden Icons" first, an input-mode button with a
// private-use glyph (ref "ime-mode"), the language button (ref "indicator",
// class SystemTray.NormalButton, automation id SystemTrayIcon, 1728,1032,
// 1776,1080) holding one text block (ref "indicator-text", automation id
// InnerTextBlock, name "ENG", 1737,1046,1767,1066, "Segoe UI" 9 pt, weight
// 400, colour 0xFFFFFF), network, volume (ref "volume"), clock (ref "clock"),
// notifications and Show Desktop buttons; the Win32 panes TrayNotifyWnd and
// ReBarWindow32 > MSTaskSwWClass. Taskbar "secondary" (Shell_SecondaryTrayWnd,
// 0,0,1920,48): application buttons from x = 1211, the last (ref
// "stretched-button") claiming to reach the right edge while the row ends at
// x = 1355, and its only tray element, the clock (class SystemTray.OmniButton,
// ref "secondary-tray", 1800,0,1896,48). taskbar_shapes.h names the figures
// the tests compare with.
std::wstring StandardScenario();
// Its primary taskbar alone, and its secondary taskbar alone: fragments as
// AddTaskbar takes them.
std::wstring StandardPrimary();
std::wstring StandardSecondary();

// A rectangle as the scenario writes it: "L,T,R,B".
std::wstring RectText(const RECT& rect);
// A secondary taskbar whose only element is its clock, starting at
// `trayStart` on its long axis (x, or y when taller than wide), ref NAME-tray.
std::wstring SecondaryTaskbarScenario(const std::wstring& name, const RECT& rect, LONG trayStart);
// The standard desktop's primary taskbar without its language button.
std::wstring PrimaryWithoutIndicator();

// One running fake_shell.exe; one runs at a time in a Wine prefix (the shared
// state names one shell). The destructor stops it, pass or fail; the shell
// also ends by itself when the test process ends.
class FakeShell {
public:
    FakeShell();
    ~FakeShell();
    FakeShell(const FakeShell&) = delete;
    FakeShell& operator=(const FakeShell&) = delete;

    // Starts the fake shell on a scenario given as text (written to a file
    // under %TEMP%) or as a file, and waits until every taskbar window exists
    // and the trees are published. Stops a shell this object started before.
    // On failure (bad scenario: line and reason) LastError() tells why.
    bool Start(const std::wstring& scenarioText, DWORD timeoutMs = kDefaultTimeoutMs);
    bool StartFile(const std::wstring& scenarioPath, DWORD timeoutMs = kDefaultTimeoutMs);

    // Asks the shell to quit, terminates it by its handle when it does not end
    // in time, and clears its taskbars and trees from the shared state. Safe
    // to call more than once.
    void Stop();

    bool running() const;
    DWORD processId() const { return processId_; }
    HANDLE process() const { return process_; }
    const std::wstring& LastError() const { return lastError_; }

    // The window of a taskbar by its scenario name; null when absent.
    HWND Taskbar(const std::wstring& name) const;

    // Sends one command (the text of the commands in the README) and waits
    // until the shell has applied it and republished its trees. False when
    // the shell rejected it (LastError() tells why) or did not answer.
    bool Send(const std::wstring& command, DWORD timeoutMs = kDefaultTimeoutMs);

    // Shorthands for the commands.
    bool MoveTaskbar(const std::wstring& name, const RECT& rect);  // elements move along
    bool ShowTaskbar(const std::wstring& name, bool visible);
    bool AddTaskbar(const std::wstring& scenarioFragment);  // "taskbar ..." with its element lines
    bool RemoveTaskbar(const std::wstring& name);
    // Destroys every taskbar window and creates it anew, as a shell restart
    // does: new windows, new elements, same names and trees.
    bool Restart();
    // The two halves of a restart, for tests that look at the time between:
    // every taskbar window destroyed (Taskbar() gives null for each), then
    // every one created anew. Commands given in between apply to the model.
    bool TaskbarsDown();
    bool TaskbarsUp();
    bool SetName(const std::wstring& ref, const std::wstring& name);
    bool SetNullName(const std::wstring& ref);  // getters give a null BSTR
    bool SetRect(const std::wstring& ref, const RECT& rect);
    // Any element attributes, in scenario syntax: L"offscreen=1 color=mixed".
    bool SetAttributes(const std::wstring& ref, const std::wstring& attributes);
    // Adds an element as the last child of an element or of a taskbar's root.
    bool AddElement(const std::wstring& parent, const std::wstring& attributes);
    bool RemoveElement(const std::wstring& ref);
    // Calls of the given groups on that taskbar's elements take delayMs; a call
    // whose time-out is shorter fails with UIA_E_TIMEOUT after the time-out.
    // 0 makes them fast again.
    bool SetSlow(const std::wstring& taskbar, DWORD delayMs, uint32_t operations = kOpAll);
    // Calls of the given groups on that taskbar fail with hr; S_OK clears.
    bool SetFailing(const std::wstring& taskbar, HRESULT hr, uint32_t operations = kOpAll);
    bool SetTheme(const std::wstring& taskbar, bool light);

private:
    bool WaitReady(DWORD timeoutMs);
    void ClearSharedState();

    shared::Mapping mapping_;
    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
    std::wstring scenarioFile_;  // written by Start, deleted by Stop
    std::wstring lastError_;
};

}  // namespace fakeshell
