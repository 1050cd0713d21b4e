/*
 * Shapes plain values into report lines without calling the system. Strings pass through the
 * report_text cleaners before they are joined. Control type ids are named from a table indexed
 * from 50000, and each font attribute adds its piece only when present.
 */
#include "diag/report_lines.h"

#include <cstdio>

namespace {
constexpr int32_t kFirstControlType = 50000;

// Ordered by id: index i names id 50000 + i, so 50032 is "Window".
constexpr const wchar_t* kControlTypeNames[] = {
    L"Button",     L"Calendar", L"CheckBox", L"ComboBox",    L"Edit",         L"Hyperlink",   L"Image",
    L"ListItem",   L"List",     L"Menu",     L"MenuBar",     L"MenuItem",     L"ProgressBar", L"RadioButton",
    L"ScrollBar",  L"Slider",   L"Spinner",  L"StatusBar",   L"Tab",          L"TabItem",     L"Text",
    L"ToolBar",    L"ToolTip",  L"Tree",     L"TreeItem",    L"Custom",       L"Group",       L"Thumb",
    L"DataGrid",   L"DataItem", L"Document", L"SplitButton", L"Window",       L"Pane",        L"Header",
    L"HeaderItem", L"Table",    L"TitleBar", L"Separator",   L"SemanticZoom", L"AppBar"};
static_assert(sizeof kControlTypeNames / sizeof kControlTypeNames[0] == 41, "ids 50000 to 50040");

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// A value read from the registry or the locale tables: already bounded by
// its reader's buffer, cleaned here.
std::wstring Value(const std::wstring& text) { return CleanReportText(text); }
}  // namespace

void AppendSystemLines(DiagnosticsReport& report, const SystemValues& v) {
    report.AppendLine(L"Windows: " + Value(v.displayVersion) + L", сборка " + Value(v.currentBuild) + L"." +
                      Value(v.ubr));
    report.AppendLine(L"Тема: SystemUsesLightTheme=" + Value(v.systemUsesLightTheme) + L" AppsUseLightTheme=" +
                      Value(v.appsUseLightTheme) + L" ColorPrevalence=" + Value(v.colorPrevalence) +
                      L" EnableTransparency=" + Value(v.enableTransparency));
    std::wstring taskbar = L"Панель задач:";
    // Names and values are paired by index, in the order kTaskbarValueNames lists them.
    for (size_t i = 0; i < kTaskbarValueNames.size(); ++i) {
        taskbar += L" ";
        taskbar += kTaskbarValueNames[i];
        taskbar += L"=" + Value(v.taskbar[i]);
    }
    report.AppendLine(taskbar);
    report.AppendLine(L"Формат: sShortTime=" + Value(v.shortTime) + L" sShortDate=" + Value(v.shortDate) +
                      L" LocaleName=" + Value(v.localeName));
    report.AppendLine(L"Язык интерфейса: " + Value(v.uiLocaleName));
    report.AppendLine(L"");
}

std::wstring LayoutLine(bool active, uint64_t layout, const LayoutLocaleFields& f) {
    // An active layout starts with "* " and the others with two spaces, so the handles line up in
    // one column.
    return std::wstring(active ? L"* " : L"  ") + FormatHex(layout) + L"  " + Value(f.localeName) + L"  native=" +
           Value(f.native) + L"  iso2=" + Value(f.iso2) + L"  abbrev=" + Value(f.abbrev) + L"  display=" +
           Value(f.display);
}

std::wstring ProgramNameFromPath(const std::wstring& path) {
    // Example: C:\Windows\explorer.exe gives explorer.exe; a path with no backslash comes back
    // whole.
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring ActiveWindowLine(const ActiveWindowValues& v) {
    return L"  " + SanitizeReportText(v.program) + L" class=" + SanitizeReportText(v.className) + L" " +
           FormatRect(v.windowRect) + L" monitor=" +
           FormatRect(v.monitorRect) + (v.maximized ? L" maximized" : L"") + L" hkl=" + FormatHex(v.layout);
}

std::wstring ChildWindowLine(const ChildWindowValues& v) {
    // " hidden" is added only for a window that is not visible; a visible one adds nothing.
    return L"  " + FormatHex(v.handle) + L" parent=" + FormatHex(v.parent) + L" " + SanitizeReportText(v.className) +
           L" " +
           FormatRect(v.rect) + (v.visible ? L"" : L" hidden");
}

std::wstring TaskbarHeaderLine(const TaskbarValues& v) {
    return L"== " + SanitizeReportText(v.className) + L" " + FormatHex(v.handle) + L" " + FormatRect(v.windowRect) + L" dpi=" +
           std::to_wstring(v.dpi) + L" monitor=" + FormatRect(v.monitorRect) + (v.primary ? L" primary" : L"") +
           L" visible=" + (v.visible ? L"1" : L"0") + L" ==";
}

std::wstring ControlTypeName(int32_t controlType) {
    // The id is widened before subtracting so that no int32 value can overflow; anything outside
    // the 41 entries gives "?".
    const int64_t index = static_cast<int64_t>(controlType) - kFirstControlType;
    if (index < 0 || index >= static_cast<int64_t>(sizeof kControlTypeNames / sizeof kControlTypeNames[0])) return L"?";
    return kControlTypeNames[index];
}

std::wstring FontNameText(const std::wstring& fontName) {
    // find returns npos when there is no NUL, and substr then keeps the whole name.
    return L" " + Quoted(SanitizeQuotedText(std::wstring_view(fontName).substr(0, fontName.find(L'\0'))));
}

std::wstring FontSizeText(double points) {
    char buffer[512];
    // "%f" prints six decimals, so 9 points becomes " 9.000000pt"; the result is then widened byte
    // by byte.
    std::snprintf(buffer, sizeof buffer, "%f", points);
    std::wstring text = L" ";
    for (const char* c = buffer; *c; ++c) text += static_cast<wchar_t>(*c);
    return text + L"pt";
}

std::wstring FontWeightText(int32_t weight) { return L" w" + std::to_wstring(weight); }

std::wstring ColorText(uint32_t color) { return L" color=" + FormatHex(color); }

std::wstring TextSegment(const TextAttributes& a) {
    // Absent attributes are skipped, so an element with none read still gets the bare " font:".
    std::wstring segment = L" font:";
    if (a.fontName) segment += FontNameText(*a.fontName);
    if (a.fontSize) segment += FontSizeText(*a.fontSize);
    if (a.fontWeight) segment += FontWeightText(*a.fontWeight);
    if (a.color) segment += ColorText(*a.color);
    if (a.text) segment += L" text=" + Quoted(SanitizeQuotedName(*a.text));
    return segment;
}

std::wstring ElementLine(int depth, const ElementValues& v, const std::wstring& textSegment) {
    // Depth 0 indents by 2 spaces, depth 2 by 6.
    return std::wstring(2 * (static_cast<size_t>(depth) + 1), L' ') + ControlTypeName(v.controlType) + L" class=" +
           Quoted(SanitizeQuotedText(v.className)) + L" name=" + Quoted(SanitizeQuotedName(v.name)) + L" id=" +
           Quoted(SanitizeQuotedText(v.automationId)) + L" fw=" + SanitizeBareText(v.frameworkId) + L" " +
           FormatRect(v.rect) + (v.offscreen ? L" offscreen" : L"") + textSegment;
}
