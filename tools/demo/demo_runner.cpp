// Shows the program at work for `make demo` (tools/demo.sh takes the
// screenshots): on three monitors side by side (tools/demo/three-monitors.sh),
// each with a wallpaper of its own and a visible edge, it registers the UI
// Automation double, shows the primary taskbar on the first monitor, a
// horizontal secondary taskbar on the second and a vertical one on the third,
// and a foreground test window; starts the real program, waits until an
// overlay is presented on every secondary taskbar, clicks one and waits until
// every overlay shows the new label.
//
//   demo_runner.exe OUT_DIR [--stay]
//
// Files in OUT_DIR pace the run: the runner writes "places.txt" (the
// rectangles the README picture enlarges) and creates "presented", waits for
// "shot" (the first screenshot taken), then creates "clicked" and waits for
// "done". With --stay it keeps the desktop until "stop" exists, clicking an
// overlay every few seconds and turning each layout request of the test window
// into the indicator's new text.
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

using namespace testsupport;

namespace {
// Limit for every start and stop wait: the wallpaper thread's ready event and its exit, the
// program's main window appearing, and the program's exit after the quit request.
constexpr DWORD kStartMs = 15000;
// Time allowed for both secondary taskbars to show an overlay with text; the failure message
// reports it in whole seconds (30).
constexpr DWORD kOverlayWaitMs = 30000;
// Used twice after the click: for the first layout request to reach the test window, and for every
// overlay's pixels to change.
constexpr DWORD kLabelWaitMs = 10000;
// How long to wait for the screenshot side to create "shot" and then "done".
constexpr DWORD kPacingWaitMs = 120000;
// Interval between overlay clicks in --stay mode.
constexpr DWORD kStayClickMs = 3000;
// A pixel counts as text when its brightest channel reaches this level; PresentedOverlay uses it
// to tell an overlay that has drawn its label from one that is shown but still blank.
constexpr uint8_t kTextBrightness = 0xC0;  // the indicator's white text on the dark bar

// Three 640 x 480 monitors side by side, the left one primary.
constexpr int kMonitorWidth = 640, kMonitorHeight = 480, kMonitors = 3;
// Must stay equal to the "indicator" button's rect in kScenario; it is written to places.txt under
// that name.
constexpr RECT kPrimaryIndicator = {472, 432, 520, 480};
// Same rect as the horizontal taskbar in kScenario; an overlay counts for this taskbar only when
// its window rect lies wholly inside.
constexpr RECT kHorizontalTaskbar = {640, 432, 1280, 480};
// The right 72 pixels of the third monitor (x 1280 to 1920), the vertical taskbar's rect in
// kScenario.
constexpr RECT kVerticalTaskbar = {1848, 0, 1920, 480};

// Scenario text for the fake shell: refs "indicator" and "indicator-text" on
// the primary taskbar.
constexpr wchar_t kScenario[] = LR"S(# The taskbars as Windows 11 24H2 builds them (tools/fake_shell/scenarios/windows11-24h2.scenario).
# Monitor 1: the primary taskbar, its tray buttons directly under the input site pane.
taskbar primary primary rect=0,432,640,480
  element class=Windows.UI.Input.InputSite.WindowClass type=pane rect=0,432,640,480
    element class=Taskbar.TaskbarFrameAutomationPeer id=TaskbarFrame type=pane rect=0,432,376,480
      element class=Taskbar.ItemsRepeater id=TaskbarFrameRepeater type=group rect=120,432,312,480
        element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Editor type=button name="Editor" rect=120,432,216,480
        element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Browser type=button name="Browser" rect=216,432,312,480
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Show Hidden Icons" rect=400,432,424,480
      element class=TextBlock id=InnerTextBlock type=text name="\uE971" rect=404,446,420,466 font="Segoe Fluent Icons" size=9 weight=400 color=0xFFFFFF
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Tray Input Indicator Japanese Mode\u000D\u000A\u000D\u000ARight-click for more options" rect=424,432,472,480 ref=ime-mode
      element class=TextBlock id=InnerTextBlock type=text name="\uE97E" rect=438,446,458,466 font="Segoe Fluent Icons" size=12 weight=400 color=0xFFFFFF
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Tray Input Indicator English (United States)" rect=472,432,520,480 ref=indicator
      element class=TextBlock id=InnerTextBlock type=text name="ENG" rect=481,446,511,466 font="Segoe UI" size=9 weight=400 color=0xFFFFFF ref=indicator-text
    element class=SystemTray.AccentButton id=SystemTrayIcon type=button name="Network Internet access" rect=520,432,544,480
    element class=SystemTray.OmniButtonLeft id=SystemTrayIcon type=button name="Volume 50%" rect=544,432,564,480 ref=volume
    element class=SystemTray.OmniButtonCenter id=SystemTrayIcon type=button name="Clock 12:00 \u200E18.\u200E12.\u200E2026" rect=564,432,624,480 ref=clock
      element class=TextBlock id=InnerTextBlock type=text name="12:00" rect=574,436,614,454 font="Segoe UI" size=9 weight=400 color=0xFFFFFF
      element class=TextBlock id=InnerTextBlock type=text name="\u200E18.\u200E12.\u200E2026" rect=566,456,622,474 font="Segoe UI" size=9 weight=400 color=0xFFFFFF
    element class=SystemTray.OmniButtonRight id=SystemTrayIcon type=button name="Notifications" rect=624,432,632,480
    element class=SystemTray.ShowDesktopButton id=SystemTrayIcon type=button name="Show Desktop" rect=632,432,640,480
  element class=TrayNotifyWnd type=pane fw=Win32
  element class=ReBarWindow32 type=pane fw=Win32
    element class=MSTaskSwWClass type=pane name="Running applications" fw=Win32
# Monitor 2: a secondary taskbar along the bottom, with only its clock in the tray.
taskbar horizontal secondary rect=640,432,1280,480
  element class=Windows.UI.Input.InputSite.WindowClass type=pane rect=640,432,1280,480
    element class=Taskbar.TaskbarFrameAutomationPeer id=TaskbarFrame type=pane rect=640,432,1100,480
      element class=Taskbar.ItemsRepeater id=TaskbarFrameRepeater type=group rect=800,432,992,480
        element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Editor type=button name="Editor" rect=800,432,896,480
        element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Browser type=button name="Browser" rect=896,432,992,480
    element class=SystemTray.OmniButton id=SystemTrayIcon type=button name="Clock 12:00 \u200E18.\u200E12.\u200E2026" rect=1176,432,1272,480
# Monitor 3: a secondary taskbar along the right edge.
taskbar vertical secondary rect=1848,0,1920,480
  element class=Windows.UI.Input.InputSite.WindowClass type=pane rect=1848,0,1920,480
    element class=Taskbar.TaskbarFrameAutomationPeer id=TaskbarFrame type=pane rect=1848,0,1920,300
      element class=Taskbar.ItemsRepeater id=TaskbarFrameRepeater type=group rect=1848,100,1920,244
        element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Editor type=button name="Editor" rect=1848,100,1920,172
        element class=Taskbar.TaskListButtonAutomationPeer id=Appid.Browser type=button name="Browser" rect=1848,172,1920,244
    element class=SystemTray.OmniButton id=SystemTrayIcon type=button name="Clock 12:00 \u200E18.\u200E12.\u200E2026" rect=1848,408,1920,456
)S";

// OUT_DIR from the command line, set once at the start of wmain before any pacing file is touched.
std::wstring g_out;

std::wstring OutFile(const wchar_t* name) { return g_out + L"\\" + name; }
// Any file or directory of that name counts; only existence matters, never content.
bool Exists(const wchar_t* name) { return GetFileAttributesW(OutFile(name).c_str()) != INVALID_FILE_ATTRIBUTES; }
void Create(const wchar_t* name) {
    // CREATE_ALWAYS replaces an existing file, so the marker is always empty; a failure to create
    // it is silent and shows up as a timeout on the other side.
    HANDLE file = CreateFileW(OutFile(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

// Returns the exit code 1 so that wmain can write `return Fail(...)`.
int Fail(const char* message) {
    std::fprintf(stderr, "demo: %s\n", message);
    return 1;
}

bool Inside(const RECT& inner, const RECT& outer) {
    // The inner rect must also be non-empty, so a zero-width or zero-height window never counts as
    // inside.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom && inner.right > inner.left && inner.bottom > inner.top;
}

// The program's visible overlay over a taskbar, with its text on screen.
HWND PresentedOverlay(DWORD processId, const RECT& taskbar) {
    // Takes the first candidate that fits; an overlay outside the taskbar, or one with no pixel at
    // kTextBrightness yet, is passed over and found on a later poll.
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
    // An empty vector when the window rect cannot be read, which never equals a real capture taken
    // before.
    return GetWindowRect(window, &r) ? desktop::CaptureScreen(r) : std::vector<uint32_t>{};
}

// A wallpaper for each monitor, below every other window: its own colours, a
// dark edge where one monitor ends and the next begins, and its name.
struct Wallpaper {
    // Colours of the first and last horizontal band of the gradient.
    COLORREF top, bottom;
    const wchar_t* name;
};
// One entry per monitor, left to right. Run passes each entry's address as the window's creation
// parameter, so the array must outlive the windows, as this namespace-scope constant does.
constexpr Wallpaper kWallpapers[kMonitors] = {
    {RGB(0x1F, 0x4E, 0x79), RGB(0x5B, 0x9B, 0xD5), L"Monitor 1 (primary)"},
    {RGB(0x38, 0x57, 0x23), RGB(0x70, 0xAD, 0x47), L"Monitor 2 (secondary)"},
    {RGB(0x7F, 0x3F, 0x00), RGB(0xED, 0x7D, 0x31), L"Monitor 3 (secondary)"},
};
constexpr wchar_t kWallpaperClass[] = L"Kestrola.Demo.Wallpaper";
// Width in pixels of the dark border drawn on each side of every wallpaper.
constexpr int kEdge = 4;

COLORREF Blend(COLORREF a, COLORREF b, int step, int steps) {
    // Integer interpolation per channel: step 0 gives a, step equal to steps gives b. For example,
    // red 0x1F to 0x5B at step 47 of 47 gives 0x5B. steps must not be 0.
    auto mix = [&](int x, int y) { return x + (y - x) * step / steps; };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

void PaintWallpaper(HWND window, const Wallpaper& wallpaper) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    // Bands 0 to 47 blended over 47 steps make the first band exactly top and the last exactly
    // bottom; at 480 px each band is 10 px high.
    constexpr int kBands = 48;
    for (int band = 0; band < kBands; ++band) {
        RECT r = {client.left, client.bottom * band / kBands, client.right, client.bottom * (band + 1) / kBands};
        HBRUSH brush = CreateSolidBrush(Blend(wallpaper.top, wallpaper.bottom, band, kBands - 1));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    HBRUSH edge = CreateSolidBrush(RGB(0x10, 0x10, 0x10));
    const RECT sides[] = {{0, 0, client.right, kEdge},
                          {0, client.bottom - kEdge, client.right, client.bottom},
                          {0, 0, kEdge, client.bottom},
                          {client.right - kEdge, 0, client.right, client.bottom}};
    for (const RECT& side : sides) FillRect(dc, &side, edge);
    DeleteObject(edge);
    // The negative height asks for a character height of 36 pixels.
    HFONT font = CreateFontW(-36, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Segoe UI");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
    // The rect stops 72 px short of the right edge, the vertical taskbar's width, so the centred
    // name stays clear of that bar on the third monitor.
    RECT text = {client.left, 24, client.right - 72, 84};
    DrawTextW(dc, wallpaper.name, -1, &text, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    // The previous font goes back into the DC before the new one is deleted, since a selected font
    // must not be deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    EndPaint(window, &paint);
}

LRESULT CALLBACK WallpaperProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_NCCREATE:
        // WM_NCCREATE carries the Wallpaper pointer from CreateWindowExW's last argument; storing
        // it here lets WM_PAINT read it. The break lets DefWindowProcW handle the message too, as
        // creation needs.
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
        break;
    case WM_PAINT:
        PaintWallpaper(window, *reinterpret_cast<const Wallpaper*>(GetWindowLongPtrW(window, GWLP_USERDATA)));
        return 0;
    case WM_MOUSEACTIVATE:
        // Clicks never activate a wallpaper, so the foreground stays with the test window whose
        // layout requests the run watches.
        return MA_NOACTIVATE;
    case WM_WINDOWPOSCHANGING:
        // Every z-order change is turned into a move to the bottom, keeping taskbars, overlays and
        // the test window above the wallpapers.
        reinterpret_cast<WINDOWPOS*>(l)->hwndInsertAfter = HWND_BOTTOM;
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

// The wallpapers' own thread paints them while the runner waits.
class Wallpapers {
public:
    bool Show() {
        // Manual-reset event that the thread signals only after all three windows exist and have
        // painted.
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &Wallpapers::Run, ready, 0, &threadId_);
        // If the thread fails to create a window, it returns without signalling, so this wait
        // times out and Show reports false.
        const bool ok = thread_ && WaitForSingleObject(ready, kStartMs) == WAIT_OBJECT_0;
        CloseHandle(ready);
        return ok;
    }
    ~Wallpapers() {
        if (!thread_) return;
        // WM_QUIT in the thread's queue ends its GetMessageW loop, after which the thread destroys
        // its windows; the wait is bounded by kStartMs.
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(thread_, kStartMs);
        CloseHandle(thread_);
    }

private:
    static DWORD WINAPI Run(void* ready) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = WallpaperProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWallpaperClass;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        RegisterClassW(&windowClass);
        std::vector<HWND> windows;
        for (int i = 0; i < kMonitors; ++i) {
            // Each window covers one 640 x 480 monitor at x = i * 640. WS_EX_TOOLWINDOW keeps it
            // off the taskbar, and WS_EX_NOACTIVATE keeps it from taking the foreground.
            windows.push_back(CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kWallpaperClass, L"",
                                              WS_POPUP | WS_VISIBLE, i * kMonitorWidth, 0, kMonitorWidth,
                                              kMonitorHeight, nullptr, nullptr, windowClass.hInstance,
                                              const_cast<Wallpaper*>(&kWallpapers[i])));
        }
        // A single failed window ends the thread before the ready event, which Show reads as
        // failure.
        for (HWND window : windows)
            if (!window) return 1;
        // UpdateWindow paints each wallpaper at once, so the wallpapers are drawn before the ready
        // event tells Show to go on.
        for (HWND window : windows) UpdateWindow(window);
        SetEvent(static_cast<HANDLE>(ready));
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        // Windows are destroyed on this thread because DestroyWindow works only from the thread
        // that created them.
        for (HWND window : windows) DestroyWindow(window);
        return 0;
    }

    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
};

void WriteRect(FILE* file, const char* name, const RECT& r) {
    // One line per rect, its name followed by left, top, right and bottom, e.g. "indicator 472 432
    // 520 480".
    std::fprintf(file, "%s %ld %ld %ld %ld\n", name, r.left, r.top, r.right, r.bottom);
}

// The places the README picture enlarges, in screen pixels.
bool WritePlaces(const std::vector<HWND>& overlays) {
    FILE* file = _wfopen(OutFile(L"places.txt").c_str(), L"w");
    if (!file) return false;
    WriteRect(file, "indicator", kPrimaryIndicator);
    // Overlays are numbered from 1 in the order found: horizontal taskbar first, then vertical. An
    // overlay whose rect cannot be read is left out, but its number is not reused.
    for (size_t i = 0; i < overlays.size(); ++i) {
        RECT r;
        const std::string name = "overlay" + std::to_string(i + 1);
        if (GetWindowRect(overlays[i], &r)) WriteRect(file, name.c_str(), r);
    }
    std::fclose(file);
    return true;
}

class Program {
public:
    bool Start() {
        // Succeeds only when a top-level window of kMainWindowClass owned by the child appears
        // within kStartMs, not merely when the process starts.
        return process_.Start(ProgramPath(), L"") &&
               WaitUntil([&] { return !FindTopLevelWindows(process_.id(), kMainWindowClass).empty(); }, kStartMs);
    }
    DWORD id() const { return process_.id(); }
    // The quit request a second instance or the uninstaller sends; 0 is a clean end.
    bool Quit() {
        // Without a main window there is nothing to post to, so Quit reports failure; it succeeds
        // only on exit code 0 within kStartMs.
        const auto windows = FindTopLevelWindows(process_.id(), kMainWindowClass);
        if (windows.empty()) return false;
        PostMessageW(windows.front(), WM_REMOTE_QUIT, 0, 0);
        return process_.WaitForExit(kStartMs) == std::optional<DWORD>(0);
    }
    ~Program() {
        // On any early return from wmain, a program still running is asked to quit the same way;
        // the result is ignored here.
        if (process_.Running()) Quit();
    }

private:
    ChildProcess process_;
};

}  // namespace

// Setup runs in order: wallpapers first, then UI Automation registration, fake shell, test window
// and the program. Locals are destroyed in reverse order, so on every return the program quits
// first and the wallpapers go last.
int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return Fail("usage: demo_runner OUT_DIR [--stay]");
    g_out = argv[1];
    // Only the second argument is checked for --stay; anything else there is ignored.
    const bool stay = argc > 2 && std::wstring(argv[2]) == L"--stay";

    Wallpapers wallpapers;
    if (!wallpapers.Show()) return Fail("the wallpapers did not come up");
    fakeshell::DoubleRegistration registration;
    if (!registration.ok()) return Fail("cannot register the UI Automation double");
    fakeshell::FakeShell shell;
    if (!shell.Start(kScenario)) {
        std::fwprintf(stderr, L"demo: fake shell: %ls\n", shell.LastError().c_str());
        return 1;
    }
    LayoutTargetProcess target;
    if (!target.Start()) return Fail("the foreground test window did not come up");
    Program program;
    if (!program.Start()) return Fail("the program did not come up");

    // This order fixes the numbering in places.txt and makes the horizontal taskbar's overlay the
    // one clicked first.
    const RECT secondaries[] = {kHorizontalTaskbar, kVerticalTaskbar};
    std::vector<HWND> overlays;
    const bool presented = WaitUntil(
        [&] {
            // Each poll rebuilds the list from scratch, so success needs both taskbars' overlays
            // found in the same pass.
            overlays.clear();
            for (const RECT& taskbar : secondaries)
                if (HWND overlay = PresentedOverlay(program.id(), taskbar)) overlays.push_back(overlay);
            return overlays.size() == std::size(secondaries);
        },
        kOverlayWaitMs);
    if (!presented) {
        // Reports how many taskbars lack an overlay and how many overlay windows the program has,
        // hidden ones included.
        std::fprintf(stderr,
                     "demo: no overlay was presented on %zu of the %zu secondary taskbars within %lu s "
                     "(the program has %zu overlay windows)\n",
                     std::size(secondaries) - overlays.size(), std::size(secondaries),
                     static_cast<unsigned long>(kOverlayWaitMs / 1000),
                     FindTopLevelWindows(program.id(), desktop::kOverlayClass).size());
        return 1;
    }
    std::printf("demo: overlays presented on both secondary taskbars, on monitors 2 and 3\n");
    std::fflush(stdout);
    if (!WritePlaces(overlays)) return Fail("places.txt could not be written");
    // "presented" lets the screenshot side take its first picture; the run goes on only once it
    // answers with "shot".
    Create(L"presented");
    if (!WaitUntil([] { return Exists(L"shot"); }, kPacingWaitMs)) return Fail("no screenshot was taken");

    // Captures taken now are the reference for seeing that each overlay has redrawn after the
    // label change.
    std::vector<std::vector<uint32_t>> before;
    for (HWND overlay : overlays) before.push_back(Pixels(overlay));
    desktop::ClickOn(overlays.front());
    const auto requests = target.WaitForRequests(1, kLabelWaitMs);
    if (requests.empty()) return Fail("the click on the overlay sent no layout request to the foreground window");
    // The last request wins if the click produced several.
    const wchar_t* label = LabelFor(requests.back().lParam);
    // Changing the primary indicator's text in the fake shell is what the overlays are expected to
    // mirror.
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
        std::printf("demo: running; an overlay is clicked every few seconds\n");
        std::fflush(stdout);
        // Starts past the requests already handled, so only new ones change the indicator text.
        size_t seen = requests.size();
        // Starting at 1 makes the first click in this loop hit the second overlay; later clicks
        // alternate between the two.
        size_t next = 1;
        ULONGLONG clickAt = GetTickCount64() + kStayClickMs;
        while (!Exists(L"stop")) {
            if (GetTickCount64() >= clickAt) {
                desktop::ClickOn(overlays[next++ % overlays.size()]);
                clickAt = GetTickCount64() + kStayClickMs;
            }
            // Waiting up to 200 ms for one more request also paces the polling of "stop"; the
            // result is used as the full list of requests so far.
            const auto all = target.WaitForRequests(seen + 1, 200);
            if (all.size() > seen) {
                seen = all.size();
                // A failed text change is ignored in this mode; the next request tries again.
                shell.SetName(L"indicator-text", LabelFor(all.back().lParam));
            }
        }
    }
    // Ending through the quit request keeps the run's exit code tied to a clean exit of the
    // program.
    if (!program.Quit()) return Fail("the program did not end cleanly on the quit request");
    std::printf("demo: the program ended cleanly on the quit request\n");
    return 0;
}
