// Scenario language of the fake shell.
//
// A scenario is text, one item per line. Blank lines and lines whose first
// non-blank character is '#' are ignored. Words are separated by spaces; a
// value with spaces is written in double quotes, where \" \\ and \uXXXX
// (four hex digits, one UTF-16 unit) are escapes. Tabs are not allowed.
//
// Each statement kind has its grammar in a file of its own:
// scenario_taskbar_line.cpp, scenario_element_line.cpp and
// scenario_monitor_line.cpp; the words and values they share are in
// scenario_words.cpp.
//
// Example:
//   taskbar main primary rect=0,1032,1920,1080
//     element class=SystemTray.NormalButton id=SystemTrayIcon type=button rect=1728,1032,1776,1080
//       element id=InnerTextBlock type=text name="ENG" font="Segoe UI" size=9 color=0xFFFFFF ref=label
#include "tools/shell_model/scenario_parser.h"

#include "tools/shell_model/scenario_grammar.h"

namespace fakeshell {
namespace {

struct Open {
    int indent;
    Element* element;
};

}  // namespace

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
            Taskbar taskbar;
            std::wstring lineError;
            if (!ParseTaskbarTokens(tokens, taskbar, lineError)) {
                error = LineError(lineNumber, lineError);
                return false;
            }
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
            std::wstring lineError;
            if (!ParseElementTokens(tokens, element, lineError)) {
                error = LineError(lineNumber, lineError);
                return false;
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
