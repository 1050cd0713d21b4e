#pragma once
#include <string>

// Where --dump writes the diagnostics report, and uninstall removes it:
// "%APPDATA%\Vornik.Kestrola\diagnostics.txt" (the prefix is empty when the
// variable is absent or longer than 259 characters).
std::wstring DiagnosticsReportPath();
