#pragma once
#include <windows.h>

#include "support/fake_shell.h"
#include "tools/desktop/process_resources.h"

// What the subjects of bench_tool share: the reader's notice message, the
// double's call names and totals, result files and the running program.
namespace bench {

constexpr DWORD kReaderIdleMs = 500;
constexpr UINT kNotice = WM_APP + 7;

extern const wchar_t* const kCallNames[];

bool FileExists(const wchar_t* path);
void WriteNumberFile(const wchar_t* path, unsigned long value);
LONG TotalCalls(const fakeshell::DoubleControl& control);
void PrintResources(const char* prefix, const desktop::Resources& r);
// The process id of the running Vornik.Kestrola.exe, 0 when none runs.
DWORD FindProgram();

// The test desktop and the application window in front (bench_desktop_win.cpp).
int Desktop(const wchar_t* readyFile, const wchar_t* stopFile);
int Foreground(const wchar_t* readyFile, const wchar_t* stopFile);
// The baselines the program is measured against (bench_baselines_win.cpp).
int IdleLoop(int seconds);
int Floor(int seconds);
int Minimal(int seconds, const wchar_t* tidFile, bool withRenderer);
// The reader alone (bench_reader_win.cpp).
int Passes();
int Burst();
int Counts(bool reset);
// The reader's pass against the number of taskbars and buttons (bench_scale_win.cpp).
int Scale();
// The running program, seen from outside (bench_program_win.cpp).
int ProgramThread();
int ProgramStats();
int QuitProgram();
int OverlayRects();
// Click to new label on screen (bench_click_latency_win.cpp).
int ClickLatency(int clicks);

}  // namespace bench
