#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The desktop probe's commands, each a plain check with an exit code: 0 when
// it holds, 1 when it does not (the reason printed), 2 for a wrong call.
namespace probe {

int StartProgram(const std::wstring& exe);
int StayAlive(DWORD seconds);
int RunDump(const std::wstring& exe, const std::wstring& outDir);
int QuitProgram();
int WaitUntilGone(DWORD seconds);
int SaveScreenshot(const std::wstring& file);
int ServeFiles(const std::wstring& dir, const std::wstring& portFile, DWORD seconds);
int WaitForIndicator(DWORD seconds);
int StartStandIn(const std::wstring& edge);
int RunStandInWindow(const std::wstring& edge, COLORREF color);
int StopStandIn();
int CheckOverlay(DWORD seconds);
int CompareTextPixels(DWORD seconds);
int CheckClick(DWORD seconds);

inline constexpr wchar_t kOverlayClass[] = L"Vornik.Kestrola.Overlay";
inline constexpr wchar_t kStandInClass[] = L"Shell_SecondaryTrayWnd";
inline constexpr wchar_t kStandInTitle[] = L"Vornik.Kestrola probe: stand-in secondary taskbar";

// The primary taskbar's input indicator button as the program's reader
// reads it; false when it finds none.
bool PrimaryIndicatorButton(RECT& button);
// The copy's text is compared inside the button and the overlay, this far in
// from their edges (clear of any outline or rounded corner).
inline constexpr LONG kTextBoxInset = 2;

// The running program's instance window, null when none runs.
HWND InstanceWindow();
DWORD WindowProcess(HWND window);
std::wstring ClassOf(HWND window);
// Visible top-level windows of one process with the given class.
std::vector<HWND> VisibleWindows(DWORD pid, const wchar_t* className);
// The stand-in secondary taskbar `standin` started, null when none stands.
HWND FindStandIn();
// The program's visible overlay over `taskbar`, null when there is none.
HWND OverlayOver(HWND taskbar);

// Prints one line to standard output and flushes it at once (the steps are
// read as they run).
void Say(const wchar_t* format, ...);

// Polls `condition` every 50 ms until it holds or `timeoutMs` passes.
template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(50);
    }
}

}  // namespace probe
