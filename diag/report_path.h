#pragma once
#include <string>

// The diagnostics report's full path: %APPDATA%\Vornik.Kestrola\diagnostics.txt
// (an empty prefix when APPDATA is missing or too long).
std::wstring DiagnosticsReportPath();
