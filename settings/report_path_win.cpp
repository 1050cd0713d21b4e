#include "settings/report_path_win.h"

#include <windows.h>

namespace {
constexpr DWORD kAppDataUnits = MAX_PATH;
constexpr wchar_t kReportSuffix[] = L"\\Vornik.Kestrola\\diagnostics.txt";
}  // namespace

std::wstring DiagnosticsReportPath() {
    wchar_t appData[kAppDataUnits] = {};
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", appData, kAppDataUnits);
    // Missing, or too long for the buffer (whose contents are then undefined):
    // no prefix.
    const std::wstring prefix = length < kAppDataUnits ? std::wstring(appData, length) : std::wstring();
    return prefix + kReportSuffix;
}
