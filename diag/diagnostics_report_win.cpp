/*
 * Builds the whole report in memory, then writes it in one pass. WriteDiagnosticsReport gives
 * AssembleReport three writers, in order: the head, the taskbars and the program section. For the
 * taskbars it first creates a UI Automation object with short call time-outs where the system
 * allows them, plus a raw-view walker. The automation pointers are locals of
 * WriteDiagnosticsReport, so they outlive every taskbar section. Only after assembly does it
 * create the folder and stream the text as UTF-8 into a file that replaces any earlier one.
 */
#include "diag/diagnostics_report.h"

#include <windows.h>
#include <ole2.h>
#include <uiautomationclient.h>
#include <wrl/client.h>

#include <memory>
#include <new>
#include <string_view>

#include "base/unique_handle.h"
#include "diag/report_assembly.h"
#include "diag/report_lines.h"
#include "diag/report_sections_win.h"
#include "layout/keyboard_layout.h"

using Microsoft::WRL::ComPtr;

namespace {
constexpr int kLocaleFieldUnits = 128;
// At three bytes a unit, a full piece of 16384 units needs at most 49152 bytes, so the conversion
// below never runs out of room.
constexpr size_t kPieceUnits = 16384;
constexpr size_t kPieceBytes = kPieceUnits * 3;  // UTF-8 of a piece of UTF-16 takes at most 3 bytes a unit
// A taskbar whose provider hangs costs the report one of these, not the
// system's 20 s per call.
constexpr DWORD kConnectionTimeoutMs = 1000;
constexpr DWORD kTransactionTimeoutMs = 2000;

std::wstring LocaleField(const std::wstring& localeName, LCTYPE field) {
    wchar_t value[kLocaleFieldUnits] = {};
    // Zero means failure, which includes a value longer than kLocaleFieldUnits units, so such a
    // field prints as kMissingValue rather than cut short.
    if (GetLocaleInfoEx(localeName.c_str(), field, value, kLocaleFieldUnits) <= 0) return kMissingValue;
    return value;
}

void WriteTaskbarSections(DiagnosticsReport& report, IUIAutomation* automation, IUIAutomationTreeWalker* walker) {
    // The primary taskbar comes first, then each top-level window of the secondary class. Every
    // search starts after the previous handle, and a null answer ends the loop.
    if (const HWND primary = FindWindowW(L"Shell_TrayWnd", nullptr)) {
        WriteTaskbarSection(report, automation, walker, primary);
    }
    HWND secondary = nullptr;
    while ((secondary = FindWindowExW(nullptr, secondary, L"Shell_SecondaryTrayWnd", nullptr)) != nullptr) {
        WriteTaskbarSection(report, automation, walker, secondary);
    }
}

// UTF-8 in pieces through one small buffer, so that no allocation grows with
// the report; a piece never ends inside a surrogate pair.
bool WriteUtf8File(const std::wstring& path, std::wstring_view text) {
    const HANDLE opened =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return false;
    const UniqueKernelHandle file(opened);
    const std::unique_ptr<char[]> utf8(new (std::nothrow) char[kPieceBytes]);
    if (!utf8) return false;
    bool written = true;
    // A failed conversion or write ends the loop and the result is false; what was already written
    // stays in the file.
    while (written && !text.empty()) {
        size_t units = text.size() < kPieceUnits ? text.size() : kPieceUnits;
        // Cutting right after a high surrogate would split a pair, so that unit moves to the next
        // piece. Example: 20000 units with a high surrogate at index 16383 go out as 16383 and
        // then 3617 units.
        if (units < text.size() && text[units - 1] >= 0xD800 && text[units - 1] <= 0xDBFF) --units;
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(units), utf8.get(),
                                              static_cast<int>(kPieceBytes), nullptr, nullptr);
        DWORD done = 0;
        written = bytes > 0 && WriteFile(file.get(), utf8.get(), static_cast<DWORD>(bytes), &done, nullptr) != FALSE;
        text.remove_prefix(units);
    }
    return written;
}

// The newer class answers IUIAutomation2, whose time-outs bound every call
// into a provider that stopped answering; the older one serves systems
// without it, at the system's default time-outs.
bool CreateAutomation(ComPtr<IUIAutomation>& automation) {
    // Success needs a non-null object; setting the time-outs may fail without failing creation.
    if (SUCCEEDED(CoCreateInstance(__uuidof(CUIAutomation8), nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&automation))) &&
        automation) {
        ComPtr<IUIAutomation2> automation2;
        if (SUCCEEDED(automation.As(&automation2)) && automation2) {
            automation2->put_ConnectionTimeout(kConnectionTimeoutMs);
            automation2->put_TransactionTimeout(kTransactionTimeoutMs);
        }
        return true;
    }
    // Starts the fallback from an empty pointer, whatever the first attempt left behind.
    automation.Reset();
    return SUCCEEDED(CoCreateInstance(__uuidof(CUIAutomation), nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&automation))) &&
           automation;
}
}  // namespace

HKL ReportActiveLayout(HKL (*foregroundLayout)(HKL fallback)) { return foregroundLayout(GetKeyboardLayout(0)); }

void WriteLayoutsSection(DiagnosticsReport& report, HKL activeLayout) {
    report.AppendLine(L"== Раскладки ==");
    for (const HKL layout : GetInstalledLayouts()) {
        LayoutLocaleFields fields;
        wchar_t localeName[LOCALE_NAME_MAX_LENGTH] = {};
        // The low word of the layout handle is its language id. The buffer starts zeroed, so a
        // failed conversion still leaves a terminated string.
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
    ComPtr<IUIAutomation> automation;
    ComPtr<IUIAutomationTreeWalker> walker;
    const auto head = [](DiagnosticsReport& r) {
        r.AppendLine(kReportTitle);
        WriteSystemSection(r);
        WriteActiveWindowSection(r);
        WriteLayoutsSection(r, ReportActiveLayout());
    };
    const auto taskbars = [&](DiagnosticsReport& r) {
        // If creation or the walker fails, one line and a blank line stand for all the taskbars.
        if (CreateAutomation(automation) && SUCCEEDED(automation->get_RawViewWalker(&walker)) && walker) {
            WriteTaskbarSections(r, automation.Get(), walker.Get());
        } else {
            r.AppendLine(kAutomationUnavailableLine);
            r.AppendLine(L"");
        }
    };
    AssembleReport(report, {head, taskbars, WriteProgramSection});

    const std::wstring path = DiagnosticsReportPath();
    const size_t slash = path.rfind(L'\\');
    // Takes the part before the last backslash as the folder; if the folder already exists,
    // CreateDirectoryW fails without harm, and the file creation below decides the result.
    CreateDirectoryW((slash == std::wstring::npos ? path : path.substr(0, slash)).c_str(), nullptr);
    return WriteUtf8File(path, report.text.view());
}
