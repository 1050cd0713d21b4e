/*
 * Writes the active window section: the foreground window's class, rectangle, program, monitor,
 * keyboard layout and maximized state. Also supplies the EnumChildWindows callback that adds one
 * line per child window of a taskbar. Both fill a values struct and leave the formatting to
 * report_lines. The active window section always ends with a blank line.
 */
#include "base/unique_handle.h"
#include "diag/report_lines.h"
#include "diag/report_sections_win.h"

namespace {
constexpr int kClassNameUnits = 128;

// GetClassNameW truncates class names longer than kClassNameUnits.
std::wstring ClassOf(HWND window) {
    wchar_t name[kClassNameUnits] = {};
    GetClassNameW(window, name, kClassNameUnits);
    return name;
}

ReportRect WindowRectOf(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// Asks only for limited query rights. When the process cannot be opened, the result is "?". When
// its image path cannot be read, including a path longer than MAX_PATH, "?" goes to
// ProgramNameFromPath instead of a path.
std::wstring ProgramOf(DWORD processId) {
    UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return L"?";
    std::wstring program = L"?";
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameW(process.get(), 0, path, &size)) program = path;
    return ProgramNameFromPath(program);
}

ReportRect MonitorRectOf(HWND window) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    return {info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom};
}
}  // namespace

void WriteActiveWindowSection(DiagnosticsReport& report) {
    report.AppendLine(L"== Активное окно ==");
    const HWND window = GetForegroundWindow();
    // With no foreground window there is a single notice line, then the section's blank line.
    if (!window) {
        report.AppendLine(L"  нет");
        report.AppendLine(L"");
        return;
    }
    ActiveWindowValues v;
    v.className = ClassOf(window);
    v.windowRect = WindowRectOf(window);
    DWORD processId = 0;
    // The thread id is kept for GetKeyboardLayout, which reports that thread's active layout.
    const DWORD threadId = GetWindowThreadProcessId(window, &processId);
    v.program = ProgramOf(processId);
    v.monitorRect = MonitorRectOf(window);
    v.layout = reinterpret_cast<uintptr_t>(GetKeyboardLayout(threadId));
    v.maximized = IsZoomed(window) != FALSE;
    report.AppendLine(ActiveWindowLine(v));
    report.AppendLine(L"");
}

// lParam carries the DiagnosticsReport pointer that WriteTaskbarSection passed to
// EnumChildWindows.
BOOL CALLBACK AppendChildWindowLine(HWND window, LPARAM reportPointer) {
    ChildWindowValues v;
    v.handle = reinterpret_cast<uintptr_t>(window);
    v.className = ClassOf(window);
    v.rect = WindowRectOf(window);
    v.parent = reinterpret_cast<uintptr_t>(GetParent(window));
    v.visible = IsWindowVisible(window) != FALSE;
    // A section out of room takes no more lines: the enumeration stops.
    return reinterpret_cast<DiagnosticsReport*>(reportPointer)->AppendLine(ChildWindowLine(v)) ? TRUE : FALSE;
}
