/*
 * Reads what the program section shows from the live system and passes it to AppendProgramSection.
 * WriteProgramSection walks the top-level windows of the overlay class, counting all of them but
 * reading only the first kMaxOverlayLines. Each read takes the rectangle, visibility and cloaking,
 * using one CloakReader shared by the whole walk. For a placed window it also finds the secondary
 * taskbar on that window's monitor and the z-order against it. The program's own values come from
 * the version text, the executable's path, the registry and a search for the main window.
 */
#include <windows.h>

#include <vector>

#include "base/app_identity.h"
#include "base/unique_handle.h"
#include "diag/install_judgement_win.h"
#include "diag/program_lines.h"
#include "diag/report_sections_win.h"
#include "kestrola_version.h"
#include "settings/autostart.h"
#include "settings/registry_text_win.h"
#include "settings/ui_language_choice.h"

namespace {
// Taskbars looked at per overlay; any program can own windows of their class.
constexpr int kMaxTaskbars = 64;
constexpr DWORD kCloakedAttribute = 14;  // DWMWA_CLOAKED

// Lets UniqueHandle free the loaded module when the CloakReader is destroyed; a null module is its
// empty state.
struct ModuleTraits {
    using Type = HMODULE;
    static Type Invalid() { return nullptr; }
    static void Close(Type module) { FreeLibrary(module); }
};

// The window manager's cloaking, read through dwmapi loaded from the system
// folder for the report alone, so that the program's start imports nothing
// more. Where it cannot be loaded or read, nothing counts as cloaked.
class CloakReader {
public:
    CloakReader() : dwmapi_(LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        if (dwmapi_) {
            // Stays null when the library or its export is missing, and then Cloaked answers false
            // for every window.
            getAttribute_ = reinterpret_cast<GetAttribute>(
                reinterpret_cast<void*>(GetProcAddress(dwmapi_.get(), "DwmGetWindowAttribute")));
        }
    }
    bool Cloaked(HWND window) const {
        DWORD value = 0;
        const bool read =
            getAttribute_ && SUCCEEDED(getAttribute_(window, kCloakedAttribute, &value, sizeof value));
        return IsCloaked(read, value);
    }

private:
    using GetAttribute = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
    UniqueHandle<ModuleTraits> dwmapi_;
    GetAttribute getAttribute_ = nullptr;
};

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
    // Left empty when there is no Run entry, which prints as off.
    if (entry) v.autostartNamesThisCopy = SameAutostartCommand(*entry, GetAutostartCommand());
    v.instanceRunning = FindWindowW(kMainWindowClass, kAppTitle) != nullptr;
    return v;
}

LONG SharedArea(const RECT& a, const RECT& b) {
    RECT meet;
    // Example: {0,0,10,10} and {5,5,20,20} share 5 × 5 = 25; rectangles that do not meet give 0.
    return IntersectRect(&meet, &a, &b) ? (meet.right - meet.left) * (meet.bottom - meet.top) : 0;
}

// The secondary taskbar on the overlay's monitor; where several stand on one
// monitor, the one the overlay covers most.
HWND TaskbarOf(HWND overlay, const RECT& overlayRect) {
    const HMONITOR monitor = MonitorFromWindow(overlay, MONITOR_DEFAULTTONEAREST);
    HWND found = nullptr;
    // Starting below zero lets a taskbar on the same monitor win even with no overlap. Only a
    // strictly larger area replaces it, so a tie keeps the first one found.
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

uint64_t Handle(HWND window) { return reinterpret_cast<uintptr_t>(window); }

// A null answer is the top of the z-order while the window still exists.
WindowAbove WindowAboveOf(uint64_t handle) {
    const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
    if (const HWND above = GetWindow(window, GW_HWNDPREV)) return {WindowAbove::Kind::Window, Handle(above)};
    // With no window above, a handle that still names a window is at the top; one that does not
    // counts as a failed read.
    return {IsWindow(window) ? WindowAbove::Kind::Top : WindowAbove::Kind::Failed, 0};
}

OverlayWindowValues ReadOverlayValues(HWND overlay, const CloakReader& cloaking) {
    OverlayWindowValues v;
    v.handle = Handle(overlay);
    RECT rect = {};
    GetWindowRect(overlay, &rect);
    v.rect = {rect.left, rect.top, rect.right, rect.bottom};
    v.shown = IsWindowVisible(overlay) != FALSE;
    v.cloaked = cloaking.Cloaked(overlay);
    // Returns before the taskbar lookup, so taskbar stays empty and order stays NoTaskbar.
    if (NeverPlaced(v.rect)) return v;
    if (const HWND taskbar = TaskbarOf(overlay, rect)) {
        v.taskbar = Handle(taskbar);
        v.order = OrderAgainstTaskbar(v.handle, *v.taskbar, WindowAboveOf);
    }
    return v;
}
}  // namespace

void WriteProgramSection(DiagnosticsReport& report) {
    const CloakReader cloaking;
    std::vector<OverlayWindowValues> overlays;
    size_t count = 0;
    HWND overlay = nullptr;
    while ((overlay = FindWindowExW(nullptr, overlay, kOverlayWindowClass, nullptr)) != nullptr) {
        // Every window is counted but only the first ones are read, which bounds the work and
        // still lets the section say how many went unlisted.
        if (++count <= kMaxOverlayLines) overlays.push_back(ReadOverlayValues(overlay, cloaking));
    }
    AppendProgramSection(report, ReadProgramValues(), overlays, count);
}
