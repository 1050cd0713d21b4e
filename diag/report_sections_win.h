#pragma once
#include <windows.h>
#include <ole2.h>
#include <uiautomationclient.h>

#include "diag/report_text.h"
#include "layout/keyboard_layout.h"

// The report's sections, each appended to the same report in the order that
// WriteDiagnosticsReport calls them.

// Windows version, theme, taskbar settings, formats and UI language.
void WriteSystemSection(DiagnosticsReport& report);

// The foreground window: program, class, place, monitor, maximized, layout.
void WriteActiveWindowSection(DiagnosticsReport& report);

// The layout the layouts section marks: the foreground window's, read by
// `foregroundLayout` with this thread's own layout as the fallback for when
// there is none to read.
HKL ReportActiveLayout(HKL (*foregroundLayout)(HKL fallback) = GetForegroundLayout);

// The installed layouts; `activeLayout` gets the "* " mark.
void WriteLayoutsSection(DiagnosticsReport& report, HKL activeLayout);

// EnumChildWindows callback: one line per window into the DiagnosticsReport
// passed as `reportPointer`; continues until the section is out of room.
BOOL CALLBACK AppendChildWindowLine(HWND window, LPARAM reportPointer);

// One taskbar window: header, Win32 descendants and UI Automation tree
// (walked with `walker`, the raw view). The section stops at the first call
// that timed out or when it is out of room, with a line that says so.
void WriteTaskbarSection(DiagnosticsReport& report, IUIAutomation* automation, IUIAutomationTreeWalker* walker,
                         HWND taskbar);

// The program itself and the overlay windows of a running instance; ends
// with a blank line.
void WriteProgramSection(DiagnosticsReport& report);

// The line of `element` at `depth` and those of its descendants, within the
// report's element budget and the depth limit; a call that timed out ends
// the taskbar's section.
void DumpElement(DiagnosticsReport& report, IUIAutomationTreeWalker* walker, IUIAutomationElement* element, int depth);
