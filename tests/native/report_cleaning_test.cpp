#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "diag/report_lines.h"
#include "diag/report_text.h"

namespace {

// Every unit that would break a line, put a NUL into the file or end a line
// in an editor, every one that would reorder it on screen, and a surrogate
// pair that must survive. (wchar_t is 32 bits wide natively: the pair is
// written as its two units.)
const std::wstring kPair = {wchar_t(0xD83D), wchar_t(0xDE00)};
const std::wstring kReordering = L"\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069";
const std::wstring kBreaking = std::wstring(L"a\r\nb") + L'\0' + L"\v\f\t\x1F\x7F\x85\x9F\u2028\u2029" + kPair + L"z";
const std::wstring kHostile = kBreaking + kReordering + L"\u202Ey" + kPair;
const std::wstring kHostileClean = L"a  b" + std::wstring(10, L' ') + kPair + L"zy" + kPair;

bool BreaksLine(wchar_t unit) {
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == 0x2028 || unit == 0x2029 ||
           kReordering.find(unit) != std::wstring::npos;
}

// The line is one line of valid UTF-16 text.
testing::AssertionResult OneCleanLine(const std::wstring& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        const wchar_t unit = line[i];
        if (BreaksLine(unit)) return testing::AssertionFailure() << "unit " << int(unit) << " at " << i;
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high) {
            if (i + 1 >= line.size() || !(line[i + 1] >= 0xDC00 && line[i + 1] <= 0xDFFF))
                return testing::AssertionFailure() << "lone high surrogate at " << i;
            ++i;
        } else if (low) {
            return testing::AssertionFailure() << "lone low surrogate at " << i;
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace

TEST(ReportCleaning, EveryLineBreakingUnitBecomesASpaceAndCutsKeepSurrogatePairs) {
    const std::wstring x99(99, L'x');
    const std::wstring& pair = kPair;
    struct Case {
        const char* what;
        std::wstring in;
        std::wstring out;
    };
    const Case cases[] = {
        {"hostile units", kHostile, kHostileClean},
        {"text kept", L"Панель задач \u00A0\u2014\uFFFD\u200D\u2060", L"Панель задач \u00A0\u2014\uFFFD\u200D\u2060"},
        {"lone high surrogate", L"a" + kPair.substr(0, 1) + L"b", L"a\uFFFDb"},
        {"lone low surrogate", L"a" + kPair.substr(1), L"a\uFFFD"},
        {"reversed pair", kPair.substr(1) + kPair.substr(0, 1), L"\uFFFD\uFFFD"},
        {"pair across the cut", x99 + pair + L"y", x99 + L"\u2026"},
        {"pair just before the cut", std::wstring(98, L'x') + pair + L"y", std::wstring(98, L'x') + pair + L"\u2026"},
        {"pair that ends the text at 101 units", x99 + pair, x99 + L"\u2026"},
        {"pair that ends the text at 100 units", std::wstring(98, L'x') + pair, std::wstring(98, L'x') + pair},
        {"break at the cut", x99 + L"\u2028\u2029", x99 + L" \u2026"},
        {"10 000 units", std::wstring(10000, L'\n'), std::wstring(100, L' ') + L"\u2026"},
    };
    for (const Case& c : cases) EXPECT_EQ(SanitizeReportText(c.in), c.out) << c.what;

    // Registry and locale values keep their length, only their units change.
    EXPECT_EQ(CleanReportText(std::wstring(511, L'\r')), std::wstring(511, L' '));
    // A string from another process is copied only as far as the cut needs.
    const std::wstring huge(100000, L'n');
    EXPECT_EQ(BoundedReportText(huge.data(), huge.size()).size(), kMaxTextUnits + 1);
    EXPECT_EQ(SanitizeReportText(BoundedReportText(huge.data(), huge.size())), SanitizeReportText(huge));
    const std::wstring split = x99 + pair + L"tail";
    EXPECT_EQ(SanitizeReportText(BoundedReportText(split.data(), split.size())), SanitizeReportText(split));
    EXPECT_EQ(BoundedReportText(nullptr, 5), L"");
}

// A hostile string in any one printed field still gives one clean line, and
// strings from windows and providers add at most one cut field each.
TEST(ReportCleaning, HostileStringInEveryPrintedFieldGivesOneCleanLine) {
    const std::wstring hostile = kHostile + std::wstring(10000, L'c');
    struct Field {
        const char* what;
        std::function<std::wstring(const std::wstring&)> line;
        bool bounded;  // cut like a name (else: bounded by its reader's buffer)
    };
    const std::vector<Field> fields = {
        {"element class", [](const std::wstring& s) { ElementValues v; v.className = s; return ElementLine(0, v, L""); }, true},
        {"element name", [](const std::wstring& s) { ElementValues v; v.name = s; return ElementLine(0, v, L""); }, true},
        {"automation id", [](const std::wstring& s) { ElementValues v; v.automationId = s; return ElementLine(0, v, L""); }, true},
        {"framework id", [](const std::wstring& s) { ElementValues v; v.frameworkId = s; return ElementLine(0, v, L""); }, true},
        // (its name ends at the NUL; the cut is checked below)
        {"font name", [](const std::wstring& s) { TextAttributes a; a.fontName = s; return TextSegment(a); }, false},
        {"text", [](const std::wstring& s) { TextAttributes a; a.text = s; return TextSegment(a); }, true},
        {"taskbar class", [](const std::wstring& s) { TaskbarValues v; v.className = s; return TaskbarHeaderLine(v); }, true},
        {"child window class", [](const std::wstring& s) { ChildWindowValues v; v.className = s; return ChildWindowLine(v); }, true},
        {"active window class", [](const std::wstring& s) { ActiveWindowValues v; v.className = s; return ActiveWindowLine(v); }, true},
        {"program", [](const std::wstring& s) { ActiveWindowValues v; v.program = s; return ActiveWindowLine(v); }, true},
        {"locale name", [](const std::wstring& s) { LayoutLocaleFields f; f.localeName = s; return LayoutLine(false, 1, f); }, false},
        {"native", [](const std::wstring& s) { LayoutLocaleFields f; f.native = s; return LayoutLine(false, 1, f); }, false},
        {"display", [](const std::wstring& s) { LayoutLocaleFields f; f.display = s; return LayoutLine(false, 1, f); }, false},
    };
    for (const Field& field : fields) {
        const std::wstring empty = field.line(L"");
        const std::wstring line = field.line(hostile);
        EXPECT_TRUE(OneCleanLine(line)) << field.what;
        if (field.bounded) {
            EXPECT_LE(line.size(), empty.size() + kMaxTextUnits + 1) << field.what;
        }
    }
    // Only the text before a NUL is the font's name; cleaned and cut after.
    EXPECT_EQ(FontNameText(std::wstring(L"Segoe\r\nUI\0junk", 14)), L" \"Segoe  UI\"");
    EXPECT_EQ(FontNameText(std::wstring(150, L'f') + L'\0'), L" \"" + std::wstring(100, L'f') + L"\u2026\"");

    // Every registry value of the system section.
    SystemValues values;
    for (std::wstring* field : {&values.displayVersion, &values.currentBuild, &values.ubr, &values.systemUsesLightTheme,
                                &values.appsUseLightTheme, &values.colorPrevalence, &values.enableTransparency,
                                &values.shortTime, &values.shortDate, &values.localeName, &values.uiLocaleName}) {
        *field = kHostile;
    }
    for (std::wstring& value : values.taskbar) value = kHostile;
    DiagnosticsReport report;
    AppendSystemLines(report, values);
    std::wstring text(report.text.view());
    size_t lines = 0;
    for (size_t start = 0, end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2, ++lines) {
        EXPECT_TRUE(OneCleanLine(text.substr(start, end - start))) << "system line " << lines;
    }
    EXPECT_EQ(lines, 6u);
}

// A reader splits an element line at its quotation marks and at the blank
// after the bare framework id: no value may hold either.
TEST(ReportCleaning, EveryFieldOfAnElementLineEndsWhereTheLinesShapeSays) {
    struct Case {
        const char* what;
        ElementValues element;
        TextAttributes text;
        std::wstring line;
    };
    TextAttributes quotedText;
    quotedText.fontName = L"Se\"goe";
    quotedText.text = L"E\"N\"";
    const Case cases[] = {
        {"quotation marks in class, name and id",
         {50000, L"A\"B", L"say \"x\" id=\"y", L"\"", L"XAML", {}, false}, {},
         L"  Button class=\"A B\" name=\"say  x  id= y\" id=\" \" fw=XAML [0,0 0x0]"},
        {"blanks in the framework id",
         {50000, L"", L"", L"", L"Direct UI\u00A0a\u2007b\u3000c\td", {}, false}, {},
         L"  Button class=\"\" name=\"\" id=\"\" fw=Direct_UI_a_b_c_d [0,0 0x0]"},
        {"a framework id that would pass for the rectangle",
         {50000, L"", L"", L"", L"x [0,0 9x9]", {}, true}, {},
         L"  Button class=\"\" name=\"\" id=\"\" fw=x_[0,0_9x9] [0,0 0x0] offscreen"},
        {"an override that would show the name backwards, and a mark before it",
         {50000, L"", L"\u202EGNE\u202C \u200EENG", L"", L"", {}, false}, {},
         L"  Button class=\"\" name=\"GNE ENG\" id=\"\" fw= [0,0 0x0]"},
        {"quotation marks in the font name and the text", {}, quotedText,
         L"  ? class=\"\" name=\"\" id=\"\" fw= [0,0 0x0] font: \"Se goe\" text=\"E N \""},
    };
    for (const Case& c : cases) {
        const std::wstring segment = c.text.fontName || c.text.text ? TextSegment(c.text) : L"";
        EXPECT_EQ(ElementLine(0, c.element, segment), c.line) << c.what;
    }
}

// A text block's two lines are one name: the report keeps the break, and
// which one, on the element's line (in its name and in its text), where any
// other text shows a space.
TEST(ReportCleaning, AnElementsNameAndTextShowTheirLineBreaksAsSymbols) {
    const std::wstring x99(99, L'x');
    struct Case {
        const char* what;
        std::wstring name;
        std::wstring shown;
    };
    const Case cases[] = {
        {"LF", L"ENG\nUS", L"ENG\u240AUS"},
        {"CR", L"ENG\rUS", L"ENG\u240DUS"},
        {"CR LF", L"ENG\r\nUS", L"ENG\u240D\u240AUS"},
        {"breaks around a blank line", L"Mode\r\n\r\nRight", L"Mode\u240D\u240A\u240D\u240ARight"},
        {"the name's own symbols, which would read back as breaks", L"a\u240Ab\u240Dc", L"a\uFFFDb\uFFFDc"},
        {"other breaking units stay spaces", L"a\tb\u2028c\x85" L"d", L"a b c d"},
        {"a break at the cut", x99 + L"\n\n", x99 + L"\u240A\u2026"},
        {"a break just after the cut", std::wstring(100, L'x') + L"\n", std::wstring(100, L'x') + L"\u2026"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SanitizeQuotedName(c.name), c.shown) << c.what;
        ElementValues element;
        element.controlType = 50020;
        element.name = c.name;
        TextAttributes text;
        text.text = c.name;
        EXPECT_EQ(ElementLine(0, element, TextSegment(text)),
                  L"  Text class=\"\" name=\"" + c.shown + L"\" id=\"\" fw= [0,0 0x0] font: text=\"" + c.shown + L"\"")
            << c.what;
    }
    // The class, the id and the font name keep spaces for breaks.
    ElementValues element;
    element.className = L"A\nB";
    element.automationId = L"C\rD";
    EXPECT_EQ(ElementLine(0, element, L""), L"  ? class=\"A B\" name=\"\" id=\"C D\" fw= [0,0 0x0]");
}

// What one element can add to the report has a fixed ceiling, whatever its
// provider answers.
TEST(ReportCleaning, TheLongestElementLineIsBounded) {
    const std::wstring huge = kBreaking + std::wstring(100000, L'h');
    ElementValues v{50039, huge, huge, huge, huge, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, true};
    TextAttributes a;
    a.fontName = huge;
    a.fontSize = -DBL_MAX;
    a.fontWeight = INT_MIN;
    a.color = 0xFFFFFFFF;
    a.text = huge;
    const std::wstring line = ElementLine(40, v, TextSegment(a));
    EXPECT_TRUE(OneCleanLine(line));
    EXPECT_LE(line.size(), kMaxElementLineUnits);
    EXPECT_GT(line.size(), kMaxElementLineUnits - 64) << "the ceiling is close to the real worst case";
}

TEST(ReportSections, ASectionOutOfRoomEndsWithItsNoticeAndTheNextOneStartsAfresh) {
    DiagnosticsReport report;
    report.AppendLine(L"title");
    const std::wstring element(50, L'e');

    report.BeginTaskbarSection(400);
    int appended = 0;
    while (report.AppendLine(element)) ++appended;
    EXPECT_EQ(appended, 5) << "five lines of 52 units and the closing room fit 400 units";
    EXPECT_TRUE(report.TaskbarSectionEnded());
    EXPECT_FALSE(report.AppendLine(L"x")) << "an ended section takes no more lines";
    report.CloseTaskbarSection();

    report.BeginTaskbarSection(400);
    EXPECT_TRUE(report.AppendLine(L"second"));
    report.CloseTaskbarSection();

    std::wstring expected = L"title\r\n";
    for (int i = 0; i < appended; ++i) expected += element + L"\r\n";
    expected += std::wstring(SectionEndLine(SectionEnd::OutOfRoom)) + L"\r\n\r\nsecond\r\n\r\n";
    EXPECT_EQ(report.text.view(), expected);
    EXPECT_TRUE(report.Whole()) << "a section that ended early says so: it is whole";
}

TEST(ReportSections, TimeOutNoticeAndTheWholeReportsLimit) {
    DiagnosticsReport report;
    report.limitUnits = 300;
    report.BeginTaskbarSection();
    EXPECT_TRUE(report.AppendLine(L"root"));
    report.EndTaskbarSection(SectionEnd::TimedOut);
    report.EndTaskbarSection(SectionEnd::OutOfRoom);  // the first reason stays
    EXPECT_FALSE(report.AppendLine(L"child"));
    report.CloseTaskbarSection();
    EXPECT_EQ(report.text.view(),
              L"root\r\n" + std::wstring(SectionEndLine(SectionEnd::TimedOut)) + L"\r\n\r\n");

    // The report's own limit ends a section too, with its notice, however
    // large the section's budget.
    const size_t before = report.text.size();
    report.BeginTaskbarSection();
    while (report.AppendLine(std::wstring(20, L'w'))) {
    }
    report.CloseTaskbarSection();
    const std::wstring tail(report.text.view().substr(before));
    const std::wstring ending = std::wstring(SectionEndLine(SectionEnd::OutOfRoom)) + L"\r\n\r\n";
    ASSERT_GE(tail.size(), ending.size());
    EXPECT_EQ(tail.substr(tail.size() - ending.size()), ending);
    EXPECT_LE(report.text.size(), report.limitUnits);

    // Outside a section a line that does not fit is left out, and the
    // report is no longer whole.
    EXPECT_TRUE(report.Whole());
    EXPECT_FALSE(report.AppendLine(std::wstring(400, L'z')));
    EXPECT_FALSE(report.TaskbarSectionEnded());
    EXPECT_FALSE(report.Whole());
}
