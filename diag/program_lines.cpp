/*
 * Turns the program's values into report lines. Enum values become fixed words, each overlay
 * window becomes one line, and the program section lists the settings. After the settings come at
 * most kMaxOverlayLines overlay lines and a count of those not shown.
 */
#include "diag/program_lines.h"

namespace {
const wchar_t* FolderKindText(ProgramFolderKind kind) {
    switch (kind) {
        case ProgramFolderKind::Winget:
            return L"winget";
        case ProgramFolderKind::Scoop:
            return L"Scoop";
        case ProgramFolderKind::Ordinary:
            break;
    }
    // Ordinary, like any value outside the enum, falls through to the word for an ordinary folder.
    return L"обычная";
}

const wchar_t* OrderText(OverlayOrder order) {
    switch (order) {
        case OverlayOrder::DirectlyAbove:
            return L"directly-above";
        case OverlayOrder::Above:
            return L"above";
        case OverlayOrder::Below:
            return L"below";
        case OverlayOrder::Unknown:
            return L"unknown";
        case OverlayOrder::NoTaskbar:
            break;
    }
    // NoTaskbar, and any value not listed above, print as kMissingValue.
    return kMissingValue;
}

std::wstring AutostartText(const std::optional<bool>& namesThisCopy) {
    if (!namesThisCopy) return L"выключен";
    return *namesThisCopy ? L"включён, эта копия" : L"включён, другая копия";
}
}  // namespace

// Only a successful read with a nonzero value counts as cloaked; the value of a failed read is
// ignored.
bool IsCloaked(bool read, uint32_t cloakedValue) { return read && cloakedValue != 0; }

bool NeverPlaced(const ReportRect& r) {
    return r.left == kOverlayInitialRect.left && r.top == kOverlayInitialRect.top &&
           r.right == kOverlayInitialRect.right && r.bottom == kOverlayInitialRect.bottom;
}

std::wstring OverlayWindowLine(const OverlayWindowValues& o) {
    const std::wstring states =
        std::wstring(L" shown=") + (o.shown ? L"1" : L"0") + L" cloaked=" + (o.cloaked ? L"1" : L"0");
    // A never-placed window omits taskbar and zorder, since they would only describe its initial
    // rectangle.
    if (NeverPlaced(o.rect)) return L"  " + FormatHex(o.handle) + L" never-placed" + states;
    return L"  " + FormatHex(o.handle) + L" " + FormatRect(o.rect) + states + L" taskbar=" +
           (o.taskbar ? FormatHex(*o.taskbar) : std::wstring(kMissingValue)) + L" zorder=" + OrderText(o.order);
}

void AppendProgramSection(DiagnosticsReport& report, const ProgramValues& p,
                          const std::vector<OverlayWindowValues>& overlays, size_t overlayCount) {
    report.AppendLine(kProgramHeading);
    report.AppendLine(L"Версия: " + SanitizeReportText(p.version));
    report.AppendLine(std::wstring(L"Папка: ") + FolderKindText(p.folder));
    report.AppendLine(L"Язык программы: Language=" +
                      (p.languageSetting ? SanitizeReportText(*p.languageSetting) : std::wstring(kMissingValue)) +
                      L" выбран=" + SanitizeReportText(p.languageInUse));
    report.AppendLine(L"Автозапуск: " + AutostartText(p.autostartNamesThisCopy));
    report.AppendLine(std::wstring(L"Экземпляр: ") + (p.instanceRunning ? L"запущен" : L"не запущен"));
    report.AppendLine(kOverlaysHeading);
    if (overlayCount == 0) report.AppendLine(L"  нет");
    size_t listed = 0;
    // Bounded by the values gathered, kMaxOverlayLines and the count. Example: 40 windows with 32
    // read give 32 lines, then "(и ещё 8)"; zero windows give only "нет".
    for (; listed < overlays.size() && listed < kMaxOverlayLines && listed < overlayCount; ++listed) {
        report.AppendLine(OverlayWindowLine(overlays[listed]));
    }
    if (overlayCount > listed) report.AppendLine(L"  (и ещё " + std::to_wstring(overlayCount - listed) + L")");
    report.AppendLine(L"");
}
