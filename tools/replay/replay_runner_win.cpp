// Runs the real program on a desktop described by a scenario and a desktop
// file (tools/replay/report_replay.py writes both from a diagnostics report)
// and prints what it shows: one line per overlay.
//
//   replay_runner.exe --scenario FILE [--desktop FILE] --out DIR [--shot] [--dump]
//   replay_runner.exe --print-scenario FILE
//
// --shot: once the overlays stand still, creates DIR\presented and waits for
//         DIR\shot (the caller's screenshot) before the program is stopped.
// --dump: then runs the program's --dump with APPDATA=DIR\appdata, so the
//         report of this very desktop lands in DIR\appdata\Vornik.Kestrola.
// --print-scenario: parses a scenario as the fake shell does and prints its
//         monitors, taskbars and elements, one quoted field after another.
//
// The desktop file's lines (words and numbers; strings quoted as in scenarios):
//   dpi N | value NAME N | locale NAME | layout HEX [active]
//   foreground L T R B [maximized] class="..." | taskbar NAME KIND HANDLE L T R B [dpi=N] [cut]
//   seen TASKBAR-HANDLE L T R B 1|0   (an overlay the report lists, visible or not)
// Everything set up here (registry values, layout keys, windows, the shell,
// the program) is taken back when the run ends.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/app_identity.h"
#include "layout/layout_label.h"
#include "support/fake_shell.h"
#include "support/layout_target_process.h"
#include "support/process.h"
#include "support/process_tree.h"
#include "tools/replay/replay_desktop_win.h"
#include "tools/replay/replay_indicator_win.h"
#include "tools/replay/replay_overlays_win.h"
#include "tools/replay/replay_results_win.h"
#include "tools/replay/replay_text_win.h"
#include "tools/shell_model/scenario_parser.h"

using namespace testsupport;
using namespace replay;

namespace {
constexpr DWORD kStartMs = 15000;
constexpr DWORD kOverlayWaitMs = 90000;
constexpr ULONGLONG kStillMs = 1000;  // overlays count once unchanged this long
constexpr ULONGLONG kGraceMs = 8000;
constexpr DWORD kShotWaitMs = 60000;
constexpr DWORD kDumpMs = 60000;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Touch(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

std::wstring Field(const fakeshell::OptionalText& text) { return text.isNull ? L"null" : fakeshell::Quote(text.text); }

void PrintElement(const fakeshell::Element& e, int depth) {
    Print(std::wstring(2 * static_cast<size_t>(depth), L' ') + L"element type=" + std::to_wstring(e.controlType) +
          L" class=" + Field(e.className) + L" name=" + Field(e.name) + L" id=" + Field(e.automationId) + L" fw=" +
          Field(e.frameworkId) + L" rect=" + ReportRect(e.rect) + (e.offscreen ? L" offscreen" : L"") +
          (e.hasText ? L" text" : L""));
    for (const fakeshell::Element& child : e.children) PrintElement(child, depth + 1);
}

int PrintScenario(const std::wstring& path) {
    const auto text = ReadText(path);
    if (!text) return Fail(L"cannot read " + path);
    std::vector<fakeshell::Taskbar> taskbars;
    std::vector<fakeshell::Monitor> monitors;
    std::wstring error;
    if (!fakeshell::ParseScenario(*text, taskbars, error) || !fakeshell::ParseScenarioMonitors(*text, monitors, error))
        return Fail(error);
    for (const fakeshell::Monitor& m : monitors)
        Print(L"monitor " + ReportRect(m.rect) + (m.primary ? L" primary" : L"") + L" dpi=" + std::to_wstring(m.dpi));
    for (const fakeshell::Taskbar& t : taskbars) {
        Print(L"taskbar " + fakeshell::Quote(t.name) + (t.kind == fakeshell::TaskbarKind::Primary ? L" primary" : L" secondary") +
              L" rect=" + ReportRect(t.rect) + (t.visible ? L"" : L" hidden") + L" title=" + Field(t.root.name));
        for (const fakeshell::Element& child : t.root.children) PrintElement(child, 1);
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring scenarioPath, desktopPath, out;
    bool shot = false, dump = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--print-scenario" && i + 1 < argc) return PrintScenario(argv[i + 1]);
        if (arg == L"--scenario" && i + 1 < argc) scenarioPath = argv[++i];
        else if (arg == L"--desktop" && i + 1 < argc) desktopPath = argv[++i];
        else if (arg == L"--out" && i + 1 < argc) out = argv[++i];
        else if (arg == L"--shot") shot = true;
        else if (arg == L"--dump") dump = true;
        else return Fail(L"usage: replay_runner --scenario FILE [--desktop FILE] --out DIR [--shot] [--dump]");
    }
    if (scenarioPath.empty() || out.empty()) return Fail(L"--scenario and --out are needed");

    const auto scenario = ReadText(scenarioPath);
    if (!scenario) return Fail(L"cannot read " + scenarioPath);
    std::vector<fakeshell::Taskbar> model;
    std::vector<fakeshell::Monitor> monitors;
    std::wstring error;
    if (!fakeshell::ParseScenario(*scenario, model, error) ||
        !fakeshell::ParseScenarioMonitors(*scenario, monitors, error))
        return Fail(L"scenario: " + error);
    DesktopFile desktop;
    if (!desktopPath.empty()) {
        const auto text = ReadText(desktopPath);
        if (!text) return Fail(L"cannot read " + desktopPath);
        if (!ParseDesktop(*text, desktop, error)) return Fail(L"desktop: " + error);
    }
    if (desktop.taskbars.empty()) {
        // A scenario of the tests: its own names stand for the report's.
        for (const fakeshell::Taskbar& t : model)
            desktop.taskbars.push_back({t.name, t.kind == fakeshell::TaskbarKind::Primary ? L"primary" : L"secondary",
                                        L"", t.rect});
    }

    // What the test desktop cannot be told to do, found by asking it.
    std::vector<std::wstring> notes;
    const HDC screen = GetDC(nullptr);
    const UINT dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
    if (desktop.dpi && desktop.dpi != dpi)
        notes.push_back(L"the desktop runs at DPI " + std::to_wstring(dpi) + L", not " + std::to_wstring(desktop.dpi));
    for (const fakeshell::Monitor& m : monitors)
        if (m.dpi && m.dpi != dpi)
            notes.push_back(L"monitor " + ReportRect(m.rect) + L": DPI " + std::to_wstring(m.dpi) + L" in the report, " +
                            std::to_wstring(dpi) + L" here (Wine has one DPI for every monitor)");

    std::vector<std::unique_ptr<UserDword>> values;
    for (const auto& [name, value] : desktop.values) {
        const bool theme = name == L"SystemUsesLightTheme" || name == L"AppsUseLightTheme" ||
                           name == L"ColorPrevalence" || name == L"EnableTransparency";
        values.push_back(std::make_unique<UserDword>(theme ? kPersonalizeKey : kAdvancedKey, name, value));
    }
    if (std::none_of(desktop.values.begin(), desktop.values.end(),
                     [](const auto& v) { return v.first == L"SystemUsesLightTheme"; }))
        values.push_back(std::make_unique<UserDword>(kPersonalizeKey, L"SystemUsesLightTheme", 0));

    std::vector<std::unique_ptr<LayoutKey>> layoutKeys;
    for (const auto& layout : desktop.layouts) {
        wchar_t name[24];
        swprintf(name, 24, L"%08llX", static_cast<unsigned long long>(layout.first & 0xFFFFFFFFu));
        layoutKeys.push_back(std::make_unique<LayoutKey>(name));
    }
    if (!desktop.layouts.empty()) {
        HKL present[64];
        const int count = GetKeyboardLayoutList(64, present);
        const HKL active = GetKeyboardLayout(0);
        for (const auto& layout : desktop.layouts) {
            const bool found = std::any_of(present, present + std::max(count, 0), [&](HKL h) {
                return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h)) == layout.first;
            });
            wchar_t hex[24];
            swprintf(hex, 24, L"%08llX", static_cast<unsigned long long>(layout.first));
            if (!found) notes.push_back(std::wstring(L"layout ") + hex + L" is not installed on the test desktop");
            if (layout.second && static_cast<uint64_t>(reinterpret_cast<uintptr_t>(active)) != layout.first)
                notes.push_back(std::wstring(L"the active layout is ") + hex + L" in the report, not here");
        }
    }

    fakeshell::DoubleRegistration registration;
    if (!registration.ok()) return Fail(L"cannot register the UI Automation double");
    fakeshell::FakeShell shell;
    if (!shell.StartFile(scenarioPath)) return Fail(L"fake shell: " + shell.LastError());

    LayoutTargetProcess foreground;
    if (desktop.hasForeground) {
        if (!foreground.Start(desktop.foregroundClass)) return Fail(L"the foreground window did not come up");
        const RECT& r = desktop.foreground;
        SetWindowPos(foreground.top(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (desktop.maximized) ShowWindowAsync(foreground.top(), SW_MAXIMIZE);
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(foreground.top(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
        RECT placed{};
        GetWindowRect(foreground.top(), &placed);
        if (!EqualRect(&placed, &r))
            notes.push_back(L"the foreground window stands at " + ReportRect(placed) + L", not " + ReportRect(r));
    }

    fakeshell::DoubleControl control;
    HWND primary = nullptr;
    for (const ReplayTaskbar& t : desktop.taskbars)
        if (t.kind == L"primary") primary = shell.Taskbar(t.name);
    control.ResetCounts();
    ChildProcess program;
    if (!program.Start(ProgramPath(), L"") ||
        !WaitUntil([&] { return !FindTopLevelWindows(program.id(), kMainWindowClass).empty(); }, kStartMs))
        return Fail(L"the program did not come up");

    // Every visible secondary taskbar should get an overlay; whatever shows,
    // it must stand still (place and pixels) for a second before it counts.
    size_t expected = 0;
    for (const ReplayTaskbar& t : desktop.taskbars) {
        const HWND window = shell.Taskbar(t.name);
        expected += t.kind == L"secondary" && window && IsWindowVisible(window);
    }
    // A taskbar may rightly stay without one (a full-screen window in front,
    // a hidden taskbar): fewer overlays count once they have stood still for
    // the grace time.
    // The times count from the start of the reader's second pass over the
    // primary taskbar: by then its first snapshot is published, so overlays
    // seen standing still after it are not the program's start-up state, on a
    // busy machine too.
    const auto primarySearches = [&] {
        LONG n = 0;
        for (const fakeshell::Call call : {fakeshell::Call::FindFirst, fakeshell::Call::FindFirstBuildCache,
                                             fakeshell::Call::FindAll, fakeshell::Call::FindAllBuildCache})
            n += control.Count(call, primary);
        return n;
    };
    std::vector<OverlayView> last;
    ULONGLONG passSeen = 0;
    ULONGLONG unchangedSince = GetTickCount64();
    const bool settled = WaitUntil(
        [&] {
            const std::vector<OverlayView> now = Overlays(program.id());
            const ULONGLONG tick = GetTickCount64();
            if (!(now == last)) unchangedSince = tick;
            last = now;
            if (!passSeen && (!primary || !control.ok() || primarySearches() >= 2)) passSeen = tick;
            if (!passSeen) return false;
            const ULONGLONG still = tick - std::max(unchangedSince, passSeen);
            return still >= kStillMs && (now.size() >= expected || tick - passSeen > kGraceMs);
        },
        kOverlayWaitMs);
    if (!settled)
        notes.push_back(L"the overlays did not settle within " + std::to_wstring(kOverlayWaitMs / 1000) +
                        L" s; the last ones seen follow");

    // The overlay's text cannot be read back from its window: the reader's own
    // scan of the same desktop gives the lines the program draws or, when it
    // finds none, the program shows its own label for the active layout.
    std::vector<HWND> secondaries;
    for (const ReplayTaskbar& t : desktop.taskbars)
        if (t.kind == L"secondary") secondaries.push_back(shell.Taskbar(t.name));
    const IndicatorReading reading = ReadIndicatorAsTheProgram(model, secondaries);
    std::wstring texts, source;
    const std::wstring primaryLost = PrimaryNotReproduced(desktop);
    if (!primaryLost.empty()) {
        // What the scan finds here is what was left of the section, not the
        // user's taskbar.
        Print(L"indicator: not in the report: " + primaryLost);
    } else if (reading.found) {
        for (const IndicatorLine& line : reading.indicator.lines) texts += L" " + DisplayQuote(line.text);
        source = L" (the primary indicator's lines as the program reads them)";
        Print(L"indicator: " + DescribeStyle(reading.indicator.style));
    } else {
        const WORD language = LOWORD(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)));
        wchar_t languageHex[8];
        swprintf(languageHex, 8, L"%04X", language);
        texts = L" " + DisplayQuote(MakeLayoutLabel(language));
        source = std::wstring(L" (the program's label for language ") + languageHex + L")";
        Print(L"indicator not found: " + reading.whyNotFound + L"; the overlays show the program's own label");
    }

    const RunResult result{last, texts, source, dpi, &reading, &model};
    PrintOverlayLines(desktop, shell, result);
    for (const std::wstring& note : notes) Print(L"cannot reproduce: " + note);

    if (shot) {
        if (!WritePlaces(out + L"\\places.txt", monitors, desktop, shell, result)) Print(L"replay: no places.txt");
        Touch(out + L"\\presented");
        if (!WaitUntil([&] { return Exists(out + L"\\shot"); }, kShotWaitMs)) Print(L"replay: no screenshot was taken");
    }
    if (dump) {
        const std::wstring appData = out + L"\\appdata";
        CreateDirectoryW(appData.c_str(), nullptr);
        ChildProcess report;
        if (!report.Start(ProgramPath(), L"--dump", {L"APPDATA=" + appData})) return Fail(L"--dump did not start");
        ChildProcessReaper notepads(report.id(), L"notepad.exe");
        if (report.WaitForExit(kDumpMs) != std::optional<DWORD>(0)) return Fail(L"--dump did not end with 0");
        notepads.Find();
    }

    for (HWND main : FindTopLevelWindows(program.id(), kMainWindowClass)) PostMessageW(main, WM_REMOTE_QUIT, 0, 0);
    if (program.WaitForExit(kStartMs) != std::optional<DWORD>(0)) return Fail(L"the program did not quit with 0");
    return settled ? 0 : 3;
}
