#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "diag/report_text.h"

// The report's lines built from plain values; the Windows readers gather the
// values, these put them into their fixed shapes. Every string is cleaned
// (CleanReportText); strings from windows and UI Automation providers are
// also cut like names (SanitizeReportText), registry and locale values are
// bounded by their readers' buffers; an element's name and text show their
// line breaks as symbols (SanitizeQuotedName). A string printed between
// quotation marks holds none of its own, and the bare framework id no blank,
// so every field of an element line ends where the line's shape says.

inline constexpr wchar_t kReportTitle[] = L"Vornik.Kestrola \u2014 диагностика";
inline constexpr wchar_t kAutomationUnavailableLine[] = L"UI Automation недоступен";

// The Explorer values that shape the taskbars, in the order they are printed.
inline constexpr std::array<const wchar_t*, 7> kTaskbarValueNames = {
    L"TaskbarAl",     L"TaskbarSi",          L"TaskbarGlomLevel",        L"MMTaskbarEnabled",
    L"MMTaskbarMode", L"MMTaskbarGlomLevel", L"ShowSecondsInSystemClock"};

// Every field as its reader gave it: a decimal number, a text or "—".
struct SystemValues {
    std::wstring displayVersion, currentBuild, ubr;
    std::wstring systemUsesLightTheme, appsUseLightTheme, colorPrevalence, enableTransparency;
    std::array<std::wstring, kTaskbarValueNames.size()> taskbar;
    std::wstring shortTime, shortDate, localeName;
    std::wstring uiLocaleName;  // empty when the language has no name
};

// The system section: five lines and a blank line.
void AppendSystemLines(DiagnosticsReport& report, const SystemValues& values);

// One installed layout; `active` marks the layout of the foreground window.
struct LayoutLocaleFields {
    std::wstring localeName, native, iso2, abbrev, display;
};
std::wstring LayoutLine(bool active, uint64_t layout, const LayoutLocaleFields& fields);

// The file name of an image path: the part after its last backslash.
std::wstring ProgramNameFromPath(const std::wstring& path);

struct ActiveWindowValues {
    std::wstring program;
    std::wstring className;
    ReportRect windowRect;
    ReportRect monitorRect;
    bool maximized = false;
    uint64_t layout = 0;
};
std::wstring ActiveWindowLine(const ActiveWindowValues& values);

struct ChildWindowValues {
    uint64_t handle = 0;
    uint64_t parent = 0;
    std::wstring className;
    ReportRect rect;
    bool visible = false;
};
std::wstring ChildWindowLine(const ChildWindowValues& values);

struct TaskbarValues {
    std::wstring className;
    uint64_t handle = 0;
    ReportRect windowRect;
    uint32_t dpi = 0;
    ReportRect monitorRect;
    bool primary = false;
    bool visible = false;
};
std::wstring TaskbarHeaderLine(const TaskbarValues& values);

// The UI Automation name of a control type id, "?" outside 50000..50040.
std::wstring ControlTypeName(int32_t controlType);

// The text attributes of an element's document range: each one is present
// only when it was read with its expected type.
struct TextAttributes {
    std::optional<std::wstring> fontName;
    std::optional<double> fontSize;
    std::optional<int32_t> fontWeight;
    std::optional<uint32_t> color;
    std::optional<std::wstring> text;
};
std::wstring FontNameText(const std::wstring& fontName);  // cut at the first NUL
std::wstring FontSizeText(double points);
std::wstring FontWeightText(int32_t weight);
std::wstring ColorText(uint32_t color);
// " font:" and the attribute texts, for an element with a document range.
std::wstring TextSegment(const TextAttributes& attributes);

inline constexpr size_t kMaxElementLineUnits = 1100;

struct ElementValues {
    int32_t controlType = 0;
    std::wstring className;
    std::wstring name;
    std::wstring automationId;
    std::wstring frameworkId;
    ReportRect rect;
    bool offscreen = false;
};
// Indented by 2 × (depth + 1) spaces; `textSegment` is empty or TextSegment's.
// Whatever the provider answers, the line (text segment included) holds at
// most kMaxElementLineUnits units.
std::wstring ElementLine(int depth, const ElementValues& values, const std::wstring& textSegment);
