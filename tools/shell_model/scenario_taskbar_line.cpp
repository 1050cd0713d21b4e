// The taskbar line of the scenario language (scenario_parser.cpp):
//
//   taskbar NAME primary|secondary rect=L,T,R,B [hidden] [theme=dark|light]
//           [title="..."] [slow=MS] [fail=HRESULT]
//     A top-level window of class Shell_TrayWnd (primary) or
//     Shell_SecondaryTrayWnd (secondary), at column 0. Its window element (the
//     root of its tree) has the window class as class name, the title as name,
//     control type pane, framework "Win32", the window rectangle, and is
//     off-screen while the window is hidden.
#include "tools/shell_model/scenario_grammar.h"

namespace fakeshell {
namespace {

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

}  // namespace

bool ParseTaskbarTokens(const std::vector<Token>& tokens, Taskbar& taskbar, std::wstring& error) {
    if (tokens.size() < 3 || tokens[1].hasValue || tokens[2].hasValue ||
        (tokens[2].key != L"primary" && tokens[2].key != L"secondary")) {
        error = L"taskbar NAME primary|secondary rect=L,T,R,B ...";
        return false;
    }
    taskbar.name = tokens[1].key;
    taskbar.kind = tokens[2].key == L"primary" ? TaskbarKind::Primary : TaskbarKind::Secondary;
    bool hasRect = false;
    for (size_t i = 3; i < tokens.size(); ++i) {
        std::wstring attributeError;
        if (!ApplyTaskbarAttribute(taskbar, tokens[i], attributeError)) {
            error = attributeError;
            return false;
        }
        hasRect = hasRect || tokens[i].key == L"rect";
    }
    if (!hasRect) {
        error = L"a taskbar needs rect=L,T,R,B";
        return false;
    }
    if (taskbar.name.size() >= shared::kNameChars) {
        error = L"taskbar name too long";
        return false;
    }
    Element& root = taskbar.root;
    root.className.text = WindowClassOf(taskbar.kind);
    root.frameworkId.text = L"Win32";
    root.controlType = kPaneControlType;
    root.rect = taskbar.rect;
    root.offscreen = !taskbar.visible;
    return true;
}

}  // namespace fakeshell
