/*
 * Finds the primary taskbar's indicator button through UI Automation and fills a PrimaryIndicator
 * with its rectangle, DPI, sorted lines and text style. One cached search over the taskbar's
 * descendants returns the tray buttons. Each button of the indicator class has its cached subtree
 * flattened into records with matching elements, and the first button that yields lines wins. The
 * style is read live from the element that gave the first line, but only when styleReadDue allows
 * it; otherwise the style cached in the scanner is reused. Any false return leaves `indicator`
 * untouched.
 */
#include "reader/taskbar_scanner_win.h"

#include <oleauto.h>

#include <utility>

#include "reader/cached_properties_win.h"
#include "reader/indicator_decisions.h"
#include "reader/system_letter_win.h"
#include "reader/uia_text_interfaces_win.h"

using Microsoft::WRL::ComPtr;

namespace {
// Deep enough for the known wrappers between a tray button and its text
// block; a deeper cached subtree is not read.
constexpr int kMaxTextDepth = 6;

// Both vectors always grow together, so styleSource, an index into `records`, also picks the
// matching element.
struct ButtonSubtree {
    std::vector<TextChildRecord> records;                 // document order
    std::vector<ComPtr<IUIAutomationElement>> elements;  // same index as records
};

// Names and rectangles are read only for text blocks; other elements keep
// empty values, which never qualify. Each element's cached children follow
// it, down to kMaxTextDepth.
void readCachedSubtree(IUIAutomationElement* parent, int depth, ButtonSubtree& subtree) {
    ComPtr<IUIAutomationElementArray> array;
    // No cached children, or a failed read, just ends this branch.
    if (FAILED(parent->GetCachedChildren(&array)) || !array) return;
    int count = 0;
    if (FAILED(array->get_Length(&count))) return;
    for (int i = 0; i < count; ++i) {
        ComPtr<IUIAutomationElement> child;
        TextChildRecord record;
        record.depth = depth;
        // A failed GetElement still pushes an empty record and a null element, which keeps the two
        // vectors aligned.
        if (SUCCEEDED(array->GetElement(i, &child)) && child) {
            record.automationId = cachedAutomationId(child.Get());
            if (record.automationId == kIndicatorTextBlockId) {
                record.name = cachedName(child.Get());
                record.rect = cachedBoundingRect(child.Get());
            }
        }
        subtree.records.push_back(std::move(record));
        subtree.elements.push_back(child);
        // Children follow their parent at once, which gives document order. Example: a wrapper at
        // depth 1 holding a text block yields [wrapper depth 1, block depth 2].
        if (child && depth < kMaxTextDepth) readCachedSubtree(child.Get(), depth + 1, subtree);
    }
}

std::wstring variantString(const VARIANT& v) {
    if (!v.bstrVal) return {};
    // The length comes from SysStringLen, so embedded nulls are kept.
    return std::wstring(v.bstrVal, SysStringLen(v.bstrVal));
}
}  // namespace

bool TaskbarScanner::scanPrimaryIndicator(PrimaryIndicator& indicator) {
    // Only the primary taskbar is found by this class name.
    const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!taskbar) return false;
    ComPtr<IUIAutomationElement> root;
    if (FAILED(client.automation->ElementFromHandle(taskbar, &root)) || !root) return false;
    ComPtr<IUIAutomationElementArray> buttons;
    if (FAILED(root->FindAllBuildCache(TreeScope_Descendants, client.trayIconCondition.Get(),
                                       client.primaryCacheRequest.Get(), &buttons)) ||
        !buttons) {
        return false;
    }
    int count = 0;
    if (FAILED(buttons->get_Length(&count)) || count <= 0) return false;

    ComPtr<IUIAutomationElement> indicatorButton;
    ComPtr<IUIAutomationElement> styleSource;
    std::vector<LineRecord> lines;
    // The loop stops at the first indicator-class button that has any qualifying line.
    for (int i = 0; i < count && !indicatorButton; ++i) {
        ComPtr<IUIAutomationElement> button;
        if (FAILED(buttons->GetElement(i, &button)) || !button) continue;
        if (!isIndicatorButtonClass(cachedClassName(button.Get()))) continue;
        ButtonSubtree subtree;
        readCachedSubtree(button.Get(), 1, subtree);
        ButtonLines found = findButtonLines(subtree.records, &isSystemLetter);
        if (found.lines.empty()) continue;
        indicatorButton = button;
        // The index is valid here because the lines, and with them styleSource, are not empty.
        styleSource = subtree.elements[found.styleSource];
        lines = std::move(found.lines);
    }
    if (!indicatorButton) return false;
    sortLinesByTop(lines);

    indicator.found = true;
    // A failed cached read gives an all-zero button rectangle.
    indicator.buttonRect = toRect(cachedBoundingRect(indicatorButton.Get()));
    indicator.dpi = dpiOrDefault(GetDpiForWindow(taskbar));
    const std::wstring joined = joinLineTexts(lines);
    // Cleared so that lines from an earlier pass do not remain.
    indicator.lines.clear();
    for (LineRecord& line : lines) indicator.lines.push_back({std::move(line.text), toRect(line.rect)});

    const uint64_t now = tick();
    if (styleReadDue(cachedStyleText, cachedStyleTick, joined, now)) {
        // The result is cached even when the read fails, so an empty style stands until the next
        // due read.
        readIndicatorStyle(styleSource.Get(), cachedStyle);
        cachedStyleText = joined;
        cachedStyleTick = now;
    }
    indicator.style = cachedStyle;
    return true;
}

void readIndicatorStyle(IUIAutomationElement* textElement, IndicatorStyle& style) {
    // Reset first, so each early return leaves no font name, zero size and no text colour.
    style.fontName.clear();
    style.fontSize = 0.0f;
    style.hasTextColor = false;

    ComPtr<IUnknown> object;
    // This is a live call into the taskbar's process, unlike the cached reads above.
    if (FAILED(textElement->GetCurrentPattern(UIA_TextPatternId, &object)) || !object) return;
    ComPtr<IUIAutomationTextPattern> pattern;
    if (FAILED(object.As(&pattern))) return;
    ComPtr<IUIAutomationTextRange> range;
    if (FAILED(pattern->get_DocumentRange(&range)) || !range) return;

    // A range with mixed attributes answers with the "mixed" object, which
    // matches none of the expected types.
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(range->GetAttributeValue(kFontNameAttribute, &value)) && value.vt == VT_BSTR) {
        style.fontName = variantString(value);
    }
    // Each clear frees what the last read left, such as a BSTR, before the variant is reused.
    VariantClear(&value);
    if (SUCCEEDED(range->GetAttributeValue(kFontSizeAttribute, &value)) && value.vt == VT_R8) {
        style.fontSize = static_cast<float>(value.dblVal);
    }
    VariantClear(&value);
    if (SUCCEEDED(range->GetAttributeValue(kForegroundColorAttribute, &value)) && value.vt == VT_I4) {
        // The VT_I4 value is taken bit for bit as an unsigned colour.
        style.textColor = static_cast<uint32_t>(value.lVal);
        style.hasTextColor = true;
    }
    VariantClear(&value);
}
