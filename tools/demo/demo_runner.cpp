// Shows the program at work for `make demo` (tools/demo.sh takes the
// screenshots): registers the UI Automation double, shows the two-monitor
// desktop's taskbars and a foreground test window, starts the real program,
// waits until an overlay is presented on every secondary taskbar, clicks one
// and waits until every overlay shows the new label.
//
//   demo_runner.exe OUT_DIR [--stay]
//
// Files in OUT_DIR pace the run: the runner creates "presented" and waits for
// "shot" (the first screenshot taken), then creates "clicked" and waits for
// "done". With --stay it keeps the desktop until "stop" exists, turning every
// layout request of the test window into the indicator's new text, so that a
// person can hover, click and right-click.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/fake_shell.h"
#include "support/layout_target_process.h"
#include "support/process.h"
#include "tools/desktop/program_overlays.h"
#include "tools/desktop/screen_pixels.h"
#include "tools/desktop/two_monitor_desktop.h"

using namespace testsupport;

namespace {
constexpr DWORD kStartMs = 15000;
constexpr DWORD kOverlayWaitMs = 30000;
constexpr DWORD kLabelWaitMs = 10000;
constexpr DWORD kPacingWaitMs = 120000;
constexpr uint8_t kTextBrightness = 0xC0;  // the indicator's white text on the dark bar

std::wstring g_out;

std::wstring OutFile(const wchar_t* name) { return g_out + L"\\" + name; }
bool Exists(const wchar_t* name) { return GetFileAttributesW(OutFile(name).c_str()) != INVALID_FILE_ATTRIBUTES; }
void Create(const wchar_t* name) {
    HANDLE file = CreateFileW(OutFile(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

int Fail(const char* message) {
    std::fprintf(stderr, "demo: %s\n", message);
    return 1;
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom && inner.right > inner.left && inner.bottom > inner.top;
}

// The program's visible overlay over a taskbar, with its text on screen.
HWND PresentedOverlay(DWORD processId, const RECT& taskbar) {
    for (HWND window : desktop::VisibleOverlays(processId)) {
        RECT r;
        if (!GetWindowRect(window, &r) || !Inside(r, taskbar)) continue;
        if (desktop::CountBrightPixels(desktop::CaptureScreen(r), kTextBrightness) > 0) return window;
    }
    return nullptr;
}

// The label Windows would show for a requested layout: its language.
const wchar_t* LabelFor(LPARAM layout) {
    switch (LOWORD(static_cast<ULONG_PTR>(layout))) {
    case 0x0419: return L"RUS";
    case 0x0409: return L"ENG";
    default: return L"???";
    }
}

std::vector<uint32_t> Pixels(HWND window) {
    RECT r;
    return GetWindowRect(window, &r) ? desktop::CaptureScreen(r) : std::vector<uint32_t>{};
}

class Program {
public:
    bool Start() {
        return process_.Start(ProgramPath(), L"") &&
               WaitUntil([&] { return !FindTopLevelWindows(process_.id(), kMainWindowClass).empty(); }, kStartMs);
    }
    DWORD id() const { return process_.id(); }
    // The quit request a second instance or the uninstaller sends; 0 is a clean end.
    bool Quit() {
        const auto windows = FindTopLevelWindows(process_.id(), kMainWindowClass);
        if (windows.empty()) return false;
        PostMessageW(windows.front(), WM_REMOTE_QUIT, 0, 0);
        return process_.WaitForExit(kStartMs) == std::optional<DWORD>(0);
    }
    ~Program() {
        if (process_.Running()) Quit();
    }

private:
    ChildProcess process_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return Fail("usage: demo_runner OUT_DIR [--stay]");
    g_out = argv[1];
    const bool stay = argc > 2 && std::wstring(argv[2]) == L"--stay";

    fakeshell::DoubleRegistration registration;
    if (!registration.ok()) return Fail("cannot register the UI Automation double");
    fakeshell::FakeShell shell;
    if (!shell.Start(desktop::TwoMonitorScenario())) {
        std::fwprintf(stderr, L"demo: fake shell: %ls\n", shell.LastError().c_str());
        return 1;
    }
    LayoutTargetProcess target;
    if (!target.Start()) return Fail("the foreground test window did not come up");
    Program program;
    if (!program.Start()) return Fail("the program did not come up");

    const RECT secondaries[] = {desktop::kHorizontalTaskbar, desktop::kVerticalTaskbar};
    std::vector<HWND> overlays;
    const bool presented = WaitUntil(
        [&] {
            overlays.clear();
            for (const RECT& taskbar : secondaries)
                if (HWND overlay = PresentedOverlay(program.id(), taskbar)) overlays.push_back(overlay);
            return overlays.size() == std::size(secondaries);
        },
        kOverlayWaitMs);
    if (!presented) {
        std::fprintf(stderr,
                     "demo: no overlay was presented on %zu of the %zu secondary taskbars within %lu s "
                     "(the program has %zu overlay windows)\n",
                     std::size(secondaries) - overlays.size(), std::size(secondaries),
                     static_cast<unsigned long>(kOverlayWaitMs / 1000),
                     FindTopLevelWindows(program.id(), desktop::kOverlayClass).size());
        return 1;
    }
    std::printf("demo: overlays presented on both secondary taskbars\n");
    std::fflush(stdout);
    Create(L"presented");
    if (!WaitUntil([] { return Exists(L"shot"); }, kPacingWaitMs)) return Fail("no screenshot was taken");

    std::vector<std::vector<uint32_t>> before;
    for (HWND overlay : overlays) before.push_back(Pixels(overlay));
    desktop::ClickOn(overlays.front());
    const auto requests = target.WaitForRequests(1, kLabelWaitMs);
    if (requests.empty()) return Fail("the click on the overlay sent no layout request to the foreground window");
    const wchar_t* label = LabelFor(requests.back().lParam);
    if (!shell.SetName(L"indicator-text", label)) return Fail("the indicator's text could not be changed");
    const bool relabelled = WaitUntil(
        [&] {
            for (size_t i = 0; i < overlays.size(); ++i)
                if (Pixels(overlays[i]) == before[i]) return false;
            return true;
        },
        kLabelWaitMs);
    if (!relabelled) return Fail("the overlays did not show the new label");
    std::wprintf(L"demo: click switched the foreground window to %ls; every overlay shows it\n", label);
    std::fflush(stdout);
    Create(L"clicked");
    if (!WaitUntil([] { return Exists(L"done"); }, kPacingWaitMs)) return Fail("no second screenshot was taken");

    if (stay) {
        std::printf("demo: running; hover, click and right-click the overlays\n");
        std::fflush(stdout);
        size_t seen = requests.size();
        while (!Exists(L"stop")) {
            const auto all = target.WaitForRequests(seen + 1, 200);
            if (all.size() > seen) {
                seen = all.size();
                shell.SetName(L"indicator-text", LabelFor(all.back().lParam));
            }
        }
    }
    if (!program.Quit()) return Fail("the program did not end cleanly on the quit request");
    std::printf("demo: the program ended cleanly on the quit request\n");
    return 0;
}
