#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diag/report_text.h"
#include "diag/zorder_walk.h"

// The report's last section: the program itself (version, folder, settings,
// a running instance) and the overlay windows of that instance, as the user
// saw them. Then the line that ends every whole report, so that a cut file
// can be told from one the program finished.

inline constexpr wchar_t kProgramHeading[] = L"== Программа ==";
inline constexpr wchar_t kOverlaysHeading[] = L"-- Окна наложения --";
inline constexpr wchar_t kEndOfReportLine[] = L"== конец отчёта ==";

// Room the taskbar sections leave for the program section and the end line.
inline constexpr size_t kProgramSectionUnits = 16384;
// Any program can own windows of the overlay's class: at most this many are
// listed, and a line tells how many more there were.
inline constexpr size_t kMaxOverlayLines = 32;

// Where the executable lies, as the uninstall judges it.
enum class ProgramFolderKind : uint8_t { Ordinary, Winget, Scoop };

struct ProgramValues {
    std::wstring version;
    ProgramFolderKind folder = ProgramFolderKind::Ordinary;
    // The stored interface language, as stored (nothing: not set), and the
    // language the program takes from it or from the system.
    std::optional<std::wstring> languageSetting;
    std::wstring languageInUse;  // "ru" or "en"
    // The autostart entry: missing, naming this copy, or naming another.
    std::optional<bool> autostartNamesThisCopy;
    bool instanceRunning = false;
};

// The rectangle an overlay window is created with (overlay/overlay_win.cpp)
// and keeps until its first placement over its taskbar.
inline constexpr ReportRect kOverlayInitialRect{0, 0, 1, 1};

struct OverlayWindowValues {
    uint64_t handle = 0;
    ReportRect rect;
    bool shown = false;    // the window's own visible flag
    bool cloaked = false;  // hidden by the desktop window manager all the same
    std::optional<uint64_t> taskbar;  // the secondary taskbar on its monitor
    OverlayOrder order = OverlayOrder::NoTaskbar;
};

// The window manager's cloaked value as read: a read that failed (a system
// without it) counts as not cloaked.
bool IsCloaked(bool read, uint32_t cloakedValue);
// Still at its initial rectangle: the overlay was never placed, and its
// taskbar and z-order say nothing.
bool NeverPlaced(const ReportRect& rect);

// The program section, its overlay lines (the first kMaxOverlayLines of
// `overlays`, then how many of `overlayCount` windows are not listed) and the
// blank line that ends it.
void AppendProgramSection(DiagnosticsReport& report, const ProgramValues& program,
                          const std::vector<OverlayWindowValues>& overlays, size_t overlayCount);
std::wstring OverlayWindowLine(const OverlayWindowValues& overlay);
