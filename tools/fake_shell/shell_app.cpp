#include "tools/fake_shell/shell_app.h"

#include <cstring>

#include "tools/fake_shell/taskbar_painter.h"
#include "tools/shell_model/model_codec.h"

namespace fakeshell {
namespace {

constexpr wchar_t kControlClass[] = L"FakeShell.Control";
constexpr DWORD kTaskbarStyle = WS_POPUP | WS_CLIPCHILDREN;
// Taskbars never take the focus and stay out of the task list, like the
// shell's own.
constexpr DWORD kTaskbarExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST;

ShellApp* AppOf(HWND hwnd) { return reinterpret_cast<ShellApp*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

LRESULT CALLBACK TaskbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        break;
    }
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    case WM_MOUSEACTIVATE:
        // Wine activates a WS_EX_NOACTIVATE window on a click unless it says no.
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        ShellApp* app = AppOf(hwnd);
        const Taskbar* taskbar = app ? app->FindTaskbarByWindow(hwnd) : nullptr;
        if (taskbar) PaintTaskbar(dc, *taskbar, app->d2d(), app->dwrite());
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        // Only the fake shell's commands destroy taskbars.
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        break;
    }
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        ShellApp* app = AppOf(hwnd);
        if (!app || !data || data->dwData != shared::kCommandTag) return FALSE;
        const std::wstring command(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
        std::wstring error;
        const bool ok = app->Execute(command, error);
        shared::LockScope lock(app->mapping());
        if (lock.held()) {
            wchar_t* target = app->mapping().get()->lastError;
            wcsncpy(target, error.c_str(), shared::kErrorChars - 1);
            target[shared::kErrorChars - 1] = L'\0';
        }
        return ok ? 1 : 0;
    }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool RegisterClasses() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = TaskbarProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    for (TaskbarKind kind : {TaskbarKind::Primary, TaskbarKind::Secondary}) {
        wc.lpszClassName = WindowClassOf(kind);
        if (!RegisterClassExW(&wc)) return false;
    }
    wc.lpfnWndProc = ControlProc;
    wc.hCursor = nullptr;
    wc.lpszClassName = kControlClass;
    return RegisterClassExW(&wc) != 0;
}

void Shift(Element& element, LONG dx, LONG dy) {
    OffsetRect(&element.rect, dx, dy);
    for (Element& child : element.children) Shift(child, dx, dy);
}

Element* FindIn(Element& element, const std::wstring& ref, Element** parent) {
    for (Element& child : element.children) {
        if (child.ref == ref) {
            *parent = &element;
            return &child;
        }
        if (Element* found = FindIn(child, ref, parent)) return found;
    }
    return nullptr;
}

void CollectRefs(const Element& element, std::vector<std::wstring>& refs) {
    if (!element.ref.empty()) refs.push_back(element.ref);
    for (const Element& child : element.children) CollectRefs(child, refs);
}

}  // namespace

ShellApp::~ShellApp() {
    for (Taskbar& taskbar : desktop_.taskbars) DestroyTaskbarWindow(taskbar);
    if (control_) DestroyWindow(control_);
    shared::State* state = mapping_.get();
    if (!state) return;
    shared::LockScope lock(mapping_);
    if (!lock.held() || state->shellPid != GetCurrentProcessId()) return;
    state->shellPid = 0;
    state->controlWindow = 0;
    state->taskbarCount = 0;
    state->treeBytes = 0;
    InterlockedIncrement(&state->treeGeneration);
}

bool ShellApp::Start(std::vector<Taskbar> taskbars, std::wstring& error) {
    if (!mapping_.Open()) {
        error = L"cannot open the shared state";
        return false;
    }
    if (!RegisterClasses()) {
        error = L"cannot register the window classes";
        return false;
    }
    D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, d2d_.GetAddressOf());
    DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                        reinterpret_cast<IUnknown**>(dwrite_.GetAddressOf()));
    for (Taskbar& taskbar : taskbars) {
        if (!CheckNewNames(taskbar, error)) return false;
        desktop_.taskbars.push_back(std::move(taskbar));
        AssignUids(desktop_.taskbars.back().root);
    }
    for (Taskbar& taskbar : desktop_.taskbars) {
        if (!CreateTaskbarWindow(taskbar, error)) return false;
    }
    control_ = CreateWindowExW(0, kControlClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), this);
    if (!control_) {
        error = L"cannot create the control window";
        return false;
    }
    return Publish(error);
}

int ShellApp::Run(HANDLE parent) {
    // A test that dies without stopping its fake shell still takes it along.
    const DWORD handles = parent ? 1 : 0;
    for (;;) {
        const DWORD wait = MsgWaitForMultipleObjects(handles, &parent, FALSE, INFINITE, QS_ALLINPUT);
        if (handles && wait == WAIT_OBJECT_0) return 0;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

bool ShellApp::CreateTaskbarWindow(Taskbar& taskbar, std::wstring& error) {
    const RECT& r = taskbar.rect;
    HWND hwnd = CreateWindowExW(kTaskbarExStyle, WindowClassOf(taskbar.kind), taskbar.root.name.text.c_str(),
                                kTaskbarStyle, r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr,
                                nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd) {
        error = L"cannot create the window of taskbar " + taskbar.name;
        return false;
    }
    taskbar.hwnd = reinterpret_cast<uint64_t>(hwnd);
    if (taskbar.visible) ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    return true;
}

void ShellApp::DestroyTaskbarWindow(Taskbar& taskbar) {
    if (taskbar.hwnd) DestroyWindow(reinterpret_cast<HWND>(taskbar.hwnd));
    taskbar.hwnd = 0;
}

bool ShellApp::Publish(std::wstring& error) {
    shared::State* state = mapping_.get();
    if (desktop_.taskbars.size() > shared::kMaxTaskbars) {
        error = L"more than " + std::to_wstring(shared::kMaxTaskbars) + L" taskbars";
        return false;
    }
    const std::vector<uint8_t> bytes = SerializeDesktop(desktop_);
    if (bytes.size() > shared::kTreeCapacity) {
        error = L"the element trees do not fit the shared state";
        return false;
    }
    {
        shared::LockScope lock(mapping_);
        if (!lock.held()) {
            error = L"the shared state is locked";
            return false;
        }
        std::memcpy(state->tree, bytes.data(), bytes.size());
        state->treeBytes = static_cast<uint32_t>(bytes.size());
        state->taskbarCount = static_cast<uint32_t>(desktop_.taskbars.size());
        for (uint32_t i = 0; i < shared::kMaxTaskbars; ++i) {
            shared::TaskbarEntry& entry = state->taskbars[i];
            entry = shared::TaskbarEntry{};
            if (i >= desktop_.taskbars.size()) continue;
            const Taskbar& taskbar = desktop_.taskbars[i];
            wcsncpy(entry.name, taskbar.name.c_str(), shared::kNameChars - 1);
            entry.hwnd = taskbar.hwnd;
        }
        InterlockedIncrement(&state->treeGeneration);
    }
    // Drawn before the command is acknowledged, so a screenshot taken after
    // the acknowledgement shows the change. The first drawing takes long
    // (DirectWrite loads the system fonts), so it happens outside the lock.
    for (const Taskbar& taskbar : desktop_.taskbars) {
        InvalidateRect(reinterpret_cast<HWND>(taskbar.hwnd), nullptr, FALSE);
        UpdateWindow(reinterpret_cast<HWND>(taskbar.hwnd));
    }
    // What the starting test waits for, published once everything is drawn.
    shared::LockScope lock(mapping_);
    if (lock.held()) {
        state->controlWindow = reinterpret_cast<uint64_t>(control_);
        state->shellPid = GetCurrentProcessId();
    }
    return true;
}

void ShellApp::AssignUids(Element& element) {
    element.uid = nextUid_++;
    for (Element& child : element.children) AssignUids(child);
}

const Taskbar* ShellApp::FindTaskbarByWindow(HWND hwnd) const {
    for (const Taskbar& taskbar : desktop_.taskbars) {
        if (taskbar.hwnd == reinterpret_cast<uint64_t>(hwnd)) return &taskbar;
    }
    return nullptr;
}

Taskbar* ShellApp::FindTaskbar(const std::wstring& name) {
    for (Taskbar& taskbar : desktop_.taskbars) {
        if (taskbar.name == name) return &taskbar;
    }
    return nullptr;
}

Element* ShellApp::FindElement(const std::wstring& ref, Taskbar** owner, Element** parent) {
    *parent = nullptr;
    for (Taskbar& taskbar : desktop_.taskbars) {
        *owner = &taskbar;
        if (taskbar.name == ref) return &taskbar.root;
        if (Element* found = FindIn(taskbar.root, ref, parent)) return found;
    }
    *owner = nullptr;
    return nullptr;
}

bool ShellApp::NameInUse(const std::wstring& name) const {
    std::vector<std::wstring> names;
    for (const Taskbar& taskbar : desktop_.taskbars) {
        names.push_back(taskbar.name);
        CollectRefs(taskbar.root, names);
    }
    for (const std::wstring& existing : names) {
        if (existing == name) return true;
    }
    return false;
}

bool ShellApp::CheckNewNames(const Taskbar& taskbar, std::wstring& error) const {
    std::vector<std::wstring> names{taskbar.name};
    CollectRefs(taskbar.root, names);
    for (size_t i = 0; i < names.size(); ++i) {
        bool repeated = NameInUse(names[i]);
        for (size_t j = 0; j < i; ++j) repeated = repeated || names[j] == names[i];
        if (repeated) {
            error = L"name or ref used twice: " + names[i];
            return false;
        }
    }
    return true;
}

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
    if (verb == L"ping") return true;
    if (verb == L"quit") {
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

bool ShellApp::AddTaskbars(const std::wstring& text, std::wstring& error) {
    std::vector<Taskbar> added;
    if (!ParseScenario(text, added, error)) return false;
    std::vector<std::wstring> names;
    for (const Taskbar& taskbar : added) {
        names.push_back(taskbar.name);
        CollectRefs(taskbar.root, names);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        bool repeated = NameInUse(names[i]);
        for (size_t j = 0; j < i; ++j) repeated = repeated || names[j] == names[i];
        if (repeated) {
            error = L"name or ref used twice: " + names[i];
            return false;
        }
    }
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
    Taskbar* taskbar = tokens.size() == 3 ? FindTaskbar(tokens[1].key) : nullptr;
    RECT rect{};
    if (!taskbar || !ParseRect(tokens[2].key, rect)) {
        error = L"move NAME L,T,R,B";
        return false;
    }
    Shift(taskbar->root, rect.left - taskbar->rect.left, rect.top - taskbar->rect.top);
    taskbar->rect = rect;
    taskbar->root.rect = rect;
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
    Element changed = *element;
    for (size_t i = 2; i < tokens.size(); ++i) {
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
    Element* parent = tokens.size() >= 2 ? FindElement(tokens[1].key, &owner, &parentOfParent) : nullptr;
    if (!parent) {
        error = L"add PARENT ATTRIBUTES: no such element or taskbar";
        return false;
    }
    Element element;
    for (size_t i = 2; i < tokens.size(); ++i) {
        if (tokens[i].key == L"ref") {
            if (tokens[i].value.empty() || NameInUse(tokens[i].value)) {
                error = L"ref empty or in use: " + tokens[i].value;
                return false;
            }
            element.ref = tokens[i].value;
        } else if (!ApplyElementAttribute(element, tokens[i], error)) {
            return false;
        }
    }
    AssignUids(element);
    parent->children.push_back(std::move(element));
    return Publish(error);
}

bool ShellApp::Remove(const std::vector<Token>& tokens, std::wstring& error) {
    if (tokens.size() != 2) {
        error = L"remove REF|NAME";
        return false;
    }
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
    if (!element || !parent) {
        error = L"remove: no such element or taskbar " + tokens[1].key;
        return false;
    }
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
            if (taskbar.hwnd) continue;
            AssignUids(taskbar.root);
            if (!CreateTaskbarWindow(taskbar, error)) return false;
        }
    }
    return Publish(error);
}

bool ShellApp::SetSlowOrFailing(const std::vector<Token>& tokens, bool slow, std::wstring& error) {
    Taskbar* taskbar = tokens.size() == 3 || tokens.size() == 4 ? FindTaskbar(tokens[1].key) : nullptr;
    uint32_t operations = kOpAll;
    const bool opsOk = tokens.size() < 4 || ParseOperations(tokens[3].key, operations);
    int64_t ms = 0;
    int32_t hr = 0;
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
