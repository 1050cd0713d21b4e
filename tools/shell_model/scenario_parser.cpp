// Scenario language of the fake shell.
//
// A scenario is text, one item per line. Blank lines and lines whose first
// non-blank character is '#' are ignored. Words are separated by spaces; a
// value with spaces is written in double quotes, where \" \\ and \uXXXX
// (four hex digits, one UTF-16 unit) are escapes. Tabs are not allowed.
//
//   taskbar NAME primary|secondary rect=L,T,R,B [hidden] [theme=dark|light]
//           [title="..."] [slow=MS] [fail=HRESULT]
//     A top-level window of class Shell_TrayWnd (primary) or
//     Shell_SecondaryTrayWnd (secondary), at column 0. Its window element (the
//     root of its tree) has the window class as class name, the title as name,
//     control type pane, framework "Win32", the window rectangle, and is
//     off-screen while the window is hidden.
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
//
//   monitor rect=L,T,R,B [primary] [dpi=N]
//     A monitor the desktop must have, at column 0 (any number; at most one
//     primary). The shell refuses a scenario whose monitors the desktop does
//     not have, so that a taskbar is never shown on the wrong screen layout.
//
// Example:
//   taskbar main primary rect=0,1032,1920,1080
//     element class=SystemTray.NormalButton id=SystemTrayIcon type=button rect=1728,1032,1776,1080
//       element id=InnerTextBlock type=text name="ENG" font="Segoe UI" size=9 color=0xFFFFFF ref=label
#include "tools/shell_model/scenario_parser.h"

#include <cerrno>
#include <climits>
#include <cwchar>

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

std::wstring LineError(int line, const std::wstring& message) {
    return L"line " + std::to_wstring(line) + L": " + message;
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Reads a quoted string starting at line[pos] == '"'; pos ends after the
// closing quotation mark.
bool ReadQuoted(const std::wstring& line, size_t& pos, std::wstring& out, std::wstring& error) {
    ++pos;
    out.clear();
    while (pos < line.size()) {
        const wchar_t c = line[pos++];
        if (c == L'"') return true;
        if (c != L'\\') {
            out += c;
            continue;
        }
        if (pos >= line.size()) break;
        const wchar_t e = line[pos++];
        if (e == L'"' || e == L'\\') {
            out += e;
        } else if (e == L'u') {
            unsigned value = 0;
            for (int i = 0; i < 4; ++i) {
                const int d = pos < line.size() ? HexDigit(line[pos]) : -1;
                if (d < 0) {
                    error = L"\\u needs four hex digits";
                    return false;
                }
                value = value * 16 + static_cast<unsigned>(d);
                ++pos;
            }
            out += static_cast<wchar_t>(value);
        } else {
            error = std::wstring(L"unknown escape \\") + e;
            return false;
        }
    }
    error = L"unterminated string";
    return false;
}

bool ParseBool(const Token& token, bool& value, std::wstring& error) {
    if (!token.hasValue || token.value == L"1") {
        value = true;
        return true;
    }
    if (token.value == L"0") {
        value = false;
        return true;
    }
    error = token.key + L" takes 0 or 1";
    return false;
}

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

bool SetText(OptionalText& target, const Token& token, std::wstring& error) {
    if (!token.hasValue) {
        error = token.key + L" needs a value";
        return false;
    }
    target.isNull = !token.quoted && token.value == L"null";
    target.text = target.isNull ? std::wstring() : token.value;
    return true;
}

bool ApplyTaskbarAttribute(Taskbar& taskbar, const Token& token, std::wstring& error) {
    const std::wstring& key = token.key;
    if (key == L"hidden" && !token.hasValue) {
        taskbar.visible = false;
    } else if (key == L"rect") {
        if (!ParseRect(token.value, taskbar.rect)) {
            error = L"rect needs L,T,R,B";
            return false;
        }
    } else if (key == L"theme") {
        if (token.value != L"dark" && token.value != L"light") {
            error = L"theme is dark or light";
            return false;
        }
        taskbar.light = token.value == L"light";
    } else if (key == L"title") {
        return SetText(taskbar.root.name, token, error);
    } else if (key == L"slow") {
        int64_t ms = 0;
        if (!ParseInt(token.value, ms) || ms < 0 || ms > 600000) {
            error = L"slow needs milliseconds";
            return false;
        }
        taskbar.slowMs = static_cast<uint32_t>(ms);
    } else if (key == L"fail") {
        if (!ParseHresult(token.value, taskbar.failure)) {
            error = L"fail needs a HRESULT";
            return false;
        }
    } else {
        error = L"unknown taskbar attribute " + key;
        return false;
    }
    return true;
}

bool ParseMonitorTokens(const std::vector<Token>& tokens, Monitor& monitor, std::wstring& error) {
    bool hasRect = false;
    for (size_t i = 1; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.key == L"rect" && ParseRect(token.value, monitor.rect) && monitor.rect.left < monitor.rect.right &&
            monitor.rect.top < monitor.rect.bottom) {
            hasRect = true;
        } else if (token.key == L"primary" && !token.hasValue) {
            monitor.primary = true;
        } else if (token.key == L"dpi") {
            int64_t dpi = 0;
            if (!ParseInt(token.value, dpi) || dpi < 1 || dpi > 4800) {
                error = L"dpi needs a number";
                return false;
            }
            monitor.dpi = static_cast<uint32_t>(dpi);
        } else {
            error = L"monitor rect=L,T,R,B [primary] [dpi=N]: " + (token.key == L"rect" ? L"an empty or bad rect"
                                                                                       : L"unknown " + token.key);
            return false;
        }
    }
    if (!hasRect) {
        error = L"a monitor needs rect=L,T,R,B";
        return false;
    }
    return true;
}

struct Open {
    int indent;
    Element* element;
};

}  // namespace

bool Tokenize(const std::wstring& line, std::vector<Token>& tokens, std::wstring& error) {
    tokens.clear();
    size_t pos = 0;
    for (;;) {
        while (pos < line.size() && (line[pos] == L' ' || line[pos] == L'\r' || line[pos] == L'\n')) ++pos;
        if (pos >= line.size()) return true;
        if (line[pos] == L'\t') {
            error = L"tabs are not allowed";
            return false;
        }
        Token token;
        if (line[pos] == L'"') {
            if (!ReadQuoted(line, pos, token.value, error)) return false;
            token.hasValue = token.quoted = true;
        } else {
            while (pos < line.size() && line[pos] != L' ' && line[pos] != L'=' && line[pos] != L'\t' &&
                   line[pos] != L'\r' && line[pos] != L'\n')
                token.key += line[pos++];
            if (pos < line.size() && line[pos] == L'=') {
                ++pos;
                token.hasValue = true;
                if (pos < line.size() && line[pos] == L'"') {
                    if (!ReadQuoted(line, pos, token.value, error)) return false;
                    token.quoted = true;
                } else {
                    while (pos < line.size() && line[pos] != L' ' && line[pos] != L'\t' &&
                           line[pos] != L'\r' && line[pos] != L'\n')
                        token.value += line[pos++];
                }
            }
        }
        if (pos < line.size() && line[pos] != L' ' && line[pos] != L'\r' && line[pos] != L'\n') {
            error = L"a space must follow " + (token.key.empty() ? L"a string" : token.key);
            return false;
        }
        tokens.push_back(std::move(token));
    }
}

bool ParseInt(const std::wstring& text, int64_t& value) {
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    errno = 0;
    const long long v = std::wcstoll(text.c_str(), &end, 0);
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    value = v;
    return true;
}

bool ParseRect(const std::wstring& text, RECT& rect) {
    int64_t v[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = text.find(L',', start);
        if ((i < 3) != (comma != std::wstring::npos)) return false;
        const std::wstring part = text.substr(start, i < 3 ? comma - start : std::wstring::npos);
        if (!ParseInt(part, v[i]) || v[i] < INT32_MIN || v[i] > INT32_MAX) return false;
        start = comma + 1;
    }
    rect = RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]),
                static_cast<LONG>(v[3])};
    return true;
}

bool ParseOperations(const std::wstring& text, uint32_t& operations) {
    struct Name {
        const wchar_t* text;
        uint32_t bits;
    };
    static const Name names[] = {{L"connect", kOpConnect}, {L"search", kOpSearch},
                                 {L"property", kOpProperty}, {L"pattern", kOpPattern},
                                 {L"text", kOpText},       {L"walk", kOpWalk},
                                 {L"all", kOpAll},         {L"none", 0}};
    operations = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(L',', start);
        const std::wstring part = text.substr(start, comma == std::wstring::npos ? comma : comma - start);
        bool known = false;
        for (const Name& name : names) {
            if (part == name.text) {
                operations |= name.bits;
                known = true;
            }
        }
        if (!known) return false;
        if (comma == std::wstring::npos) return true;
        start = comma + 1;
    }
}

bool ParseHresult(const std::wstring& text, int32_t& hr) {
    if (text == L"none") {
        hr = 0;
        return true;
    }
    int64_t value = 0;
    if (!ParseInt(text, value) || value < INT32_MIN || value > static_cast<int64_t>(UINT32_MAX)) return false;
    hr = static_cast<int32_t>(static_cast<uint32_t>(value));
    return true;
}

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

bool ParseScenario(const std::wstring& text, std::vector<Taskbar>& out, std::wstring& error, int firstLine) {
    std::vector<Taskbar> taskbars;
    std::vector<Open> open;
    std::vector<Token> tokens;
    size_t start = 0;
    int lineNumber = firstLine - 1;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;

        int indent = 0;
        while (static_cast<size_t>(indent) < line.size() && line[indent] == L' ') ++indent;
        if (static_cast<size_t>(indent) == line.size() || line[indent] == L'#' || line[indent] == L'\r') continue;
        std::wstring tokenError;
        if (!Tokenize(line, tokens, tokenError)) {
            error = LineError(lineNumber, tokenError);
            return false;
        }
        const std::wstring& verb = tokens[0].key;
        if (verb == L"monitor" && !tokens[0].hasValue) {
            Monitor monitor;
            std::wstring monitorError;
            if (indent != 0 || !ParseMonitorTokens(tokens, monitor, monitorError)) {
                error = LineError(lineNumber, indent != 0 ? L"a monitor line starts at column 0" : monitorError);
                return false;
            }
            continue;
        }
        if (verb == L"taskbar" && !tokens[0].hasValue) {
            if (indent != 0) {
                error = LineError(lineNumber, L"a taskbar line starts at column 0");
                return false;
            }
            if (tokens.size() < 3 || tokens[1].hasValue || tokens[2].hasValue ||
                (tokens[2].key != L"primary" && tokens[2].key != L"secondary")) {
                error = LineError(lineNumber, L"taskbar NAME primary|secondary rect=L,T,R,B ...");
                return false;
            }
            Taskbar taskbar;
            taskbar.name = tokens[1].key;
            taskbar.kind = tokens[2].key == L"primary" ? TaskbarKind::Primary : TaskbarKind::Secondary;
            bool hasRect = false;
            for (size_t i = 3; i < tokens.size(); ++i) {
                std::wstring attributeError;
                if (!ApplyTaskbarAttribute(taskbar, tokens[i], attributeError)) {
                    error = LineError(lineNumber, attributeError);
                    return false;
                }
                hasRect = hasRect || tokens[i].key == L"rect";
            }
            if (!hasRect) {
                error = LineError(lineNumber, L"a taskbar needs rect=L,T,R,B");
                return false;
            }
            if (taskbar.name.size() >= shared::kNameChars) {
                error = LineError(lineNumber, L"taskbar name too long");
                return false;
            }
            Element& root = taskbar.root;
            root.className.text = WindowClassOf(taskbar.kind);
            root.frameworkId.text = L"Win32";
            root.controlType = kPaneControlType;
            root.rect = taskbar.rect;
            root.offscreen = !taskbar.visible;
            taskbars.push_back(std::move(taskbar));
            open.clear();
            open.push_back(Open{0, &taskbars.back().root});
            continue;
        }
        if (verb == L"element" && !tokens[0].hasValue) {
            if (open.empty() || indent == 0) {
                error = LineError(lineNumber, L"an element line must be indented under a taskbar line");
                return false;
            }
            while (open.size() > 1 && open.back().indent >= indent) open.pop_back();
            Element element;
            for (size_t i = 1; i < tokens.size(); ++i) {
                std::wstring attributeError;
                if (tokens[i].key == L"ref") {
                    if (tokens[i].value.empty()) {
                        error = LineError(lineNumber, L"ref needs a label");
                        return false;
                    }
                    element.ref = tokens[i].value;
                } else if (!ApplyElementAttribute(element, tokens[i], attributeError)) {
                    error = LineError(lineNumber, attributeError);
                    return false;
                }
            }
            Element* parent = open.back().element;
            parent->children.push_back(std::move(element));
            open.push_back(Open{indent, &parent->children.back()});
            continue;
        }
        error = LineError(lineNumber, L"expected a taskbar or element line");
        return false;
    }
    for (Taskbar& taskbar : taskbars) out.push_back(std::move(taskbar));
    return true;
}

bool ParseScenarioMonitors(const std::wstring& text, std::vector<Monitor>& out, std::wstring& error) {
    std::vector<Monitor> monitors;
    std::vector<Token> tokens;
    int lineNumber = 0;
    int primaries = 0;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (line.rfind(L"monitor ", 0) != 0) continue;
        std::wstring lineError;
        Monitor monitor;
        if (!Tokenize(line, tokens, lineError) || !ParseMonitorTokens(tokens, monitor, lineError)) {
            error = LineError(lineNumber, lineError);
            return false;
        }
        primaries += monitor.primary ? 1 : 0;
        monitors.push_back(monitor);
    }
    if (primaries > 1) {
        error = L"more than one primary monitor";
        return false;
    }
    for (const Monitor& monitor : monitors) out.push_back(monitor);
    return true;
}

std::wstring DecodeScenarioBytes(const std::vector<uint8_t>& bytes) {
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        std::wstring text((bytes.size() - 2) / 2, L'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<wchar_t>(bytes[2 + 2 * i] | (bytes[3 + 2 * i] << 8));
        return text;
    }
    size_t skip = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    if (bytes.size() == skip) return {};
    const char* data = reinterpret_cast<const char*>(bytes.data() + skip);
    const int length = static_cast<int>(bytes.size() - skip);
    const int size = MultiByteToWideChar(CP_UTF8, 0, data, length, nullptr, 0);
    std::wstring text(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, data, length, text.data(), size);
    return text;
}

}  // namespace fakeshell
