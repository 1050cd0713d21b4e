// The commands the fake shell's control window receives (tools/fake_shell/README.md).
#include "tools/fake_shell/shell_app.h"

namespace fakeshell {
namespace {

// Moves an element and its whole subtree by the same offset, so children keep their places
// relative to their parents.
void Shift(Element& element, LONG dx, LONG dy) {
    OffsetRect(&element.rect, dx, dy);
    for (Element& child : element.children) Shift(child, dx, dy);
}

}  // namespace

// Only the first line is tokenized to find the verb; a taskbar command then hands the whole text,
// every line, to AddTaskbars. Every other command must be one line, though trailing spaces, CR and
// LF are tolerated, e.g. "ping\r\n".
bool ShellApp::Execute(const std::wstring& command, std::wstring& error) {
    const size_t lineEnd = command.find(L'\n');
    std::vector<Token> tokens;
    if (!Tokenize(command.substr(0, lineEnd), tokens, error)) return false;
    if (tokens.empty()) {
        error = L"empty command";
        return false;
    }
    const std::wstring verb = tokens[0].key;
    if (verb == L"taskbar") return AddTaskbars(command, error);
    if (lineEnd != std::wstring::npos && command.find_first_not_of(L" \r\n", lineEnd) != std::wstring::npos) {
        error = L"only a taskbar command has more than one line";
        return false;
    }
    // Answers without touching the model or publishing.
    if (verb == L"ping") return true;
    if (verb == L"quit") {
        // Run sees the quit message only after this WM_COPYDATA returns, so the sender still gets
        // its reply.
        PostQuitMessage(0);
        return true;
    }
    if (verb == L"move") return Move(tokens, error);
    if (verb == L"show" || verb == L"hide") {
        Taskbar* taskbar = tokens.size() == 2 ? FindTaskbar(tokens[1].key) : nullptr;
        if (!taskbar) {
            error = verb + L" NAME: no such taskbar";
            return false;
        }
        taskbar->visible = verb == L"show";
        // Mirrors the visibility into the root so the published tree marks a hidden taskbar as
        // offscreen.
        taskbar->root.offscreen = !taskbar->visible;
        ShowWindow(reinterpret_cast<HWND>(taskbar->hwnd), taskbar->visible ? SW_SHOWNOACTIVATE : SW_HIDE);
        return Publish(error);
    }
    if (verb == L"theme") {
        Taskbar* taskbar = tokens.size() == 3 ? FindTaskbar(tokens[1].key) : nullptr;
        if (!taskbar || (tokens[2].key != L"dark" && tokens[2].key != L"light")) {
            error = L"theme NAME dark|light";
            return false;
        }
        // Only the flag changes; Publish repaints with the matching background and text colours.
        taskbar->light = tokens[2].key == L"light";
        return Publish(error);
    }
    if (verb == L"set") return Set(tokens, error);
    if (verb == L"add") return Add(tokens, error);
    if (verb == L"remove") return Remove(tokens, error);
    if (verb == L"restart") return Restart(true, true, error);
    if (verb == L"down") return Restart(true, false, error);
    if (verb == L"up") return Restart(false, true, error);
    if (verb == L"slow") return SetSlowOrFailing(tokens, true, error);
    if (verb == L"fail") return SetSlowOrFailing(tokens, false, error);
    error = L"unknown command " + verb;
    return false;
}

// Parses the text like a scenario file and checks its names first. When a window cannot be
// created, only the failing taskbar is dropped: taskbars added earlier in the same command keep
// their windows, the state is republished to match, and the window error is returned rather than
// Publish's.
bool ShellApp::AddTaskbars(const std::wstring& text, std::wstring& error) {
    std::vector<Taskbar> added;
    if (!ParseScenario(text, added, error)) return false;
    if (!CheckNewNames(added, error)) return false;
    for (Taskbar& taskbar : added) {
        AssignUids(taskbar.root);
        desktop_.taskbars.push_back(std::move(taskbar));
        if (!CreateTaskbarWindow(desktop_.taskbars.back(), error)) {
            desktop_.taskbars.pop_back();
            std::wstring ignored;
            Publish(ignored);
            return false;
        }
    }
    return Publish(error);
}

bool ShellApp::Move(const std::vector<Token>& tokens, std::wstring& error) {
    // The size check comes first, so tokens[2] is only read when three tokens exist.
    Taskbar* taskbar = tokens.size() == 3 ? FindTaskbar(tokens[1].key) : nullptr;
    RECT rect{};
    if (!taskbar || !ParseRect(tokens[2].key, rect)) {
        error = L"move NAME L,T,R,B";
        return false;
    }
    // The subtree is translated by the change of top-left corner, e.g. moving from 960,1032 to
    // 0,1032 gives dx = -960 and dy = 0; the root then takes the new rect whole, so a new size
    // changes the root but not its children.
    Shift(taskbar->root, rect.left - taskbar->rect.left, rect.top - taskbar->rect.top);
    taskbar->rect = rect;
    taskbar->root.rect = rect;
    // SWP_NOZORDER and SWP_NOACTIVATE leave the topmost order and the focus untouched.
    SetWindowPos(reinterpret_cast<HWND>(taskbar->hwnd), nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return Publish(error);
}

bool ShellApp::Set(const std::vector<Token>& tokens, std::wstring& error) {
    Taskbar* owner = nullptr;
    Element* parent = nullptr;
    Element* element = tokens.size() >= 2 ? FindElement(tokens[1].key, &owner, &parent) : nullptr;
    if (!element) {
        error = L"set REF ATTRIBUTES: no such element";
        return false;
    }
    // Attributes are applied to a copy that is committed only when all of them succeed, so a bad
    // attribute leaves the element as it was.
    Element changed = *element;
    for (size_t i = 2; i < tokens.size(); ++i) {
        // Refs are the look-up keys whose uniqueness Add and CheckNewNames guard.
        if (tokens[i].key == L"ref") {
            error = L"a ref cannot be changed";
            return false;
        }
        if (!ApplyElementAttribute(changed, tokens[i], error)) return false;
    }
    *element = std::move(changed);
    return Publish(error);
}

bool ShellApp::Add(const std::vector<Token>& tokens, std::wstring& error) {
    Taskbar* owner = nullptr;
    Element* parentOfParent = nullptr;
    // PARENT may be a taskbar name, in which case FindElement returns that taskbar's root and the
    // new element becomes a top-level child.
    Element* parent = tokens.size() >= 2 ? FindElement(tokens[1].key, &owner, &parentOfParent) : nullptr;
    if (!parent) {
        error = L"add PARENT ATTRIBUTES: no such element or taskbar";
        return false;
    }
    Element element;
    for (size_t i = 2; i < tokens.size(); ++i) {
        if (tokens[i].key == L"ref") {
            // An element added without a ref keeps an empty one, which CollectRefs leaves out of
            // the name checks.
            if (tokens[i].value.empty() || NameInUse(tokens[i].value)) {
                error = L"ref empty or in use: " + tokens[i].value;
                return false;
            }
            element.ref = tokens[i].value;
        } else if (!ApplyElementAttribute(element, tokens[i], error)) {
            return false;
        }
    }
    // Fresh uids are assigned before the element joins the tree.
    AssignUids(element);
    parent->children.push_back(std::move(element));
    return Publish(error);
}

bool ShellApp::Remove(const std::vector<Token>& tokens, std::wstring& error) {
    if (tokens.size() != 2) {
        error = L"remove REF|NAME";
        return false;
    }
    // Taskbar names are tried first; removing a taskbar destroys its window and drops its whole
    // tree.
    for (size_t i = 0; i < desktop_.taskbars.size(); ++i) {
        if (desktop_.taskbars[i].name == tokens[1].key) {
            DestroyTaskbarWindow(desktop_.taskbars[i]);
            desktop_.taskbars.erase(desktop_.taskbars.begin() + static_cast<ptrdiff_t>(i));
            return Publish(error);
        }
    }
    Taskbar* owner = nullptr;
    Element* parent = nullptr;
    Element* element = FindElement(tokens[1].key, &owner, &parent);
    // A null parent would mean the ref named a root, which FindElement returns only for a taskbar
    // name, and the loop above has already handled those.
    if (!element || !parent) {
        error = L"remove: no such element or taskbar " + tokens[1].key;
        return false;
    }
    // The index comes from pointer arithmetic, which works because children is a contiguous vector
    // holding `element`; `element` dangles after the erase.
    parent->children.erase(parent->children.begin() + (element - parent->children.data()));
    return Publish(error);
}

bool ShellApp::Restart(bool down, bool up, std::wstring& error) {
    if (down) {
        for (Taskbar& taskbar : desktop_.taskbars) DestroyTaskbarWindow(taskbar);
    }
    if (up) {
        // Elements of the old windows must not resolve to the new ones.
        for (Taskbar& taskbar : desktop_.taskbars) {
            // Skips taskbars that still have a window, so up alone, or the up half of restart,
            // recreates only what down destroyed.
            if (taskbar.hwnd) continue;
            AssignUids(taskbar.root);
            // A failure stops here, leaving later taskbars windowless and the state unpublished.
            if (!CreateTaskbarWindow(taskbar, error)) return false;
        }
    }
    return Publish(error);
}

bool ShellApp::SetSlowOrFailing(const std::vector<Token>& tokens, bool slow, std::wstring& error) {
    // Accepts NAME VALUE and an optional OPERATIONS mask that defaults to kOpAll; every part is
    // validated before anything changes.
    Taskbar* taskbar = tokens.size() == 3 || tokens.size() == 4 ? FindTaskbar(tokens[1].key) : nullptr;
    uint32_t operations = kOpAll;
    const bool opsOk = tokens.size() < 4 || ParseOperations(tokens[3].key, operations);
    int64_t ms = 0;
    int32_t hr = 0;
    // Slow delays are limited to 0 through 600000 ms; tokens[2] is only read when present, and an
    // absent value is parsed as empty text.
    const bool valueOk = slow ? ParseInt(tokens.size() > 2 ? tokens[2].key : L"", ms) && ms >= 0 && ms <= 600000
                              : ParseHresult(tokens.size() > 2 ? tokens[2].key : L"", hr);
    if (!taskbar || !opsOk || !valueOk) {
        error = slow ? L"slow NAME MS [OPERATIONS]" : L"fail NAME HRESULT|none [OPERATIONS]";
        return false;
    }
    if (slow) {
        taskbar->slowMs = static_cast<uint32_t>(ms);
        taskbar->slowOperations = operations;
    } else {
        taskbar->failure = hr;
        taskbar->failOperations = operations;
    }
    return Publish(error);
}

}  // namespace fakeshell
