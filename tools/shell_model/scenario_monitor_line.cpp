// The monitor line of the scenario language (scenario_parser.cpp):
//
//   monitor rect=L,T,R,B [primary] [dpi=N]
//     A monitor the desktop must have, at column 0 (any number; at most one
//     primary). The shell refuses a scenario whose monitors the desktop does
//     not have, so that a taskbar is never shown on the wrong screen layout.
#include "tools/shell_model/scenario_grammar.h"

namespace fakeshell {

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

}  // namespace fakeshell
