#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/dump_report.h"

using namespace dumptest;

namespace {

constexpr wchar_t kTimedOut[] = L"  (раздел прерван: UI Automation не ответил вовремя)";
// Slower than the report's transaction time-out, well within the system's
// default of 20 s.
constexpr DWORD kPastTransactionTimeoutMs = 3000;

// A section without its first `skipped` lines; empty when it has no more.
std::vector<std::wstring> LinesAfter(const std::vector<std::wstring>& section, size_t skipped) {
    return {section.begin() + static_cast<std::ptrdiff_t>(std::min(section.size(), skipped)), section.end()};
}

}  // namespace

// A provider that stops answering after the connection, here in the middle
// of its tree, costs the report one transaction time-out, the time-out the
// report set on its client: its taskbar's section ends at the first call that
// timed out, and the taskbars after it are written in full.
TEST_F(Dump, AProviderThatHangsEndsOnlyItsOwnSectionAtTheFirstTimeOut) {
    ASSERT_TRUE(shell.Start(L"taskbar hung primary rect=0,1032,1920,1080\n"
                            L"  element class=Seen name=S\n"
                            L"  element class=Stuck name=H slow=600000\n"
                            L"  element class=Unseen name=U\n"
                            L"taskbar sluggish secondary rect=0,0,960,48\n"
                            L"  element class=Unseen name=U\n"
                            L"taskbar late secondary rect=960,0,1920,48\n"
                            L"  element class=Unseen name=U\n"
                            L"taskbar after secondary rect=0,48,960,96\n"
                            L"  element class=Kept type=text name=K font=Arial size=9\n"
                            L"  element class=Kept name=K2\n"))
        << shell.LastError();
    ASSERT_TRUE(shell.SetSlow(L"sluggish", kPastTransactionTimeoutMs, fakeshell::kOpProperty));
    // Slower than the report's connection time-out, within the default 2 s.
    ASSERT_TRUE(shell.SetSlow(L"late", 1500, fakeshell::kOpConnect));
    control.ResetCounts();

    ProgramRun run;
    ASSERT_EQ(run.Run(appData.path()), std::optional<DWORD>(0));
    const std::vector<std::wstring> report = ReadReport();

    EXPECT_EQ(LinesAfter(SectionOf(report, shell.Taskbar(L"hung")), 3),
              (std::vector<std::wstring>{
                  Line(0, L"Pane class=\"Shell_TrayWnd\" name=\"\" id=\"\" fw=Win32 [0,1032 1920x48]"),
                  Line(1, L"Custom class=\"Seen\" name=\"S\" id=\"\" fw= [0,0 0x0]"), kTimedOut, L""}));
    // No call after the time-out: the seven getters of each of the two
    // elements that answered and one of the element that hangs; the walk
    // to the root's first child, the first child's first child and its
    // sibling.
    EXPECT_EQ(control.Count(fakeshell::Call::CurrentProperty, shell.Taskbar(L"hung")), 15);
    EXPECT_EQ(control.Count(fakeshell::Call::TreeWalk, shell.Taskbar(L"hung")), 3);

    EXPECT_EQ(LinesAfter(SectionOf(report, shell.Taskbar(L"sluggish")), 2),
              (std::vector<std::wstring>{L"-- UI Automation --", kTimedOut, L""}));
    EXPECT_EQ(control.Count(fakeshell::Call::CurrentProperty, shell.Taskbar(L"sluggish")), 1);
    EXPECT_EQ(control.Count(fakeshell::Call::TreeWalk, shell.Taskbar(L"sluggish")), 0);

    EXPECT_EQ(LinesAfter(SectionOf(report, shell.Taskbar(L"late")), 2),
              (std::vector<std::wstring>{L"-- UI Automation --", L"  (не удалось получить элемент)", L""}));

    EXPECT_EQ(ElementLines(SectionOf(report, shell.Taskbar(L"after"))),
              (std::vector<std::wstring>{
                  Line(0, L"Pane class=\"Shell_SecondaryTrayWnd\" name=\"\" id=\"\" fw=Win32 [0,48 960x48]"),
                  Line(1, L"Text class=\"Kept\" name=\"K\" id=\"\" fw= [0,0 0x0] font: \"Arial\" 9.000000pt text=\"K\""),
                  Line(1, L"Custom class=\"Kept\" name=\"K2\" id=\"\" fw= [0,0 0x0]")}));
    EXPECT_EQ(report.back(), L"== конец отчёта ==");
}

// A provider can stop answering on any one call: the tree walk of a taskbar,
// or one property of an element whose control type still answers. Either
// way its section ends at that call with the notice, so the report does not
// pass off what it read as the whole tree, and no later call of that
// taskbar waits the time-out again.
TEST_F(Dump, OneCallThatTimesOutEndsTheSectionWithItsNotice) {
    constexpr LONG kNameProperty = 30005;  // UIA_NamePropertyId
    ASSERT_TRUE(shell.Start(L"taskbar primary primary rect=0,1032,1920,1080\n"
                            L"  element class=Kept name=K\n"
                            L"taskbar walkless secondary rect=0,0,960,48\n"
                            L"  element class=Unseen name=U\n"
                            L"taskbar nameless secondary rect=960,0,1920,48\n"
                            L"  element class=Unseen name=U\n"
                            L"  element class=Unseen name=U2\n"))
        << shell.LastError();
    ASSERT_TRUE(shell.SetSlow(L"walkless", kPastTransactionTimeoutMs, fakeshell::kOpWalk));
    ASSERT_TRUE(control.SlowProperty(shell.Taskbar(L"nameless"), kNameProperty, kPastTransactionTimeoutMs));
    control.ResetCounts();

    ProgramRun run;
    ASSERT_EQ(run.Run(appData.path()), std::optional<DWORD>(0));
    const std::vector<std::wstring> report = ReadReport();

    EXPECT_EQ(LinesAfter(SectionOf(report, shell.Taskbar(L"walkless")), 3),
              (std::vector<std::wstring>{
                  Line(0, L"Pane class=\"Shell_SecondaryTrayWnd\" name=\"\" id=\"\" fw=Win32 [0,0 960x48]"), kTimedOut,
                  L""}));
    EXPECT_EQ(control.Count(fakeshell::Call::TreeWalk, shell.Taskbar(L"walkless")), 1);

    EXPECT_EQ(LinesAfter(SectionOf(report, shell.Taskbar(L"nameless")), 2),
              (std::vector<std::wstring>{L"-- UI Automation --", kTimedOut, L""}));
    // Control type, class name, and the name that timed out: nothing after.
    EXPECT_EQ(control.Count(fakeshell::Call::CurrentProperty, shell.Taskbar(L"nameless")), 3);
    EXPECT_EQ(control.Count(fakeshell::Call::TreeWalk, shell.Taskbar(L"nameless")), 0);

    EXPECT_EQ(ElementLines(SectionOf(report, shell.Taskbar(L"primary"))),
              (std::vector<std::wstring>{
                  Line(0, L"Pane class=\"Shell_TrayWnd\" name=\"\" id=\"\" fw=Win32 [0,1032 1920x48]"),
                  Line(1, L"Custom class=\"Kept\" name=\"K\" id=\"\" fw= [0,0 0x0]")}));
}
