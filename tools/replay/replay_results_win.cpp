#include "tools/replay/replay_results_win.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "overlay/overlay_rules.h"
#include "tools/replay/replay_placement_win.h"
#include "tools/replay/replay_text_win.h"

namespace replay {
namespace {
ElementRect Plain(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

const ReplayTaskbar* OwnerOf(const OverlayView& view, const DesktopFile& desktop, const fakeshell::FakeShell& shell) {
    const ReplayTaskbar* owner = nullptr;
    LONG best = 0;
    for (const ReplayTaskbar& t : desktop.taskbars) {
        const HWND window = shell.Taskbar(t.name);
        RECT r;
        if (!window || !GetWindowRect(window, &r)) continue;
        if (Overlap(view.rect, r) > best) {
            best = Overlap(view.rect, r);
            owner = &t;
        }
    }
    return owner;
}

std::wstring Named(const ReplayTaskbar& t) {
    return t.name + (t.handle.empty() ? L"" : L" (" + t.handle + L" in the report)");
}

// Where the report's DPIs differ from the test desktop's one DPI: the
// rectangle the program's own rules give for the report's DPIs, said to be
// computed, in `computed` for the comparison with the user's.
std::wstring AtReportDpi(const ReplayTaskbar& owner, const DesktopFile& desktop, const RunResult& result,
                         std::optional<RECT>& computed) {
    const ReplayTaskbar* primary = nullptr;
    size_t secondaryIndex = 0, index = 0;
    for (const ReplayTaskbar& t : desktop.taskbars) {
        if (t.kind == L"primary" && !primary) primary = &t;
        if (t.kind == L"secondary") {
            if (&t == &owner) secondaryIndex = index;
            ++index;
        }
    }
    const uint32_t primaryDpi = primary && primary->reportDpi ? primary->reportDpi : result.dpi;
    const uint32_t taskbarDpi = owner.reportDpi ? owner.reportDpi : result.dpi;
    if (primaryDpi == result.dpi && taskbarDpi == result.dpi) return {};
    const std::wstring dpis = L" (taskbar " + std::to_wstring(taskbarDpi) + L", primary " +
                              std::to_wstring(primaryDpi) + L"; the test desktop runs every monitor at " +
                              std::to_wstring(result.dpi) + L")";
    if (!result.reading || !result.reading->found || secondaryIndex >= result.reading->secondaries.size())
        return L"; at the report's DPIs" + dpis + L" not computed: the overlay shows the program's own label";
    computed = PlaceAtReportDpi(result.reading->indicator, primaryDpi, result.reading->secondaries[secondaryIndex],
                                owner.rect, taskbarDpi);
    if (!computed) return L"; at the report's DPIs" + dpis + L" the program would not place it";
    return L"; at the report's DPIs" + dpis + L" the program places it at " + ReportRect(*computed) +
           L" (computed)";
}

// The overlay the report lists on this taskbar, as the user had it.
std::wstring SeenBeside(const ReplayTaskbar& t, const DesktopFile& desktop, const RECT* replayed) {
    for (const SeenOverlay& seen : desktop.seen) {
        if (seen.taskbarHandle != t.handle) continue;
        std::wstring text = L"; the user's: " + ReportRect(seen.rect) + (seen.visible ? L"" : L" hidden");
        if (replayed) text += EqualRect(replayed, &seen.rect) ? L", the same" : L", differs";
        return text;
    }
    return {};
}

// Why the program rightly shows no overlay on a taskbar, as far as the test
// desktop tells: the program's own hiding rules over what it sees.
std::wstring MissingReason(HWND window, const DesktopFile& desktop) {
    if (!IsWindowVisible(window)) return L"its taskbar is hidden";
    RECT r{};
    GetWindowRect(window, &r);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) return L"no monitor found";
    if (!IsMostlyOnMonitor(Plain(r), Plain(info.rcMonitor)))
        return L"its taskbar stands mostly off its monitor (auto-hidden)";
    if (desktop.hasForeground && CoversMonitor(Plain(desktop.foreground), Plain(info.rcMonitor)))
        return L"a full-screen window stands in front on its monitor";
    return L"no reason the replay can tell";
}
}  // namespace

void PrintOverlayLines(const DesktopFile& desktop, const fakeshell::FakeShell& shell, const RunResult& result) {
    const bool primaryCut = std::any_of(desktop.taskbars.begin(), desktop.taskbars.end(),
                                        [](const ReplayTaskbar& t) { return t.kind == L"primary" && t.cut; });
    Print(L"overlays: " + std::to_wstring(result.overlays.size()));
    for (const OverlayView& view : result.overlays) {
        const ReplayTaskbar* owner = OwnerOf(view, desktop, shell);
        const std::wstring who = owner ? Named(*owner) : L"(no taskbar)";
        if ((owner && owner->cut) || primaryCut) {
            Print(L"overlay " + who + L" not reproduced: the report is cut inside " +
                  (primaryCut ? L"the primary taskbar's section" : L"this taskbar's section"));
            continue;
        }
        wchar_t hash[16];
        swprintf(hash, 16, L"%08X", view.pixels);
        std::optional<RECT> computed;
        const std::wstring atReportDpi = owner ? AtReportDpi(*owner, desktop, result, computed) : L"";
        Print(L"overlay " + who + L" " + ReportRect(view.rect) + result.texts + result.source + L" pixels=" + hash +
              atReportDpi + (owner ? SeenBeside(*owner, desktop, computed ? &*computed : &view.rect) : L""));
    }
    for (const ReplayTaskbar& t : desktop.taskbars) {
        const HWND window = shell.Taskbar(t.name);
        RECT r;
        if (t.kind != L"secondary" || !window || !GetWindowRect(window, &r)) continue;
        if (std::any_of(result.overlays.begin(), result.overlays.end(),
                        [&](const OverlayView& v) { return Overlap(v.rect, r) > 0; }))
            continue;
        Print(L"no overlay on " + Named(t) + L": " + MissingReason(window, desktop) + SeenBeside(t, desktop, nullptr));
    }
}

bool WritePlaces(const std::wstring& path, const std::vector<fakeshell::Monitor>& monitors,
                 const DesktopFile& desktop, const fakeshell::FakeShell& shell, const RunResult& result) {
    std::string text;
    const auto add = [&text](const std::wstring& kind, const std::wstring& name, const RECT& r) {
        char numbers[96];
        snprintf(numbers, sizeof numbers, " %ld %ld %ld %ld\n", static_cast<long>(r.left), static_cast<long>(r.top),
                 static_cast<long>(r.right), static_cast<long>(r.bottom));
        text += Utf8(kind + L" " + name) + numbers;
    };
    int secondary = 0;
    for (const fakeshell::Monitor& m : monitors)
        add(L"monitor", m.primary ? std::wstring(L"primary") : L"secondary-" + std::to_wstring(++secondary), m.rect);
    for (const ReplayTaskbar& t : desktop.taskbars) {
        RECT r;
        const HWND window = shell.Taskbar(t.name);
        if (window && IsWindowVisible(window) && GetWindowRect(window, &r)) add(L"taskbar", t.name, r);
    }
    if (result.reading && result.reading->found) add(L"indicator", L"primary", result.reading->indicator.buttonRect);
    for (const OverlayView& view : result.overlays) {
        const ReplayTaskbar* owner = OwnerOf(view, desktop, shell);
        add(L"overlay", owner ? owner->name : L"none", view.rect);
    }
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return ok != FALSE;
}

}  // namespace replay
