#include "tools/replay/replay_results_win.h"

#include <algorithm>

#include "overlay/overlay_rules.h"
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
        Print(L"overlay " + who + L" " + ReportRect(view.rect) + result.texts + result.source + L" pixels=" + hash +
              (owner ? SeenBeside(*owner, desktop, &view.rect) : L""));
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

}  // namespace replay
