#include <windows.h>

#include <vector>

#include "base/app_identity.h"
#include "diag/install_judgement_win.h"
#include "diag/program_lines.h"
#include "diag/report_sections_win.h"
#include "kestrola_version.h"
#include "overlay/overlay.h"
#include "settings/autostart.h"
#include "settings/registry_text_win.h"
#include "settings/ui_language_choice.h"

namespace {
// Taskbars and z-order steps looked at per overlay; any program can own
// windows of these classes.
constexpr int kMaxTaskbars = 64;
constexpr int kMaxZOrderSteps = 512;

std::wstring Widen(const char* ascii) {
    std::wstring text;
    while (*ascii) text += static_cast<wchar_t>(*ascii++);
    return text;
}

ProgramValues ReadProgramValues() {
    ProgramValues v;
    v.version = Widen(KESTROLA_VERSION_TEXT);
    const std::wstring exePath = GetExePath();
    v.folder = JudgeProgramFolder(exePath);
    v.languageSetting = ReadRegistryText(HKEY_CURRENT_USER, kSettingsKey, kLanguageValue);
    v.languageInUse = UiLanguageCode(ChooseUiLanguage(
        DefaultUiLanguage(GetUserDefaultUILanguage()),
        v.languageSetting ? std::optional<std::wstring_view>(*v.languageSetting) : std::nullopt));
    const std::optional<std::wstring> entry = ReadRegistryText(HKEY_CURRENT_USER, kRunKey, kAutostartValue);
    if (entry) v.autostartNamesThisCopy = SameAutostartCommand(*entry, GetAutostartCommand());
    v.instanceRunning = FindWindowW(kMainWindowClass, kAppTitle) != nullptr;
    return v;
}

LONG SharedArea(const RECT& a, const RECT& b) {
    RECT meet;
    return IntersectRect(&meet, &a, &b) ? (meet.right - meet.left) * (meet.bottom - meet.top) : 0;
}

// The secondary taskbar on the overlay's monitor; where several stand on one
// monitor, the one the overlay covers most.
HWND TaskbarOf(HWND overlay, const RECT& overlayRect) {
    const HMONITOR monitor = MonitorFromWindow(overlay, MONITOR_DEFAULTTONEAREST);
    HWND found = nullptr;
    LONG foundArea = -1;
    HWND taskbar = nullptr;
    for (int i = 0; i < kMaxTaskbars; ++i) {
        taskbar = FindWindowExW(nullptr, taskbar, L"Shell_SecondaryTrayWnd", nullptr);
        if (!taskbar) break;
        if (MonitorFromWindow(taskbar, MONITOR_DEFAULTTONEAREST) != monitor) continue;
        RECT rect = {};
        GetWindowRect(taskbar, &rect);
        const LONG area = SharedArea(rect, overlayRect);
        if (area > foundArea) {
            found = taskbar;
            foundArea = area;
        }
    }
    return found;
}

OverlayOrder OrderAgainst(HWND overlay, HWND taskbar) {
    if (GetWindow(taskbar, GW_HWNDPREV) == overlay) return OverlayOrder::DirectlyAbove;
    HWND above = GetWindow(overlay, GW_HWNDPREV);
    for (int step = 0; above && step < kMaxZOrderSteps; ++step, above = GetWindow(above, GW_HWNDPREV))
        if (above == taskbar) return OverlayOrder::Below;
    return OverlayOrder::Above;
}

OverlayWindowValues ReadOverlayValues(HWND overlay) {
    OverlayWindowValues v;
    v.handle = reinterpret_cast<uintptr_t>(overlay);
    RECT rect = {};
    GetWindowRect(overlay, &rect);
    v.rect = {rect.left, rect.top, rect.right, rect.bottom};
    v.visible = IsWindowVisible(overlay) != FALSE;
    if (const HWND taskbar = TaskbarOf(overlay, rect)) {
        v.taskbar = reinterpret_cast<uintptr_t>(taskbar);
        v.order = OrderAgainst(overlay, taskbar);
    }
    return v;
}
}  // namespace

void WriteProgramSection(DiagnosticsReport& report) {
    std::vector<OverlayWindowValues> overlays;
    size_t count = 0;
    HWND overlay = nullptr;
    while ((overlay = FindWindowExW(nullptr, overlay, kOverlayWindowClass, nullptr)) != nullptr) {
        if (++count <= kMaxOverlayLines) overlays.push_back(ReadOverlayValues(overlay));
    }
    AppendProgramSection(report, ReadProgramValues(), overlays, count);
}
