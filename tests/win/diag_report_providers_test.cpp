#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/app.h"
#include "base/unique_handle.h"
#include "support/dump_report.h"

using namespace dumptest;

// Failed calls cost only what they would have read: the taskbar without an
// element gets its notice, failed getters print their defaults, failed text
// reads leave " font:" alone, and the other taskbars are unaffected.
TEST_F(Dump, FailedUiAutomationCallsPrintDefaultsAndSpareTheOtherTaskbars) {
    ASSERT_TRUE(
        shell.Start(L"taskbar primary primary rect=0,1032,1920,1080\n"
                    L"  element class=Kept name=K rect=0,1032,48,1080\n"
                    L"taskbar failing secondary rect=0,0,1920,48\n"
                    L"taskbar unreadable secondary rect=0,48,1920,96\n"
                    L"  element class=Label type=text name=L rect=0,48,48,96 font=Arial size=9\n"))
        << shell.LastError();
    ASSERT_TRUE(shell.SetFailing(L"failing", static_cast<HRESULT>(0x80040201), fakeshell::kOpConnect));
    ASSERT_TRUE(shell.SetFailing(L"unreadable", E_FAIL, fakeshell::kOpProperty | fakeshell::kOpText));

    ProgramRun run;
    ASSERT_EQ(run.Run(appData.path()), std::optional<DWORD>(0));
    const std::vector<std::wstring> report = ReadReport();

    EXPECT_EQ(LastLines(SectionOf(report, shell.Taskbar(L"failing")), 2),
              (std::vector<std::wstring>{L"  (не удалось получить элемент)", L""}));
    EXPECT_EQ(ElementLines(SectionOf(report, shell.Taskbar(L"unreadable"))),
              (std::vector<std::wstring>{Line(0, L"? class=\"\" name=\"\" id=\"\" fw= [0,0 0x0]"),
                                         Line(1, L"? class=\"\" name=\"\" id=\"\" fw= [0,0 0x0] font:")}));
    EXPECT_EQ(
        ElementLines(SectionOf(report, shell.Taskbar(L"primary"))),
        (std::vector<std::wstring>{Line(0, L"Pane class=\"Shell_TrayWnd\" name=\"\" id=\"\" fw=Win32 [0,1032 1920x48]"),
                                   Line(1, L"Custom class=\"Kept\" name=\"K\" id=\"\" fw= [0,1032 48x48]")}));
}
namespace {

// CR, LF, NUL, the line and paragraph separators and the other units that
// break a line, then a long tail: the shape of what any program's provider
// may answer.
std::wstring HostileText(size_t tail) {
    return std::wstring(L"a\r\nb") + L'\0' + L"c\u2028d\u2029e\v\f\x85" + std::wstring(tail, L'w');
}
// The same as the report prints it: each of those units a space.
std::wstring HostileTextPrinted(size_t units) {
    const std::wstring printed = L"a  b c d e   " + std::wstring(units, L'w');
    return printed.substr(0, units);
}
// As an element's name and text print it: CR and LF as their symbols.
std::wstring HostileNamePrinted(size_t units) {
    const std::wstring printed = L"a\u240D\u240Ab c d e   " + std::wstring(units, L'w');
    return printed.substr(0, units);
}

// A window class of this test whose name holds line breaks.
constexpr wchar_t kHostileClass[] = L"Kestrola\r\nTest\u2028Class\x85"
                                    L"0123456789012345678901234567890123456789012345678901234567890123456789"
                                    L"0123456789012345678901234567890123456789";
const std::wstring kHostileClassPrinted =
    std::wstring(L"Kestrola  Test Class ") + L"0123456789012345678901234567890123456789012345678901234567890123456789"
                                             L"012345678" + L"\u2026";

bool BreaksLine(wchar_t unit) {
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == 0x2028 || unit == 0x2029;
}

}  // namespace

// Whatever a provider or a window class holds, each element and each window
// stays one line: every printed string is cleaned and cut like a name.
TEST_F(Dump, HostileStringsInEveryPrintedFieldGiveOneLinePerElement) {
    const std::wstring hostile = fakeshell::Quote(HostileText(10000));
    const std::wstring pairAtTheCut = std::wstring(99, L'x') + L"\U0001F600y";
    ASSERT_TRUE(shell.Start(L"taskbar primary primary rect=0,1032,1920,1080\n"
                            L"  element type=text class=" + hostile + L" id=" + hostile + L" name=" + hostile +
                            L" fw=" + hostile + L" font=" + hostile + L" size=9\n"
                            L"    element class=" + fakeshell::Quote(std::wstring(10000, L'c')) +
                            L" name=" + fakeshell::Quote(pairAtTheCut) + L"\n"
                            L"  element class=After name=A\n"))
        << shell.LastError();
    const HWND primary = shell.Taskbar(L"primary");

    // A child window of the taskbar, and the foreground window, of that class.
    TestWindowClass hostileClass(kHostileClass);
    ASSERT_TRUE(hostileClass.ok());
    UniqueWindow child(CreateWindowExW(0, kHostileClass, L"", WS_CHILD | WS_VISIBLE, 1, 2, 3, 4, primary, nullptr,
                                       GetModuleHandleW(nullptr), nullptr));
    ASSERT_TRUE(child);
    UniqueWindow front(CreateWindowExW(WS_EX_TOPMOST, kHostileClass, L"", WS_POPUP | WS_VISIBLE, 300, 300, 100, 100,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    ASSERT_TRUE(front);
    SetForegroundWindow(front.get());
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == front.get(); }));

    ProgramRun run;
    ASSERT_EQ(run.Run(appData.path()), std::optional<DWORD>(0));
    const auto bytes = ReadBytes(ReportPathIn(appData.path()));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->find('\0'), std::string::npos) << "no NUL in the file";
    const std::vector<std::wstring> report = SplitLines(FromUtf8(*bytes));
    for (size_t i = 0; i < report.size(); ++i) {
        const auto bad = std::find_if(report[i].begin(), report[i].end(), BreaksLine);
        EXPECT_EQ(bad, report[i].end()) << "line " << i + 1 << ": " << testing::PrintToString(report[i]);
    }

    // The active window: the test program and the class, cut like a name.
    const auto active = std::find(report.begin(), report.end(), L"== Активное окно ==");
    ASSERT_NE(active, report.end());
    ASSERT_NE(active + 1, report.end());
    EXPECT_EQ((active + 1)->rfind(L"  win_tests.exe class=" + kHostileClassPrinted + L" [300,300 100x100] ", 0), 0u)
        << testing::PrintToString(*(active + 1));

    const std::wstring cut = HostileTextPrinted(100) + L"\u2026";
    // The framework id is printed bare: its blanks become "_".
    std::wstring bareCut = cut;
    std::replace(bareCut.begin(), bareCut.end(), L' ', L'_');
    const std::vector<std::wstring> section = SectionOf(report, primary);
    const std::vector<std::wstring> expected = {
        section.empty() ? L"" : section.front(),
        L"-- Win32-окна --",
        L"  " + Hex(child.get()) + L" parent=" + Hex(primary) + L" " + kHostileClassPrinted + L" [1,1034 3x4]",
        L"-- UI Automation --",
        Line(0, L"Pane class=\"Shell_TrayWnd\" name=\"\" id=\"\" fw=Win32 [0,1032 1920x48]"),
        Line(1, L"Text class=\"" + cut + L"\" name=\"" + HostileNamePrinted(100) + L"\u2026\" id=\"" + cut +
                    L"\" fw=" + bareCut + L" [0,0 0x0] font: \"a  b\" 9.000000pt text=\"" + HostileNamePrinted(64) +
                    L"\""),
        Line(2, L"Custom class=\"" + std::wstring(100, L'c') + L"\u2026\" name=\"" + std::wstring(99, L'x') +
                    L"\u2026\" id=\"\" fw= [0,0 0x0]"),
        Line(1, L"Custom class=\"After\" name=\"A\" id=\"\" fw= [0,0 0x0]"),
        L"",
    };
    EXPECT_EQ(section, expected);
}


// Any program can own a taskbar-class window with a tree of its own: what
// such a taskbar adds is bounded (here by the section's share of the report,
// reached with long strings deep down), its section ends with a notice, and
// the next taskbar is written in full.
TEST_F(Dump, ATaskbarOverItsShareOfTheReportEndsWithANoticeAndSparesTheNext) {
    constexpr int kChainDepth = 39;
    constexpr int kWide = 4960;
    std::wstring scenario = L"taskbar greedy primary rect=0,1032,1920,1080\n";
    for (int depth = 1; depth <= kChainDepth; ++depth) {
        scenario += std::wstring(2 * depth, L' ') + L"element class=Chain\n";
    }
    // 4960 lines of about 430 units at depth 40: more than the section's
    // 2 Mi units.
    const std::wstring longText(101, L'l');
    const std::wstring wide = std::wstring(2 * (kChainDepth + 1), L' ') + L"element class=" + longText + L" id=" +
                              longText + L" name=" + longText + L"\n";
    for (int i = 0; i < kWide; ++i) scenario += wide;
    scenario += L"taskbar next secondary rect=0,0,1920,48\n  element class=Kept name=K\n";
    ASSERT_TRUE(shell.Start(scenario)) << shell.LastError();

    ProgramRun run;
    ASSERT_EQ(run.Run(appData.path()), std::optional<DWORD>(0));
    const std::vector<std::wstring> report = ReadReport();

    const std::vector<std::wstring> greedy = SectionOf(report, shell.Taskbar(L"greedy"));
    ASSERT_EQ(LastLines(greedy, 2), (std::vector<std::wstring>{L"  (раздел прерван: нет места в отчёте)", L""}));
    const size_t elementLines = ElementLines(greedy).size() - 1;  // without the notice
    EXPECT_GT(elementLines, static_cast<size_t>(kChainDepth + 1));
    EXPECT_LT(elementLines, static_cast<size_t>(kChainDepth + 1 + kWide));
    size_t units = 0;
    for (const std::wstring& line : greedy) units += line.size() + 2;
    EXPECT_LE(units, size_t{1} << 21);

    EXPECT_EQ(ElementLines(SectionOf(report, shell.Taskbar(L"next"))),
              (std::vector<std::wstring>{
                  Line(0, L"Pane class=\"Shell_SecondaryTrayWnd\" name=\"\" id=\"\" fw=Win32 [0,0 1920x48]"),
                  Line(1, L"Custom class=\"Kept\" name=\"K\" id=\"\" fw= [0,0 0x0]")}));
    EXPECT_EQ(report.back(), L"== конец отчёта ==");
}
