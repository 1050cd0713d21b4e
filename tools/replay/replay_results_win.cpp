/*
 * Turns a replay run into printed verdict lines and a places file. Each overlay on screen is
 * assigned to the test taskbar it overlaps most. It is then printed with its rectangle, pixel
 * hash, a recomputation at the report's DPIs, a note on the foreground window's style and a
 * comparison with the overlay the user saw. Each secondary taskbar with no overlapping overlay
 * gets the first hiding rule the test desktop shows, or a DPI recomputation when none applies. A
 * report that is cut or unread in the primary's section, or in the taskbar's own section, turns
 * that line into "not reproduced".
 */
#include "tools/replay/replay_results_win.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "overlay/overlay_rules.h"
#include "reader/tray_decisions.h"
#include "tools/replay/replay_placement_win.h"
#include "tools/replay/replay_text_win.h"

namespace replay {
namespace {
ElementRect Plain(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Picks the taskbar whose window overlaps the overlay most. The strict comparison keeps the
// earlier taskbar on a tie, and no overlap at all gives null. Taskbars with no window on the test
// desktop are skipped.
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
    // A taskbar named right with handle H reads "right (H in the report)"; without a handle it is
    // just the name.
    return t.name + (t.handle.empty() ? L"" : L" (" + t.handle + L" in the report)");
}

bool HasTrayElementAt(const fakeshell::Element& e, int32_t start, bool vertical) {
    // Searches the whole subtree for an element that matches on four counts: its class starts with
    // the tray prefix, it is not off-screen, its rectangle is non-empty, and its leading edge (top
    // when vertical, left otherwise) is exactly `start`.
    const bool tray = e.className.text.compare(0, wcslen(kTrayClassPrefix), kTrayClassPrefix) == 0;
    if (tray && !e.offscreen && e.rect.right > e.rect.left && e.rect.bottom > e.rect.top &&
        (vertical ? e.rect.top : e.rect.left) == start)
        return true;
    return std::any_of(e.children.begin(), e.children.end(),
                       [&](const fakeshell::Element& child) { return HasTrayElementAt(child, start, vertical); });
}

// The reader's entry as it reads at the taskbar's DPI in the report: a tray
// start that no tray element gives is the tray margin before the far edge,
// scaled by the DPI of the taskbar.
SecondaryTaskbarInfo AtTaskbarDpi(SecondaryTaskbarInfo entry, const ReplayTaskbar& owner, const RunResult& result,
                                  uint32_t taskbarDpi) {
    // Only a tray start equal to the fallback margin at the test desktop's DPI is rescaled, and
    // only when no tray element of the owner's model taskbar really starts there. With farEdge
    // 1900, a trayStart of 1900 - trayMargin(result.dpi) becomes 1900 - trayMargin(taskbarDpi).
    if (!entry.valid || !result.model || entry.trayStart != entry.farEdge - trayMargin(result.dpi)) return entry;
    for (const fakeshell::Taskbar& t : *result.model)
        if (t.name == owner.name && HasTrayElementAt(t.root, entry.trayStart, entry.vertical)) return entry;
    entry.trayStart = entry.farEdge - trayMargin(taskbarDpi);
    return entry;
}

// Where the report's DPIs differ from the test desktop's one DPI: the
// rectangle the program's own rules give for the report's DPIs, said to be
// computed, in `computed` for the comparison with the user's.
std::wstring AtReportDpi(const ReplayTaskbar& owner, const DesktopFile& desktop, const RunResult& result,
                         std::optional<RECT>& computed) {
    const ReplayTaskbar* primary = nullptr;
    size_t secondaryIndex = 0, index = 0;
    // The first primary gives the primary's DPI. The owner's position among the secondary
    // taskbars, in file order, indexes the reader's secondaries, and it stays 0 when the owner is
    // not a secondary.
    for (const ReplayTaskbar& t : desktop.taskbars) {
        if (t.kind == L"primary" && !primary) primary = &t;
        if (t.kind == L"secondary") {
            if (&t == &owner) secondaryIndex = index;
            ++index;
        }
    }
    // A report DPI of 0 (not given) stands for the test desktop's. When both DPIs match the
    // desktop's there is nothing to recompute: the result is empty and `computed` is left as it
    // was.
    const uint32_t primaryDpi = primary && primary->reportDpi ? primary->reportDpi : result.dpi;
    const uint32_t taskbarDpi = owner.reportDpi ? owner.reportDpi : result.dpi;
    if (primaryDpi == result.dpi && taskbarDpi == result.dpi) return {};
    const std::wstring dpis = L" (taskbar " + std::to_wstring(taskbarDpi) + L", primary " +
                              std::to_wstring(primaryDpi) + L"; the test desktop runs every monitor at " +
                              std::to_wstring(result.dpi) + L")";
    if (!result.reading || !result.reading->found || secondaryIndex >= result.reading->secondaries.size())
        return L"; at the report's DPIs" + dpis + L" not computed: the overlay shows the program's own label";
    computed = PlaceAtReportDpi(result.reading->indicator, primaryDpi,
                                AtTaskbarDpi(result.reading->secondaries[secondaryIndex], owner, result, taskbarDpi),
                                owner.rect, taskbarDpi);
    if (!computed) return L"; at the report's DPIs" + dpis + L" the program would not place it";
    return L"; at the report's DPIs" + dpis + L" the program places it at " + ReportRect(*computed) +
           L" (computed)";
}

// Whether the user could see the overlay the report lists: shown, not
// cloaked, not below its taskbar.
bool UserSaw(const SeenOverlay& seen) { return seen.visible && !seen.cloaked && seen.zorder != L"below"; }

// The overlay the report lists on this taskbar, as the user had it, compared
// with `replayed` (null: the program shows none there): place and visibility.
std::wstring SeenBeside(const ReplayTaskbar& t, const DesktopFile& desktop, const RECT* replayed) {
    for (const SeenOverlay& seen : desktop.seen) {
        // Only the first listed overlay with this taskbar's handle is described; later entries for
        // the same handle are not looked at.
        if (seen.taskbarHandle != t.handle) continue;
        std::wstring text = L"; the user's: " + ReportRect(seen.rect) + (seen.visible ? L"" : L" hidden");
        if (seen.cloaked) text += L" cloaked (not seen by the user)";
        if (seen.zorder == L"below") text += L" below its taskbar (not seen by the user)";
        if (seen.others)
            text += L" (the report lists " + std::to_wstring(seen.others) + L" other overlay window" +
                    (seen.others > 1 ? L"s" : L"") + L" over this taskbar)";
        // When the z-order is unknown and the overlay was otherwise seen, no verdict of same or
        // differs is given.
        if (seen.zorder == L"unknown" && UserSaw(seen))
            return text + L", whether it stood above its taskbar the report cannot tell";
        // With a replayed rectangle, the verdict is "the same" only if the user saw an overlay at
        // exactly that rectangle. With none, it is "the same" only if the user saw nothing.
        if (replayed) text += UserSaw(seen) && EqualRect(replayed, &seen.rect) ? L", the same" : L", differs";
        else text += UserSaw(seen) ? L", differs" : L", the same (none seen)";
        return text;
    }
    // When no overlay is listed, the overlay-list state decides whether "none" can be compared; a
    // report without a program section adds nothing.
    switch (desktop.overlayList) {
        case OverlayList::Whole:
            return std::wstring(L"; the user's: none") + (replayed ? L", differs" : L", the same");
        case OverlayList::NotRunning:
            return L"; the user's: none (the program was not running)";
        case OverlayList::Cut:
            return L"; the user's: not in the report (it is cut before its overlay list ends)";
        case OverlayList::Capped:
            return L"; the user's: not in the report (its overlay list is cut short by its own limit)";
        case OverlayList::NotInReport:
            break;
    }
    return {};
}

// The report does not say whether the foreground window has a title bar: a
// maximized one that covers the taskbar's monitor is full-screen on Windows
// without one, and the program then hides the overlay.
std::wstring StyleDependence(HWND window, const DesktopFile& desktop) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // Adds the note only for a maximized foreground window whose rectangle covers the monitor
    // nearest the taskbar window.
    if (!desktop.hasForeground || !desktop.maximized ||
        !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info) ||
        !CoversMonitor(Plain(desktop.foreground), Plain(info.rcMonitor)))
        return {};
    return L"; depends on the foreground window's style, which the report does not carry: maximized without a "
           L"title bar it covers this monitor and the program hides the overlay on Windows (the stand-in here has "
           L"a title bar)";
}

// Compared by value in PrintOverlayLines to decide whether to try the recomputation at the
// report's DPIs.
constexpr wchar_t kNoReason[] = L"no reason the replay can tell";

// Why the program rightly shows no overlay on a taskbar, as far as the test
// desktop tells: the program's own hiding rules over what it sees.
std::wstring MissingReason(HWND window, const DesktopFile& desktop) {
    // The rules are checked in order and the first that holds names the reason: taskbar hidden, no
    // monitor, taskbar mostly off its monitor, or a foreground window covering that monitor.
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
    return kNoReason;
}
}  // namespace

// Empty unless a primary taskbar in the file is cut or has an unread line; cut is reported before
// unread.
std::wstring PrimaryNotReproduced(const DesktopFile& desktop) {
    for (const ReplayTaskbar& t : desktop.taskbars) {
        if (t.kind != L"primary") continue;
        if (t.cut) return L"the report is cut inside the primary taskbar's section";
        if (t.unread) return L"a line of the primary taskbar's section could not be read";
    }
    return {};
}

void PrintOverlayLines(const DesktopFile& desktop, const fakeshell::FakeShell& shell, const RunResult& result) {
    const std::wstring primaryLost = PrimaryNotReproduced(desktop);
    Print(L"overlays: " + std::to_wstring(result.overlays.size()));
    for (const OverlayView& view : result.overlays) {
        const ReplayTaskbar* owner = OwnerOf(view, desktop, shell);
        const std::wstring who = owner ? Named(*owner) : L"(no taskbar)";
        // A lost primary marks every overlay as not reproduced, even one with no owner; otherwise
        // only the owner's own cut or unread flag does.
        if (!primaryLost.empty() || (owner && (owner->cut || owner->unread))) {
            Print(L"overlay " + who + L" not reproduced: " +
                  (!primaryLost.empty() ? primaryLost
                   : owner->cut         ? std::wstring(L"the report is cut inside this taskbar's section")
                                        : std::wstring(L"a line of this taskbar's section could not be read")));
            continue;
        }
        wchar_t hash[16];
        swprintf(hash, 16, L"%08X", view.pixels);
        std::optional<RECT> computed;
        // A computed rectangle, when there is one, replaces the on-screen rectangle in the
        // comparison with the user's overlay.
        const std::wstring atReportDpi = owner ? AtReportDpi(*owner, desktop, result, computed) : L"";
        const HWND window = owner ? shell.Taskbar(owner->name) : nullptr;
        Print(L"overlay " + who + L" " + ReportRect(view.rect) + result.texts + result.source + L" pixels=" + hash +
              atReportDpi + (window ? StyleDependence(window, desktop) : L"") +
              (owner ? SeenBeside(*owner, desktop, computed ? &*computed : &view.rect) : L""));
    }
    for (const ReplayTaskbar& t : desktop.taskbars) {
        const HWND window = shell.Taskbar(t.name);
        RECT r;
        // Only secondary taskbars with a window count. Any overlay sharing a positive area with
        // the taskbar counts as one on it, whichever taskbar owns it.
        if (t.kind != L"secondary" || !window || !GetWindowRect(window, &r)) continue;
        if (std::any_of(result.overlays.begin(), result.overlays.end(),
                        [&](const OverlayView& v) { return Overlap(v.rect, r) > 0; }))
            continue;
        if (!primaryLost.empty() || t.cut || t.unread) {
            Print(L"no overlay on " + Named(t) + L": not reproduced: " +
                  (!primaryLost.empty() ? primaryLost
                   : t.cut              ? std::wstring(L"the report is cut inside this taskbar's section")
                                        : std::wstring(L"a line of this taskbar's section could not be read")));
            continue;
        }
        std::wstring reason = MissingReason(window, desktop);
        std::optional<RECT> computed;
        std::wstring atReportDpi;
        // Only when no hiding rule applies. If the program would place an overlay at the report's
        // DPIs, its absence here is put down to a lack of room at the test desktop's DPI.
        if (reason == kNoReason) {
            // It may fit at the report's DPIs: the overlay is wider here.
            atReportDpi = AtReportDpi(t, desktop, result, computed);
            if (computed) reason = L"no room at the test desktop's DPI (" + std::to_wstring(result.dpi) + L")";
        }
        Print(L"no overlay on " + Named(t) + L": " + reason + atReportDpi + StyleDependence(window, desktop) +
              SeenBeside(t, desktop, computed ? &*computed : nullptr));
    }
}

// Writes one UTF-8 line "kind name left top right bottom" for each monitor, visible taskbar, found
// indicator and overlay, in that order. Secondary monitors are numbered secondary-1, secondary-2
// and so on in monitor order. Returns false if the file cannot be created or the write fails.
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
    // Opened with no sharing and CREATE_ALWAYS, so any existing file is replaced whole.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return ok != FALSE;
}

}  // namespace replay
