/*
 * Checks the pieces of the diagnostics report: the small formatters for rectangles, hex numbers
 * and cleaned text, the builders for the system, window, taskbar, layout and element lines, and
 * the assembly that budgets the whole report. Lines go through DiagnosticsReport::AppendLine,
 * which ends each with CR LF and, as the assembly test shows, can refuse a line once a budget is
 * spent. AssembleReport takes a head, the taskbar sections and the program section in that order,
 * keeps room for the program section under limitUnits and writes the end line only when no line
 * was lost.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "diag/program_lines.h"
#include "diag/report_assembly.h"
#include "diag/report_lines.h"
#include "diag/report_text.h"

namespace {
// The placeholder the system-section test puts into every value, so the expected text shows where
// each one lands.
const std::wstring kDash = L"\u2014";
}

// Width and height are right minus left and bottom minus top, so a reversed rectangle prints
// negative sizes: {10,10,-10,5} gives -20x-5. From INT_MIN to INT_MAX the width is 4294967295,
// more than an int32 holds, so the difference must be taken in a wider type.
TEST(ReportFormat, RectPrintsSignedOriginAndSize) {
    struct Case {
        ReportRect rect;
        const wchar_t* text;
    };
    const Case cases[] = {
        {{0, 40, 100, 90}, L"[0,40 100x50]"},
        {{-1920, -8, 0, 40}, L"[-1920,-8 1920x48]"},
        {{10, 10, -10, 5}, L"[10,10 -20x-5]"},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, L"[-2147483648,-2147483648 4294967295x4294967295]"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatRect(c.rect), c.text);
}

// Upper-case digits are padded with zeros to eight, with no cut above that: 0x100000000 needs nine
// digits and gets nine, and a full 64-bit value keeps all sixteen.
TEST(ReportFormat, HexHasAtLeastEightDigitsAndAllSignificantOnes) {
    struct Case {
        uint64_t value;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, L"00000000"},
        {0x04090409, L"04090409"},
        {0xABCDEF, L"00ABCDEF"},
        {0x100000000ull, L"100000000"},
        {0xFFFFFFFFF0080419ull, L"FFFFFFFFF0080419"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatHex(c.value), c.text);
}

// The limit is 100 units: exactly 100 pass unchanged, while 101 keep the first 100 and add an
// ellipsis. Tab, CR and LF each become one space, so CR LF leaves two.
TEST(ReportFormat, SanitizeReplacesBreaksAndCutsAfterHundredUnits) {
    const std::wstring hundred(100, L'x');
    EXPECT_EQ(SanitizeReportText(hundred), hundred);
    EXPECT_EQ(SanitizeReportText(hundred + L"y"), hundred + L"\u2026");
    EXPECT_EQ(SanitizeReportText(L"a\tb\r\nc"), L"a b  c");
    // Breaks are replaced before the cut, and a break at the cut is a space.
    EXPECT_EQ(SanitizeReportText(std::wstring(99, L'x') + L"\r\n"), std::wstring(99, L'x') + L" \u2026");
    EXPECT_EQ(SanitizeReportText(L""), L"");
}

// AppendLine adds CR LF even to an empty string, so an empty append makes a blank line.
TEST(ReportFormat, AppendLineEndsEveryLineWithCrLf) {
    DiagnosticsReport report;
    report.AppendLine(L"a");
    report.AppendLine(L"");
    EXPECT_EQ(report.text.view(), L"a\r\n\r\n");
}

// Each attribute text starts with a space so segments can be joined directly. The size prints with
// six decimals, the weight as a signed integer, the colour as eight hex digits including the top
// byte, and the font name in quotes, ending at its first NUL: the 13-unit string gives only "Segoe
// UI".
TEST(ReportText, AttributeTexts) {
    EXPECT_EQ(FontSizeText(9), L" 9.000000pt");
    EXPECT_EQ(FontSizeText(10.5), L" 10.500000pt");
    EXPECT_EQ(FontWeightText(400), L" w400");
    EXPECT_EQ(FontWeightText(-1), L" w-1");
    EXPECT_EQ(ColorText(0x00FFFFFF), L" color=00FFFFFF");
    EXPECT_EQ(ColorText(0xFF000000), L" color=FF000000");
    EXPECT_EQ(FontNameText(std::wstring(L"Segoe UI\0junk", 13)), L" \"Segoe UI\"");
}

// TextSegment writes " font:" and then only the attributes set on TextAttributes: an empty text
// that was set still prints as text="", while a default object prints nothing after the colon. CR
// and LF inside the text become the symbols U+240D and U+240A rather than spaces, so the report
// line stays one line.
TEST(ReportText, TextSegmentHoldsOnlyTheAttributesThatWereRead) {
    TextAttributes full;
    full.fontName = L"Segoe UI";
    full.fontSize = 9;
    full.fontWeight = 400;
    full.color = 0xFFFFFF;
    full.text = L"EN\r\nG";
    EXPECT_EQ(TextSegment(full), L" font: \"Segoe UI\" 9.000000pt w400 color=00FFFFFF text=\"EN\u240D\u240AG\"");

    TextAttributes emptyText;
    emptyText.text = L"";
    EXPECT_EQ(TextSegment(emptyText), L" font: text=\"\"");
    EXPECT_EQ(TextSegment(TextAttributes{}), L" font:");

    TextAttributes weightOnly;
    weightOnly.fontWeight = 700;
    EXPECT_EQ(TextSegment(weightOnly), L" font: w700");
}

// Names cover the ids 50000 through 50040; anything outside, including 0 and both int32 extremes,
// gives "?".
TEST(ReportText, ControlTypeNames) {
    struct Case {
        int32_t id;
        const wchar_t* name;
    };
    const Case cases[] = {
        {50000, L"Button"}, {50020, L"Text"}, {50025, L"Custom"}, {50033, L"Pane"}, {50040, L"AppBar"},
        {50041, L"?"},      {49999, L"?"},    {0, L"?"},          {INT_MIN, L"?"},  {INT_MAX, L"?"},
    };
    for (const Case& c : cases) EXPECT_EQ(ControlTypeName(c.id), c.name) << c.id;
}

// With each value a dash, the expected text shows the fixed labels and order of the five lines,
// the build printed as build, dot, UBR, and the blank line that ends the section. The last line
// takes no value from SystemValues and ends right after its label.
TEST(ReportLines, SystemSectionWithEveryValueMissing) {
    SystemValues missing;
    for (std::wstring* field :
         {&missing.displayVersion, &missing.currentBuild, &missing.ubr, &missing.systemUsesLightTheme,
          &missing.appsUseLightTheme, &missing.colorPrevalence, &missing.enableTransparency, &missing.shortTime,
          &missing.shortDate, &missing.localeName}) {
        *field = kDash;
    }
    for (std::wstring& value : missing.taskbar) value = kDash;
    DiagnosticsReport report;
    AppendSystemLines(report, missing);
    const std::wstring d = kDash;
    EXPECT_EQ(report.text.view(), L"Windows: " + d + L", сборка " + d + L"." + d + L"\r\n" + L"Тема: SystemUsesLightTheme=" +
                               d + L" AppsUseLightTheme=" + d + L" ColorPrevalence=" + d + L" EnableTransparency=" + d +
                               L"\r\n" + L"Панель задач: TaskbarAl=" + d + L" TaskbarSi=" + d + L" TaskbarGlomLevel=" +
                               d + L" MMTaskbarEnabled=" + d + L" MMTaskbarMode=" + d + L" MMTaskbarGlomLevel=" + d +
                               L" ShowSecondsInSystemClock=" + d + L"\r\n" + L"Формат: sShortTime=" + d +
                               L" sShortDate=" + d + L" LocaleName=" + d + L"\r\n" + L"Язык интерфейса: \r\n\r\n");
}

// Optional words appear in one state only: "maximized" for a maximized active window, "hidden" for
// a child that is not visible, "primary" for the primary taskbar, while the header always prints
// visibility as 0 or 1.
TEST(ReportLines, WindowAndTaskbarLines) {
    ActiveWindowValues active{L"notepad.exe", L"Notepad", {100, 100, 420, 300}, {0, 0, 1920, 1080}, true, 0x04190419};
    EXPECT_EQ(ActiveWindowLine(active),
              L"  notepad.exe class=Notepad [100,100 320x200] monitor=[0,0 1920x1080] maximized hkl=04190419");
    active.maximized = false;
    EXPECT_EQ(ActiveWindowLine(active),
              L"  notepad.exe class=Notepad [100,100 320x200] monitor=[0,0 1920x1080] hkl=04190419");
    // The name is whatever follows the last backslash, the whole string when there is none, and
    // empty after a trailing backslash.
    EXPECT_EQ(ProgramNameFromPath(L"C:\\Program Files\\App\\app.exe"), L"app.exe");
    EXPECT_EQ(ProgramNameFromPath(L"app.exe"), L"app.exe");
    EXPECT_EQ(ProgramNameFromPath(L"C:\\dir\\"), L"");

    ChildWindowValues child{0x10020, 0, L"TrayNotifyWnd", {1700, 1032, 1920, 1080}, false};
    EXPECT_EQ(ChildWindowLine(child), L"  00010020 parent=00000000 TrayNotifyWnd [1700,1032 220x48] hidden");
    child.visible = true;
    EXPECT_EQ(ChildWindowLine(child), L"  00010020 parent=00000000 TrayNotifyWnd [1700,1032 220x48]");

    TaskbarValues taskbar{L"Shell_TrayWnd", 0x2004A, {0, 1032, 1920, 1080}, 96, {0, 0, 1920, 1080}, true, false};
    EXPECT_EQ(TaskbarHeaderLine(taskbar),
              L"== Shell_TrayWnd 0002004A [0,1032 1920x48] dpi=96 monitor=[0,0 1920x1080] primary visible=0 ==");
    taskbar.primary = false;
    taskbar.visible = true;
    EXPECT_EQ(TaskbarHeaderLine(taskbar),
              L"== Shell_TrayWnd 0002004A [0,1032 1920x48] dpi=96 monitor=[0,0 1920x1080] visible=1 ==");

    // The first argument marks the current layout with "* " instead of two spaces. Fields are
    // joined by two spaces, so an empty name leaves four spaces between the hex value and native=.
    EXPECT_EQ(LayoutLine(true, 0x04090409, {L"en-US", L"English", L"eng", L"ENU", L"English (United States)"}),
              L"* 04090409  en-US  native=English  iso2=eng  abbrev=ENU  display=English (United States)");
    EXPECT_EQ(LayoutLine(false, 0xF0080419, {L"", kDash, kDash, kDash, kDash}),
              L"  F0080419    native=" + kDash + L"  iso2=" + kDash + L"  abbrev=" + kDash + L"  display=" + kDash);
}

// The indent is 2 + 2 × depth units: depth 0 gives 2, depth 40 gives 82. Tabs and double quotes in
// the strings become spaces and a line feed becomes U+240A, so neither the quoting nor the line is
// broken. The third argument is appended as it stands after the rectangle.
TEST(ReportLines, ElementLineIndentsByDepthAndCleansItsStrings) {
    const ElementValues element{50000, L"A\tB", L"two\nlines", L"id\"x", L"XAML", {-5, 0, 15, 40}, true};
    EXPECT_EQ(ElementLine(0, element, L""),
              L"  Button class=\"A B\" name=\"two\u240Alines\" id=\"id x\" fw=XAML [-5,0 20x40] offscreen");
    const std::wstring deep = ElementLine(40, ElementValues{}, L" font:");
    EXPECT_EQ(deep, std::wstring(82, L' ') + L"? class=\"\" name=\"\" id=\"\" fw= [0,0 0x0] font:");
}

namespace {
// The longest program section there can be: every string at its cut, every
// number at its widest, the whole list of overlays and its "more" line.
void LargestProgramSection(DiagnosticsReport& report) {
    ProgramValues p;
    p.version = std::wstring(5000, L'v');
    p.languageSetting = std::wstring(5000, L'l');
    p.languageInUse = std::wstring(5000, L'u');
    p.autostartNamesThisCopy = false;
    // Every overlay gets the widest numbers: UINT64_MAX in both 64-bit fields and a rectangle
    // whose size, as in FormatRect, exceeds int32.
    const OverlayWindowValues widest{UINT64_MAX, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, true, true, UINT64_MAX,
                                     OverlayOrder::DirectlyAbove};
    // kMaxOverlayLines copies fill the list, and the last argument takes the largest value of its
    // type.
    AppendProgramSection(report, p, std::vector<OverlayWindowValues>(kMaxOverlayLines, widest), SIZE_MAX);
}

// Taskbar sections of `lines` lines of 200 units each, each within its own
// budget, `count` of them.
std::function<void(DiagnosticsReport&)> TaskbarSections(int count, int lines, SectionEnd end = SectionEnd::Complete) {
    // The lambda copies count, lines and end, so the returned function stays usable after the
    // call. Each section goes Begin, its lines, End with the given reason, then Close; the inner
    // loop stops at the first line AppendLine refuses, which is how a section meets its own
    // budget.
    return [=](DiagnosticsReport& report) {
        for (int s = 0; s < count; ++s) {
            report.BeginTaskbarSection(50000);
            for (int i = 0; i < lines && report.AppendLine(std::wstring(200, L'e')); ++i) {
            }
            report.EndTaskbarSection(end);
            report.CloseTaskbarSection();
        }
    };
}

// Returns the last units of the text, or all of it when it is shorter; the min keeps the
// subtraction from wrapping below zero.
std::wstring Tail(const DiagnosticsReport& report, size_t units) {
    const std::wstring_view text = report.text.view();
    return std::wstring(text.substr(text.size() - std::min(units, text.size())));
}
}  // namespace

// Any program can own taskbar windows and fill the report with their trees:
// the program section still comes whole, and the end line follows only a
// report that lost no line.
TEST(ReportAssembly, TheProgramSectionKeepsItsRoomAndTheEndLineFollowsOnlyAWholeReport) {
    // The largest program section plus the end line must fit in kProgramSectionUnits, the room
    // kept for it; otherwise no case could show both whole.
    DiagnosticsReport alone;
    LargestProgramSection(alone);
    const std::wstring program(alone.text.view());
    const std::wstring ending = program + std::wstring(kEndOfReportLine) + L"\r\n";
    ASSERT_LE(ending.size(), kProgramSectionUnits);

    struct Case {
        const char* what;
        std::function<void(DiagnosticsReport&)> head;
        std::function<void(DiagnosticsReport&)> taskbars;
        bool endLine;
    };
    const auto title = [](DiagnosticsReport& r) { r.AppendLine(L"title"); };
    const Case cases[] = {
        {"taskbars that fit", title, TaskbarSections(2, 10), true},
        {"a taskbar section over the room left, ended with its notice", title, TaskbarSections(1, 1000000), true},
        {"a taskbar section that timed out", title, TaskbarSections(1, 3, SectionEnd::TimedOut), true},
        {"taskbar sections past the report's limit, left out", title, TaskbarSections(100, 240), false},
        {"a line of the head left out", [](DiagnosticsReport& r) { r.AppendLine(std::wstring(1000000, L'h')); },
         TaskbarSections(1, 10), false},
    };
    for (const Case& c : cases) {
        DiagnosticsReport report;
        // Three program rooms leave two for the head and the taskbars, which the larger cases
        // overflow.
        report.limitUnits = 3 * kProgramSectionUnits;
        AssembleReport(report, {c.head, c.taskbars, LargestProgramSection});
        EXPECT_LE(report.text.size(), report.limitUnits) << c.what;
        // When a line was lost the text still ends with the whole program section, only without
        // the end line after it.
        if (c.endLine) {
            EXPECT_EQ(Tail(report, ending.size()), ending) << c.what;
        } else {
            EXPECT_EQ(Tail(report, program.size()), program) << c.what;
        }
        // No notice without the section it ends.
        const std::wstring text(report.text.view());
        // A blank line right before the out-of-room notice would mean the notice followed a
        // finished section while the section it ends was left out.
        const std::wstring orphan = L"\r\n\r\n" + std::wstring(SectionEndLine(SectionEnd::OutOfRoom));
        EXPECT_EQ(text.find(orphan), std::wstring::npos) << c.what;
    }
}
