#pragma once
#include <windows.h>

// Chooses the mode from the command line (without the program path) and runs it;
// returns the process exit code.
int RunEntryPoint(HINSTANCE instance, const wchar_t* commandLine);
