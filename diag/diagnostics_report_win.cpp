#include "diag/diagnostics_report.h"

#include <windows.h>

namespace {
constexpr DWORD kAppDataUnits = 260;
}

std::wstring DiagnosticsReportPath() {
    wchar_t appData[kAppDataUnits] = {};
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", appData, kAppDataUnits);
    // Missing, or too long for the buffer: no prefix.
    const std::wstring prefix = length < kAppDataUnits ? std::wstring(appData, length) : std::wstring();
    return prefix + L"\\Vornik.Kestrola\\diagnostics.txt";
}
