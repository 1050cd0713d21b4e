/*
 * Hosts the fake shell's windows: one WS_POPUP taskbar window per model taskbar and a message-only
 * control window. Each window holds the ShellApp pointer in GWLP_USERDATA from creation on. A
 * taskbar window paints by looking up its Taskbar by HWND and passing it to PaintTaskbar. The
 * control window turns WM_COPYDATA into ShellApp::Execute and writes the resulting error text into
 * the shared state under its lock. Start must run before Run: it opens the mapping, registers the
 * classes, creates the factories, the taskbar windows and the control window, and publishes last;
 * the destructor tears the windows down and withdraws this process from the shared state.
 */
#include "tools/fake_shell/shell_app.h"

#include "tools/fake_shell/taskbar_painter.h"

namespace fakeshell {
namespace {

constexpr wchar_t kControlClass[] = L"FakeShell.Control";
constexpr DWORD kTaskbarStyle = WS_POPUP | WS_CLIPCHILDREN;
// Taskbars never take the focus and stay out of the task list, like the
// shell's own.
constexpr DWORD kTaskbarExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST;

// Null before WM_NCCREATE has stored the pointer and after WM_NCDESTROY has cleared it, so callers
// check it.
ShellApp* AppOf(HWND hwnd) { return reinterpret_cast<ShellApp*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

LRESULT CALLBACK TaskbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // lpCreateParams is the ShellApp passed as CreateWindowExW's last argument; breaking to
    // DefWindowProcW lets creation continue.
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
    // Nonzero tells Windows the background is handled; PaintTaskbar clears the whole client area
    // itself.
    case WM_ERASEBKGND:
        return 1;
    // BeginPaint and EndPaint run even when no taskbar matches, so the update region is validated
    // and WM_PAINT does not repeat.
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
    // The command is read as cbData / sizeof(wchar_t) units with no terminator needed, dropping an
    // odd trailing byte; the error, empty on success, is written back before returning, so the
    // sender can read it as soon as SendMessage returns 1 or 0.
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        ShellApp* app = AppOf(hwnd);
        // Any other WM_COPYDATA, such as one with another tag, is refused with FALSE.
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
    // Both taskbar classes share the procedure and cursor and differ only in the name
    // WindowClassOf gives each kind.
    for (TaskbarKind kind : {TaskbarKind::Primary, TaskbarKind::Secondary}) {
        wc.lpszClassName = WindowClassOf(kind);
        if (!RegisterClassExW(&wc)) return false;
    }
    wc.lpfnWndProc = ControlProc;
    // The control window is message-only and never shown, so it needs no cursor.
    wc.hCursor = nullptr;
    wc.lpszClassName = kControlClass;
    return RegisterClassExW(&wc) != 0;
}

}  // namespace

// Windows go first; the shared state is then reset only while it still names this process, so a
// fake shell that has published since is not wiped, and the generation bump tells readers the tree
// is now empty.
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
    // Failures here are not turned into errors; PaintTaskbar draws nothing while either factory is
    // null.
    D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, d2d_.GetAddressOf());
    DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                        reinterpret_cast<IUnknown**>(dwrite_.GetAddressOf()));
    // Names are checked before anything is moved, so a rejected scenario leaves the desktop empty.
    if (!CheckNewNames(taskbars, error)) return false;
    for (Taskbar& taskbar : taskbars) {
        desktop_.taskbars.push_back(std::move(taskbar));
        AssignUids(desktop_.taskbars.back().root);
    }
    for (Taskbar& taskbar : desktop_.taskbars) {
        if (!CreateTaskbarWindow(taskbar, error)) return false;
    }
    // HWND_MESSAGE makes it message-only: never painted or placed, but able to receive the
    // WM_COPYDATA commands.
    control_ = CreateWindowExW(0, kControlClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), this);
    if (!control_) {
        error = L"cannot create the control window";
        return false;
    }
    // Publishing last means shellPid and controlWindow appear only once every window exists and
    // has been drawn.
    return Publish(error);
}

int ShellApp::Run(HANDLE parent) {
    // A test that dies without stopping its fake shell still takes it along.
    const DWORD handles = parent ? 1 : 0;
    for (;;) {
        const DWORD wait = MsgWaitForMultipleObjects(handles, &parent, FALSE, INFINITE, QS_ALLINPUT);
        // With one handle, WAIT_OBJECT_0 is the parent ending, while WAIT_OBJECT_0 + 1 means
        // messages are queued.
        if (handles && wait == WAIT_OBJECT_0) return 0;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT comes from the quit command's PostQuitMessage(0), so Run then returns 0.
            if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

bool ShellApp::CreateTaskbarWindow(Taskbar& taskbar, std::wstring& error) {
    const RECT& r = taskbar.rect;
    // The window title is the root element's name text, and the ShellApp pointer goes in as the
    // creation parameter.
    HWND hwnd = CreateWindowExW(kTaskbarExStyle, WindowClassOf(taskbar.kind), taskbar.root.name.text.c_str(),
                                kTaskbarStyle, r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr,
                                nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd) {
        error = L"cannot create the window of taskbar " + taskbar.name;
        return false;
    }
    // Stored as uint64_t, the form the model and the shared state carry.
    taskbar.hwnd = reinterpret_cast<uint64_t>(hwnd);
    // Hidden taskbars get a window too, so show only has to call ShowWindow.
    if (taskbar.visible) ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    return true;
}

void ShellApp::DestroyTaskbarWindow(Taskbar& taskbar) {
    if (taskbar.hwnd) DestroyWindow(reinterpret_cast<HWND>(taskbar.hwnd));
    // Zero marks the taskbar as windowless, which Restart's up phase relies on to know what to
    // recreate.
    taskbar.hwnd = 0;
}

}  // namespace fakeshell
