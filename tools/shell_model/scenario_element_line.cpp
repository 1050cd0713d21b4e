// The element line of the scenario language (scenario_parser.cpp):
//
//   element [ref=LABEL] [class=S] [id=S] [name=S] [fw=S] [type=T]
//           [rect=L,T,R,B] [offscreen[=0|1]] [control=0|1] [content=0|1]
//           [text[=0|1]] [font=S] [size=PT] [weight=N] [color=COLORREF]
//           [slow=MS]
//     An element, indented deeper than its parent (the taskbar line or an
//     element line): its parent is the nearest line above with less
//     indentation. Children keep the order of the lines.
//     - S: a bare word or a quoted string; the bare word null gives a null
//       BSTR from the getters. Absent strings are empty (not null).
//     - type: a control type id (50000..50040) or its name in lower case
//       (button, text, pane, group, list, listitem, image, custom, ...);
//       default custom (50025).
//     - rect: screen coordinates; default all zero.
//     - control/content: IsControlElement/IsContentElement, default 1; an
//       element with control=0 is seen in the raw view only.
//     - text, font, size, weight, color: the element offers the text pattern.
//       Each of font, size, weight, color takes a value or `mixed` or
//       `unsupported`; absent attributes are unsupported. color is a COLORREF
//       (0x00BBGGRR, hex or decimal).
//     - ref: the label that commands use; refs and taskbar names share one
//       namespace and are unique.
#include <climits>
#include <cwchar>

#include "tools/shell_model/scenario_grammar.h"

namespace fakeshell {
namespace {

constexpr int32_t kFirstControlType = 50000;
const wchar_t* const kControlTypeNames[] = {
    L"button",    L"calendar", L"checkbox",   L"combobox",    L"edit",     L"hyperlink", L"image",
    L"listitem",  L"list",     L"menu",       L"menubar",     L"menuitem", L"progressbar",
    L"radiobutton", L"scrollbar", L"slider",  L"spinner",     L"statusbar", L"tab",      L"tabitem",
    L"text",      L"toolbar",  L"tooltip",    L"tree",        L"treeitem", L"custom",    L"group",
    L"thumb",     L"datagrid", L"dataitem",   L"document",    L"splitbutton", L"window", L"pane",
    L"header",    L"headeritem", L"table",    L"titlebar",    L"separator", L"semanticzoom",
    L"appbar"};
constexpr int32_t kControlTypeCount = sizeof(kControlTypeNames) / sizeof(kControlTypeNames[0]);

bool ParseControlType(const std::wstring& text, int32_t& type) {
    for (int32_t i = 0; i < kControlTypeCount; ++i) {
        if (text == kControlTypeNames[i]) {
            type = kFirstControlType + i;
            return true;
        }
    }
    int64_t value = 0;
    if (!ParseInt(text, value) || value < INT32_MIN || value > INT32_MAX) return false;
    type = static_cast<int32_t>(value);
    return true;
}

// `mixed`, `unsupported` or a value (left to the caller).
bool ReadKind(const Token& token, AttributeKind& kind) {
    if (!token.quoted && token.value == L"mixed") {
        kind = AttributeKind::Mixed;
        return true;
    }
    if (!token.quoted && token.value == L"unsupported") {
        kind = AttributeKind::NotSupported;
        return true;
    }
    kind = AttributeKind::Value;
    return false;
}

}  // namespace

bool ApplyElementAttribute(Element& e, const Token& token, std::wstring& error) {
    const std::wstring& key = token.key;
    AttributeKind kind = AttributeKind::Value;
    if (key == L"class") return SetText(e.className, token, error);
    if (key == L"id") return SetText(e.automationId, token, error);
    if (key == L"name") return SetText(e.name, token, error);
    if (key == L"fw") return SetText(e.frameworkId, token, error);
    if (key == L"type") {
        if (ParseControlType(token.value, e.controlType)) return true;
        error = L"unknown control type " + token.value;
        return false;
    }
    if (key == L"rect") {
        if (ParseRect(token.value, e.rect)) return true;
        error = L"rect needs L,T,R,B";
        return false;
    }
    if (key == L"offscreen") return ParseBool(token, e.offscreen, error);
    if (key == L"control") return ParseBool(token, e.isControl, error);
    if (key == L"content") return ParseBool(token, e.isContent, error);
    if (key == L"text") return ParseBool(token, e.hasText, error);
    if (key == L"slow") {
        // A provider that stops answering in the middle of its tree.
        int64_t ms = 0;
        if (!ParseInt(token.value, ms) || ms < 0 || ms > 600000) {
            error = L"slow needs milliseconds";
            return false;
        }
        e.slowMs = static_cast<uint32_t>(ms);
        return true;
    }
    if (key == L"font") {
        if (!token.hasValue) {
            error = L"font needs a value";
            return false;
        }
        if (!ReadKind(token, kind)) e.text.fontName = token.value;
        e.text.fontNameKind = kind;
        e.hasText = true;
        return true;
    }
    if (key == L"size" || key == L"weight" || key == L"color") {
        if (!ReadKind(token, kind)) {
            if (key == L"size") {
                wchar_t* end = nullptr;
                e.text.size = std::wcstod(token.value.c_str(), &end);
                if (token.value.empty() || *end != L'\0') {
                    error = L"size needs a number of points";
                    return false;
                }
            } else {
                int64_t value = 0;
                if (!ParseInt(token.value, value) || value < INT32_MIN || value > static_cast<int64_t>(UINT32_MAX)) {
                    error = key + L" needs a number";
                    return false;
                }
                if (key == L"weight") e.text.weight = static_cast<int32_t>(value);
                else e.text.color = static_cast<uint32_t>(value);
            }
        }
        (key == L"size" ? e.text.sizeKind : key == L"weight" ? e.text.weightKind : e.text.colorKind) = kind;
        e.hasText = true;
        return true;
    }
    error = L"unknown element attribute " + key;
    return false;
}

bool ParseElementTokens(const std::vector<Token>& tokens, Element& element, std::wstring& error) {
    for (size_t i = 1; i < tokens.size(); ++i) {
        std::wstring attributeError;
        if (tokens[i].key == L"ref") {
            if (tokens[i].value.empty()) {
                error = L"ref needs a label";
                return false;
            }
            element.ref = tokens[i].value;
        } else if (!ApplyElementAttribute(element, tokens[i], attributeError)) {
            error = attributeError;
            return false;
        }
    }
    return true;
}

}  // namespace fakeshell
