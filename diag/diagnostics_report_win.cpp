#include "diag/diagnostics_report.h"

#include <windows.h>
#include <ole2.h>
#include <uiautomationclient.h>
#include <wrl/client.h>

#include <vector>

#include "base/unique_handle.h"
#include "diag/report_lines.h"
#include "diag/report_sections_win.h"
#include "layout/keyboard_layout.h"

using Microsoft::WRL::ComPtr;

namespace {
constexpr DWORD kAppDataUnits = MAX_PATH;
constexpr wchar_t kReportSuffix[] = L"\\Vornik.Kestrola\\diagnostics.txt";
constexpr int kLocaleFieldUnits = 128;

std::wstring LocaleField(const std::wstring& localeName, LCTYPE field) {
    wchar_t value[kLocaleFieldUnits] = {};
    if (GetLocaleInfoEx(localeName.c_str(), field, value, kLocaleFieldUnits) <= 0) return kMissingValue;
    return value;
}

void WriteTaskbarSections(DiagnosticsReport& report, IUIAutomation* automation, IUIAutomationTreeWalker* walker) {
    if (const HWND primary = FindWindowW(L"Shell_TrayWnd", nullptr)) {
        WriteTaskbarSection(report, automation, walker, primary);
    }
    HWND secondary = nullptr;
    while ((secondary = FindWindowExW(nullptr, secondary, L"Shell_SecondaryTrayWnd", nullptr)) != nullptr) {
        WriteTaskbarSection(report, automation, walker, secondary);
    }
}

bool WriteUtf8File(const std::wstring& path, const std::wstring& text) {
    const int length = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::vector<char> utf8(static_cast<size_t>(bytes > 0 ? bytes : 0));
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), bytes, nullptr, nullptr);

    const HANDLE opened =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return false;
    const UniqueKernelHandle file(opened);
    DWORD written = 0;
    return WriteFile(file.get(), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) != FALSE;
}
}  // namespace

std::wstring DiagnosticsReportPath() {
    wchar_t appData[kAppDataUnits] = {};
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", appData, kAppDataUnits);
    // Missing, or too long for the buffer (whose contents are then undefined):
    // no prefix.
    const std::wstring prefix = length < kAppDataUnits ? std::wstring(appData, length) : std::wstring();
    return prefix + kReportSuffix;
}

void WriteLayoutsSection(DiagnosticsReport& report, HKL activeLayout) {
    report.AppendLine(L"== Раскладки ==");
    for (const HKL layout : GetInstalledLayouts()) {
        LayoutLocaleFields fields;
        wchar_t localeName[LOCALE_NAME_MAX_LENGTH] = {};
        LCIDToLocaleName(LOWORD(reinterpret_cast<uintptr_t>(layout)), localeName, LOCALE_NAME_MAX_LENGTH, 0);
        fields.localeName = localeName;
        fields.display = LocaleField(fields.localeName, LOCALE_SLANGUAGE);
        fields.abbrev = LocaleField(fields.localeName, LOCALE_SABBREVLANGNAME);
        fields.iso2 = LocaleField(fields.localeName, LOCALE_SISO639LANGNAME2);
        fields.native = LocaleField(fields.localeName, LOCALE_SNATIVELANGNAME);
        report.AppendLine(LayoutLine(layout == activeLayout, reinterpret_cast<uintptr_t>(layout), fields));
    }
    report.AppendLine(L"");
}

bool WriteDiagnosticsReport() {
    DiagnosticsReport report;
    report.AppendLine(kReportTitle);
    WriteSystemSection(report);
    WriteActiveWindowSection(report);
    WriteLayoutsSection(report, GetForegroundLayout(GetKeyboardLayout(0)));

    ComPtr<IUIAutomation> automation;
    ComPtr<IUIAutomationTreeWalker> walker;
    if (SUCCEEDED(CoCreateInstance(CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER, IID_IUIAutomation,
                                   reinterpret_cast<void**>(automation.GetAddressOf()))) &&
        SUCCEEDED(automation->get_RawViewWalker(&walker)) && walker) {
        WriteTaskbarSections(report, automation.Get(), walker.Get());
    } else {
        report.AppendLine(kAutomationUnavailableLine);
    }

    const std::wstring path = DiagnosticsReportPath();
    const size_t slash = path.rfind(L'\\');
    CreateDirectoryW((slash == std::wstring::npos ? path : path.substr(0, slash)).c_str(), nullptr);
    return WriteUtf8File(path, report.text);
}
