// layout_target.exe REPORT [FRAME_CLASS [CHILD_CLASS]]
//
// Creates a top-level window of FRAME_CLASS (optionally with a child of
// CHILD_CLASS), makes it the foreground window and appends one line per
// event to REPORT:
//   ready top=<hwnd> child=<hwnd> thread=<id>
//   request window=<hwnd> wparam=<value> lparam=<value>     (WM_INPUTLANGCHANGEREQUEST)
// Values are hexadecimal. It ends on WM_CLOSE or when the process that
// started it ends (a test that crashed leaves no window behind; the demo keeps
// it for as long as a person watches).
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {
constexpr wchar_t kDefaultClass[] = L"Vornik.Kestrola.Test.LayoutTarget";

HANDLE g_report = INVALID_HANDLE_VALUE;

void Report(const char* line) {
    DWORD written = 0;
    WriteFile(g_report, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INPUTLANGCHANGEREQUEST: {
        // Recorded, not passed on: the test checks the request itself.
        char line[128];
        std::snprintf(line, sizeof line, "request window=%llx wparam=%llx lparam=%llx\n",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)),
                      static_cast<unsigned long long>(wParam), static_cast<unsigned long long>(lParam));
        Report(line);
        return 0;
    }
    case WM_DESTROY:
        if (!GetParent(window)) PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A handle that is signalled when the process that started this one ends.
HANDLE OpenStarter() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
    DWORD starter = 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == GetCurrentProcessId()) starter = entry.th32ParentProcessID;
    CloseHandle(snapshot);
    return starter ? OpenProcess(SYNCHRONIZE, FALSE, starter) : nullptr;
}

bool Register(HINSTANCE instance, const wchar_t* className) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = className;
    return RegisterClassExW(&wc) != 0;
}
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2) return 2;
    const std::wstring reportPath = argv[1];
    const std::wstring frameClass = argc > 2 ? argv[2] : kDefaultClass;
    const std::wstring childClass = argc > 3 ? argv[3] : L"";
    LocalFree(argv);
    const HANDLE starter = OpenStarter();
    if (!starter) return 6;

    g_report = CreateFileW(reportPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (g_report == INVALID_HANDLE_VALUE) return 3;
    if (!Register(instance, frameClass.c_str())) return 4;
    if (!childClass.empty() && !Register(instance, childClass.c_str())) return 4;

    const HWND top = CreateWindowExW(0, frameClass.c_str(), L"Layout target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                                     100, 320, 200, nullptr, nullptr, instance, nullptr);
    if (!top) return 5;
    HWND child = nullptr;
    if (!childClass.empty()) {
        child = CreateWindowExW(0, childClass.c_str(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 150, top, nullptr,
                                instance, nullptr);
        if (!child) return 5;
    }
    SetForegroundWindow(top);

    char line[128];
    std::snprintf(line, sizeof line, "ready top=%llx child=%llx thread=%lx\n",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(top)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(child)),
                  static_cast<unsigned long>(GetCurrentThreadId()));
    Report(line);

    bool running = true;
    while (running) {
        if (MsgWaitForMultipleObjects(1, &starter, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0) break;
        MSG msg;
        while (running && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                running = false;
            } else {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
    CloseHandle(starter);
    CloseHandle(g_report);
    return 0;
}
