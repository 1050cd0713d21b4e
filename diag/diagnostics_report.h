#pragma once
#include <string>

// Builds the diagnostics report and writes it to DiagnosticsReportPath(),
// replacing any earlier one; true when the file was created and written.
// Call on a thread in the multithreaded COM apartment.
bool WriteDiagnosticsReport();

// "%APPDATA%\Vornik.Kestrola\diagnostics.txt" (the prefix is empty when the
// variable is absent or longer than 259 characters).
std::wstring DiagnosticsReportPath();
