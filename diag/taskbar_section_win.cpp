/*
 * Writes one taskbar's section of the report: a header with the window's class, rectangle, DPI and
 * monitor, then its Win32 child windows, then a depth-first dump of its UI Automation tree using
 * the caller's tree walker. For each element, seven properties are read first, and then the font
 * attributes and opening text when the element offers the text pattern. A call that returns the UI
 * Automation time-out ends the section as TimedOut. A line that does not fit ends it as OutOfRoom.
 * The element budget stops the walk without a notice. CloseTaskbarSection then appends the reason.
 */
#include <wrl/client.h>

#include "diag/report_lines.h"
#include "diag/report_readers_win.h"
#include "diag/report_sections_win.h"
#include "reader/uia_text_interfaces_win.h"

using Microsoft::WRL::ComPtr;

namespace {
// GetClassNameW cuts longer class names to fit this buffer, terminator included.
constexpr int kTaskbarClassUnits = 64;
// Counted per taskbar tree: element 5001 and every later one are neither read nor printed.
constexpr int32_t kElementBudget = 5000;
constexpr int kDeepestParentDepth = 39;  // its children, at depth 40, are the last printed
// The most characters GetText is asked for; BoundedReportText bounds the copy again.
constexpr int kTextUnits = 64;
constexpr TEXTATTRIBUTEID kFontWeightAttribute = 40007;

// The buffers start zeroed, so a call that fails still leaves defined values. The nearest monitor
// is used, so a taskbar off every screen still gets one.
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

// A provider that stopped answering: once one call of a taskbar's tree has
// waited the whole transaction time-out, so would every later one.
constexpr HRESULT kUiaTimeout = static_cast<HRESULT>(0x80131505);  // UIA_E_TIMEOUT

bool TimedOut(HRESULT result) { return result == kUiaTimeout; }

// The first units of the string, enough to print it cut; frees it.
std::wstring TakeField(BSTR value) {
    // Ownership of the BSTR passes here, and the caller must not free it afterwards. At most
    // kMaxTextUnits + 1 units are kept, so the later cut can still show its ellipsis.
    if (!value) return {};
    std::wstring text = BoundedReportText(value, SysStringLen(value));
    SysFreeString(value);
    return text;
}

// Reads the seven properties; false at the first call that timed out.
bool ReadElementValues(IUIAutomationElement* element, ElementValues& v) {
    CONTROLTYPEID controlType = 0;
    if (TimedOut(element->get_CurrentControlType(&controlType))) return false;
    v.controlType = controlType;
    // Reads one BSTR property through a member-function pointer. The string is taken and freed
    // before the result is checked, so nothing leaks. Only the time-out code counts as failure;
    // other error codes keep whatever field came back.
    const auto readText = [element](HRESULT (STDMETHODCALLTYPE IUIAutomationElement::*getter)(BSTR*),
                                    std::wstring& field) {
        BSTR text = nullptr;
        const HRESULT result = (element->*getter)(&text);
        field = TakeField(text);
        return !TimedOut(result);
    };
    // Short-circuit order: the first time-out skips the later properties, which would each wait
    // out the same time-out.
    if (!readText(&IUIAutomationElement::get_CurrentClassName, v.className) ||
        !readText(&IUIAutomationElement::get_CurrentName, v.name) ||
        !readText(&IUIAutomationElement::get_CurrentAutomationId, v.automationId) ||
        !readText(&IUIAutomationElement::get_CurrentFrameworkId, v.frameworkId)) {
        return false;
    }
    RECT rect = {};
    if (TimedOut(element->get_CurrentBoundingRectangle(&rect))) return false;
    v.rect = {rect.left, rect.top, rect.right, rect.bottom};
    BOOL offscreen = FALSE;
    if (TimedOut(element->get_CurrentIsOffscreen(&offscreen))) return false;
    v.offscreen = offscreen != FALSE;
    return true;
}

// Mixed and unsupported attributes come as VT_UNKNOWN and add nothing, as
// does any other type than the attribute's own.
void KeepAttribute(TEXTATTRIBUTEID id, const VARIANT& value, TextAttributes& attributes) {
    if (id == kFontNameAttribute && value.vt == VT_BSTR) {
        attributes.fontName = BoundedReportText(value.bstrVal, value.bstrVal ? SysStringLen(value.bstrVal) : 0);
    } else if (id == kFontSizeAttribute && value.vt == VT_R8) {
        attributes.fontSize = value.dblVal;
    } else if (id == kFontWeightAttribute && value.vt == VT_I4) {
        attributes.fontWeight = value.lVal;
    } else if (id == kForegroundColorAttribute && value.vt == VT_I4) {
        attributes.color = static_cast<uint32_t>(value.lVal);
    }
}

// Empty unless the element offers the text pattern with a document range;
// false at the first call that timed out.
bool ReadTextSegment(IUIAutomationElement* element, std::wstring& segment) {
    // Cleared first, so no return, true or false, leaves an earlier element's text behind.
    segment.clear();
    ComPtr<IUnknown> object;
    HRESULT result = element->GetCurrentPattern(UIA_TextPatternId, &object);
    if (TimedOut(result)) return false;
    // Any other failure, or no pattern object, means the element has no text: the result is true
    // with an empty segment, and the dump goes on.
    if (FAILED(result) || !object) return true;
    ComPtr<IUIAutomationTextPattern> pattern;
    if (FAILED(object.As(&pattern))) return true;
    ComPtr<IUIAutomationTextRange> range;
    result = pattern->get_DocumentRange(&range);
    if (TimedOut(result)) return false;
    if (FAILED(result) || !range) return true;

    TextAttributes attributes;
    // One VARIANT is reused for the four reads. VariantClear runs after each read and before the
    // time-out check, so a BSTR font name is released even on the early return.
    VARIANT value;
    VariantInit(&value);
    for (const TEXTATTRIBUTEID id :
         {kFontNameAttribute, kFontSizeAttribute, kFontWeightAttribute, kForegroundColorAttribute}) {
        result = range->GetAttributeValue(id, &value);
        if (SUCCEEDED(result)) KeepAttribute(id, value, attributes);
        VariantClear(&value);
        if (TimedOut(result)) return false;
    }
    BSTR text = nullptr;
    // TakeField frees the text before the result is checked; the text is kept only when GetText
    // succeeded.
    result = range->GetText(kTextUnits, &text);
    std::wstring read = TakeField(text);
    if (TimedOut(result)) return false;
    if (SUCCEEDED(result)) attributes.text = std::move(read);
    segment = TextSegment(attributes);
    return true;
}
}  // namespace

// Preorder: an element's line comes before its children's lines. The count rises before any read,
// so an element past the budget costs no calls. A time-out in the element's own reads ends the
// section without a line for it. A failed AppendLine has already ended the section as OutOfRoom.
void DumpElement(DiagnosticsReport& report, IUIAutomationTreeWalker* walker, IUIAutomationElement* element, int depth) {
    if (++report.elementCount > kElementBudget) return;
    ElementValues values;
    std::wstring textSegment;
    if (!ReadElementValues(element, values) || !ReadTextSegment(element, textSegment)) {
        report.EndTaskbarSection(SectionEnd::TimedOut);
        return;
    }
    if (!report.AppendLine(ElementLine(depth, values, textSegment))) return;
    // With the root at depth 0, an element at depth 40 is printed but its children are never asked
    // for.
    if (depth > kDeepestParentDepth) return;

    // `result` keeps the code of the last child or sibling call. A time-out there ends the
    // section, while any other failure just ends this level.
    ComPtr<IUIAutomationElement> child;
    HRESULT result = walker->GetFirstChildElement(element, &child);
    while (child) {
        DumpElement(report, walker, child.Get(), depth + 1);
        // Checked after every child, so a stop deep in the tree unwinds each level without further
        // calls.
        if (report.elementCount > kElementBudget || report.TaskbarSectionEnded()) return;
        ComPtr<IUIAutomationElement> next;
        result = walker->GetNextSiblingElement(child.Get(), &next);
        child = std::move(next);
    }
    if (TimedOut(result)) report.EndTaskbarSection(SectionEnd::TimedOut);
}

void WriteTaskbarSection(DiagnosticsReport& report, IUIAutomation* automation, IUIAutomationTreeWalker* walker,
                         HWND taskbar) {
    // Must come first so every line below counts against the section's budget. Once one line
    // fails, AppendLine refuses the rest, so their results need no checks.
    report.BeginTaskbarSection();
    report.AppendLine(TaskbarHeaderLine(ReadTaskbarValues(taskbar)));
    report.AppendLine(L"-- Win32-окна --");
    // EnumChildWindows visits all descendants; the callback stops it at the first line that does
    // not fit.
    EnumChildWindows(taskbar, AppendChildWindowLine, reinterpret_cast<LPARAM>(&report));
    report.AppendLine(L"-- UI Automation --");
    // No UI Automation call is made once the section has ended, for example after running out of
    // room in the window list.
    if (!report.TaskbarSectionEnded()) {
        ComPtr<IUIAutomationElement> element;
        if (SUCCEEDED(automation->ElementFromHandle(taskbar, &element)) && element) {
            // elementCount lives on the shared report, so it is reset for each taskbar.
            report.elementCount = 0;
            DumpElement(report, walker, element.Get(), 0);
        } else {
            report.AppendLine(L"  (не удалось получить элемент)");
        }
    }
    // A section stopped early ends with the reason.
    report.CloseTaskbarSection();
}
