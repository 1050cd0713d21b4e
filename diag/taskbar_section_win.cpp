#include <wrl/client.h>

#include "diag/report_lines.h"
#include "diag/report_readers_win.h"
#include "diag/report_sections_win.h"
#include "reader/uia_text_interfaces_win.h"

using Microsoft::WRL::ComPtr;

namespace {
constexpr int kTaskbarClassUnits = 64;
constexpr int32_t kElementBudget = 5000;
constexpr int kDeepestParentDepth = 39;  // its children, at depth 40, are the last printed
constexpr int kTextUnits = 64;
constexpr TEXTATTRIBUTEID kFontWeightAttribute = 40007;

TaskbarValues ReadTaskbarValues(HWND taskbar) {
    TaskbarValues v;
    wchar_t className[kTaskbarClassUnits] = {};
    GetClassNameW(taskbar, className, kTaskbarClassUnits);
    v.className = className;
    v.handle = reinterpret_cast<uintptr_t>(taskbar);
    RECT rect = {};
    GetWindowRect(taskbar, &rect);
    v.windowRect = {rect.left, rect.top, rect.right, rect.bottom};
    v.dpi = GetDpiForWindow(taskbar);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(taskbar, MONITOR_DEFAULTTONEAREST), &info);
    v.monitorRect = {info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom};
    v.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    v.visible = IsWindowVisible(taskbar) != FALSE;
    return v;
}

ElementValues ReadElementValues(IUIAutomationElement* element) {
    ElementValues v;
    CONTROLTYPEID controlType = 0;
    element->get_CurrentControlType(&controlType);
    v.controlType = controlType;
    BSTR text = nullptr;
    element->get_CurrentClassName(&text);
    v.className = TakeBstr(text);
    text = nullptr;
    element->get_CurrentName(&text);
    v.name = TakeBstr(text);
    text = nullptr;
    element->get_CurrentAutomationId(&text);
    v.automationId = TakeBstr(text);
    text = nullptr;
    element->get_CurrentFrameworkId(&text);
    v.frameworkId = TakeBstr(text);
    RECT rect = {};
    element->get_CurrentBoundingRectangle(&rect);
    v.rect = {rect.left, rect.top, rect.right, rect.bottom};
    BOOL offscreen = FALSE;
    element->get_CurrentIsOffscreen(&offscreen);
    v.offscreen = offscreen != FALSE;
    return v;
}

// Empty unless the element offers the text pattern with a document range.
std::wstring ReadTextSegment(IUIAutomationElement* element) {
    ComPtr<IUnknown> object;
    if (FAILED(element->GetCurrentPattern(UIA_TextPatternId, &object)) || !object) return {};
    ComPtr<IUIAutomationTextPattern> pattern;
    if (FAILED(object.As(&pattern))) return {};
    ComPtr<IUIAutomationTextRange> range;
    if (FAILED(pattern->get_DocumentRange(&range)) || !range) return {};

    // Mixed and unsupported attributes come as VT_UNKNOWN and add nothing.
    TextAttributes attributes;
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(range->GetAttributeValue(kFontNameAttribute, &value)) && value.vt == VT_BSTR) {
        attributes.fontName = value.bstrVal ? std::wstring(value.bstrVal, SysStringLen(value.bstrVal)) : L"";
    }
    VariantClear(&value);
    if (SUCCEEDED(range->GetAttributeValue(kFontSizeAttribute, &value)) && value.vt == VT_R8) {
        attributes.fontSize = value.dblVal;
    }
    VariantClear(&value);
    if (SUCCEEDED(range->GetAttributeValue(kFontWeightAttribute, &value)) && value.vt == VT_I4) {
        attributes.fontWeight = value.lVal;
    }
    VariantClear(&value);
    if (SUCCEEDED(range->GetAttributeValue(kForegroundColorAttribute, &value)) && value.vt == VT_I4) {
        attributes.color = static_cast<uint32_t>(value.lVal);
    }
    VariantClear(&value);
    BSTR text = nullptr;
    if (SUCCEEDED(range->GetText(kTextUnits, &text))) attributes.text = TakeBstr(text);
    return TextSegment(attributes);
}
}  // namespace

void DumpElement(DiagnosticsReport& report, IUIAutomationTreeWalker* walker, IUIAutomationElement* element, int depth) {
    if (++report.elementCount > kElementBudget) return;
    const ElementValues values = ReadElementValues(element);
    report.AppendLine(ElementLine(depth, values, ReadTextSegment(element)));
    if (depth > kDeepestParentDepth) return;

    ComPtr<IUIAutomationElement> child;
    walker->GetFirstChildElement(element, &child);
    while (child) {
        DumpElement(report, walker, child.Get(), depth + 1);
        if (report.elementCount > kElementBudget) return;
        ComPtr<IUIAutomationElement> next;
        walker->GetNextSiblingElement(child.Get(), &next);
        child = std::move(next);
    }
}

void WriteTaskbarSection(DiagnosticsReport& report, IUIAutomation* automation, IUIAutomationTreeWalker* walker,
                         HWND taskbar) {
    report.AppendLine(TaskbarHeaderLine(ReadTaskbarValues(taskbar)));
    report.AppendLine(L"-- Win32-окна --");
    EnumChildWindows(taskbar, AppendChildWindowLine, reinterpret_cast<LPARAM>(&report));
    report.AppendLine(L"-- UI Automation --");
    ComPtr<IUIAutomationElement> element;
    if (SUCCEEDED(automation->ElementFromHandle(taskbar, &element)) && element) {
        report.elementCount = 0;
        DumpElement(report, walker, element.Get(), 0);
    } else {
        report.AppendLine(L"  (не удалось получить элемент)");
    }
    report.AppendLine(L"");
}
