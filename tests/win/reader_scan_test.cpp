/*
 * Drives TaskbarScanner one pass at a time on the test thread, against a fake shell and a
 * registered automation double, with a clock the test moves by hand. Each test starts a scenario,
 * runs passes and checks the TaskbarSnapshot each pass fills: the indicator's lines, button
 * rectangle, style and DPI, and one entry per non-primary taskbar. DoubleControl's call counts pin
 * how much automation work a pass does. A pass makes one connection and one search per taskbar,
 * and reads text attributes only when a period ends or the text changes. The scanner keeps memory
 * between passes, so later passes are checked against earlier ones. The file also covers
 * isSystemLetter and UiaClient's all-or-nothing opening.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "reader/system_letter_win.h"
#include "reader/taskbar_scanner_win.h"
#include "reader/uia_client_win.h"
#include "reader_test_support.h"
#include "support/fake_shell.h"
#include "support/taskbar_shapes.h"

using fakeshell::Call;
using readertest::EntryFor;
using readertest::SessionDpi;
using readertest::threeTaskbarScenario;
using readertest::TrayMarginAt;

namespace {
// The scanner's clock in milliseconds. SetUp sets it to 100000 and tests add offsets to land just
// before or on the end of a period.
ULONGLONG g_now = 0;
// Handed to the scanner as its tick source, so periods are crossed exactly when the test says
// rather than by real time.
ULONGLONG WINAPI fakeNow() { return g_now; }

// Joins the multithreaded COM apartment for as long as the fixture lives. Each init is paired with
// one uninit, and copying is deleted so a copy cannot uninit a second time.
class ComApartment {
public:
    ComApartment() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
    ~ComApartment() { CoUninitialize(); }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
};

// Rectangles are compared as "left,top,right,bottom" text, so a failed check prints readable
// coordinates.
std::wstring rectText(const RECT& r) {
    return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," + std::to_wstring(r.right) + L"," +
           std::to_wstring(r.bottom);
}

// Drives the scanner on the test thread, with a clock the test sets.
class ReaderScan : public testing::Test {
protected:
    // Runs after the members are built, so the registration, control and stop event it checks
    // already exist.
    void SetUp() override {
        g_now = 100000;
        ASSERT_TRUE(registration.ok());
        ASSERT_TRUE(control.ok());
        ASSERT_TRUE(stopEvent != nullptr);
    }
    // Frees the event made in the member initializer; it does not reset the clock, which the next
    // SetUp does.
    void TearDown() override { CloseHandle(stopEvent); }

    // Starts the shell before opening automation, because the scanner connects to the shell's
    // taskbars. Returning an AssertionResult lets the caller's ASSERT print the shell's last error
    // or name the step that failed.
    testing::AssertionResult startShell(const std::wstring& scenario) {
        if (!shell.Start(scenario)) return testing::AssertionFailure() << testing::PrintToString(shell.LastError());
        if (!scanner.openAutomation()) return testing::AssertionFailure() << "UI Automation did not open";
        return testing::AssertionSuccess();
    }

    // One pass with the stop event unsignalled; a fresh snapshot each time, while what the scanner
    // remembers lives in the scanner. EXPECT is used because gtest's ASSERT cannot be used in a
    // function that returns a value.
    TaskbarSnapshot pass() {
        TaskbarSnapshot next;
        EXPECT_TRUE(scanner.runPass(stopEvent, next));
        return next;
    }

    // Counts attribute reads on the primary taskbar. The tests show three per style read: 3 after
    // the first pass, 6 after a period, 9 after a text change.
    LONG styleReads() const { return control.Count(Call::GetAttributeValue, shell.Taskbar(L"primary")); }

    ComApartment apartment;
    fakeshell::DoubleRegistration registration;
    fakeshell::DoubleControl control;
    fakeshell::FakeShell shell;
    // The scanner takes its time only from fakeNow.
    TaskbarScanner scanner{&fakeNow};
    // Manual-reset and created unsignalled: once set, it stays set for every later pass until
    // ResetEvent.
    HANDLE stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};
}  // namespace

// Letters from several scripts count as letters; digits, punctuation, space and two directional
// format characters do not.
TEST(SystemLetter, AsksTheCharacterTable) {
    for (wchar_t c : std::wstring(L"AzЖяßΩé")) EXPECT_TRUE(isSystemLetter(c)) << static_cast<int>(c);
    for (wchar_t c : std::wstring(L"09:. -\x200E\x202C")) EXPECT_FALSE(isSystemLetter(c)) << static_cast<int>(c);
}

TEST_F(ReaderScan, OneConnectionAndOneSearchPerTaskbar) {
    ASSERT_TRUE(startShell(threeTaskbarScenario()));
    control.ResetCounts();
    // A single pass after the reset, so each count below belongs to that pass alone.
    pass();
    for (const wchar_t* name : {L"primary", L"secondary", L"side"}) {
        const HWND taskbar = shell.Taskbar(name);
        // Each of the three taskbars costs one connection and one cached search.
        EXPECT_EQ(control.Count(Call::ElementFromHandle, taskbar), 1) << name;
        EXPECT_EQ(control.Count(Call::FindAllBuildCache, taskbar), 1) << name;
    }
    // No other call kind may appear: everything after the search is read from the cache the search
    // built.
    for (Call other : {Call::FindFirst, Call::FindFirstBuildCache, Call::FindAll, Call::BuildUpdatedCache,
                       Call::CurrentProperty, Call::TreeWalk, Call::GetText}) {
        EXPECT_EQ(control.TotalCount(other), 0) << static_cast<int>(other);
    }
    // The text attributes are the only live reads, and only of the indicator.
    EXPECT_EQ(control.TotalCount(Call::GetCurrentPattern), 1);
    // The one live pattern fetch serves three attribute reads, all on the primary taskbar, where
    // the indicator is.
    EXPECT_EQ(control.TotalCount(Call::GetAttributeValue), 3);
    EXPECT_EQ(styleReads(), 3);
}

TEST_F(ReaderScan, ReadsTextAttributesOncePerPeriodOrWhenTheTextChanges) {
    ASSERT_TRUE(startShell(threeTaskbarScenario()));
    control.ResetCounts();
    TaskbarSnapshot snapshot = pass();
    EXPECT_EQ(styleReads(), 3);
    EXPECT_EQ(snapshot.indicator.style.fontSize, 9.0f);

    // A new size with the same text stays unseen until the period is over.
    ASSERT_TRUE(shell.SetAttributes(L"indicator-text", L"size=12"));
    // 2999 ms after the first read is still inside the 3000 ms period, so the new size is not read
    // and the count stays at 3.
    g_now += 2999;
    snapshot = pass();
    EXPECT_EQ(styleReads(), 3);
    EXPECT_EQ(snapshot.indicator.style.fontSize, 9.0f);
    // At exactly 3000 ms the period is over: the second read raises the count to 6 and brings size
    // 12.
    g_now += 1;
    snapshot = pass();
    EXPECT_EQ(styleReads(), 6);
    EXPECT_EQ(snapshot.indicator.style.fontSize, 12.0f);

    // A new text is read with its style on the same pass.
    ASSERT_TRUE(shell.SetAttributes(L"indicator-text", L"size=10"));
    ASSERT_TRUE(shell.SetName(L"indicator-text", L"DEU"));
    // Only 1 ms later, but the text differs from the one last read, so its style is read on the
    // same pass (count 9); 100 ms on, with the same text, nothing more is read.
    g_now += 1;
    snapshot = pass();
    EXPECT_EQ(styleReads(), 9);
    ASSERT_EQ(snapshot.indicator.lines.size(), 1u);
    EXPECT_EQ(snapshot.indicator.lines[0].text, L"DEU");
    EXPECT_EQ(snapshot.indicator.style.fontSize, 10.0f);
    g_now += 100;
    pass();
    EXPECT_EQ(styleReads(), 9);
}

TEST_F(ReaderScan, StyleThatCannotBeReadStaysReset) {
    ASSERT_TRUE(startShell(threeTaskbarScenario()));
    // Mixed colour and font cannot be read as one value: the font name stays empty and there is no
    // text colour, while the size, read on its own, is still 9.
    ASSERT_TRUE(shell.SetAttributes(L"indicator-text", L"color=mixed font=mixed"));
    TaskbarSnapshot snapshot = pass();
    ASSERT_TRUE(snapshot.indicator.fresh);
    EXPECT_EQ(snapshot.indicator.style.fontName, L"");
    EXPECT_FALSE(snapshot.indicator.style.hasTextColor);
    EXPECT_EQ(snapshot.indicator.style.fontSize, 9.0f);

    // No text pattern: an empty style, yet the indicator itself is read.
    ASSERT_TRUE(shell.SetFailing(L"primary", E_FAIL, fakeshell::kOpPattern));
    g_now += 3000;
    snapshot = pass();
    ASSERT_TRUE(snapshot.indicator.fresh);
    EXPECT_EQ(snapshot.indicator.lines.at(0).text, L"ENG");
    EXPECT_EQ(snapshot.indicator.style.fontName, L"");
    EXPECT_EQ(snapshot.indicator.style.fontSize, 0.0f);
    EXPECT_FALSE(snapshot.indicator.style.hasTextColor);
}

TEST_F(ReaderScan, LostPrimaryTaskbarKeepsTheLastIndicatorUntilItComesBack) {
    ASSERT_TRUE(startShell(threeTaskbarScenario()));
    const TaskbarSnapshot first = pass();
    ASSERT_TRUE(first.indicator.found);
    ASSERT_TRUE(first.indicator.fresh);

    ASSERT_TRUE(shell.RemoveTaskbar(L"primary"));
    // Ten seconds without the primary taskbar do not age out the kept indicator.
    g_now += 10000;
    const TaskbarSnapshot lost = pass();
    EXPECT_TRUE(lost.indicator.found);
    EXPECT_FALSE(lost.indicator.fresh);
    ASSERT_EQ(lost.indicator.lines.size(), 1u);
    EXPECT_EQ(lost.indicator.lines[0].text, L"ENG");
    EXPECT_EQ(rectText(lost.indicator.buttonRect), rectText(first.indicator.buttonRect));
    EXPECT_EQ(lost.indicator.style.fontName, L"Segoe UI");
    // The entries list only the non-primary taskbars, so the secondary and side ones remain.
    EXPECT_EQ(lost.taskbars.size(), 2u);

    // The primary taskbar comes back with new text, and the next pass is fresh again with it.
    ASSERT_TRUE(shell.AddTaskbar(readertest::primaryTaskbarFragment(L"\"DEU\"")));
    const TaskbarSnapshot back = pass();
    EXPECT_TRUE(back.indicator.found);
    EXPECT_TRUE(back.indicator.fresh);
    ASSERT_EQ(back.indicator.lines.size(), 1u);
    EXPECT_EQ(back.indicator.lines[0].text, L"DEU");
}

TEST_F(ReaderScan, UnreadableIndicatorIsCarriedOverAndNeverFoundStaysEmpty) {
    ASSERT_TRUE(startShell(threeTaskbarScenario()));
    // No name is never read as an indicator; with nothing read before, the indicator is empty, not
    // found, and keeps the default DPI of 96.
    ASSERT_TRUE(shell.SetNullName(L"indicator-text"));
    TaskbarSnapshot snapshot = pass();
    EXPECT_FALSE(snapshot.indicator.found);
    EXPECT_FALSE(snapshot.indicator.fresh);
    EXPECT_EQ(snapshot.indicator.dpi, 96u);
    EXPECT_TRUE(snapshot.indicator.lines.empty());

    ASSERT_TRUE(shell.SetName(L"indicator-text", L"ENG"));
    ASSERT_TRUE(pass().indicator.fresh);
    // Once an indicator has been read, a failed search carries it over: still found, not fresh,
    // same text.
    ASSERT_TRUE(shell.SetFailing(L"primary", E_FAIL, fakeshell::kOpSearch));
    snapshot = pass();
    EXPECT_TRUE(snapshot.indicator.found);
    EXPECT_FALSE(snapshot.indicator.fresh);
    ASSERT_EQ(snapshot.indicator.lines.size(), 1u);
    EXPECT_EQ(snapshot.indicator.lines[0].text, L"ENG");
}

TEST_F(ReaderScan, FindsTheIndicatorAmongOtherTrayButtons) {
    // Each button before the input indicator is rejected for one reason: text with no letter, a
    // different button class, a different text block id, or a text block whose top lies below its
    // bottom. The button after it also qualifies, so the first qualifying button in order is
    // taken.
    ASSERT_TRUE(startShell(LR"(taskbar primary primary rect=0,1032,1920,1080
  element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Clock" rect=1500,1032,1548,1080
    element class=TextBlock id=InnerTextBlock type=text name="12:45 01.02" rect=1500,1040,1548,1070
  element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Icons" rect=1548,1032,1596,1080
    element class=TextBlock id=InnerTextBlock type=text name="\uE001\uF8FF" rect=1550,1040,1590,1070
  element class=SystemTray.NormalButtonX id=SystemTrayIcon type=button name="Other class" rect=1596,1032,1644,1080
    element class=TextBlock id=InnerTextBlock type=text name="ENG" rect=1600,1040,1640,1070
  element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Other id" rect=1644,1032,1692,1080
    element class=TextBlock id=innerTextBlock type=text name="ENG" rect=1650,1040,1690,1070
  element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Empty block" rect=1692,1032,1740,1080
    element class=TextBlock id=InnerTextBlock type=text name="ENG" rect=1700,1070,1730,1040
  element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Input indicator" rect=1740,1032,1788,1080
    element class=Image id=Icon type=image name="Keyboard" rect=1744,1036,1784,1076
    element class=TextBlock id=InnerTextBlock type=text name="\u200E\u0423\u041A\u0420\u200F" rect=1744,1058,1784,1076 font="Segoe UI" size=11 color=0x00FF00
    element class=TextBlock id=InnerTextBlock type=text name="\u202AUK\u202C" rect=1744,1038,1784,1056 font="Segoe UI" size=7 color=0x0000FF
  element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Later" rect=1788,1032,1836,1080
    element class=TextBlock id=InnerTextBlock type=text name="FRA" rect=1790,1040,1830,1070
)"));
    const TaskbarSnapshot snapshot = pass();
    ASSERT_TRUE(snapshot.indicator.fresh);
    EXPECT_EQ(rectText(snapshot.indicator.buttonRect), L"1740,1032,1788,1080");
    // Lines are ordered by position: the one at top 1038 comes first although it is the second
    // child. Directional marks around each text are removed.
    ASSERT_EQ(snapshot.indicator.lines.size(), 2u);
    EXPECT_EQ(snapshot.indicator.lines[0].text, L"UK");
    EXPECT_EQ(rectText(snapshot.indicator.lines[0].rect), L"1744,1038,1784,1056");
    EXPECT_EQ(snapshot.indicator.lines[1].text, L"\x0423\x041A\x0420");
    // The style comes from the first line in children order.
    EXPECT_EQ(snapshot.indicator.style.fontSize, 11.0f);
    EXPECT_TRUE(snapshot.indicator.style.hasTextColor);
    EXPECT_EQ(snapshot.indicator.style.textColor, 0x00FF00u);
}

TEST_F(ReaderScan, SecondaryTaskbarWithoutTrayKeepsItsDistanceFromTheFarEdge) {
    ASSERT_TRUE(startShell(threeTaskbarScenario()));
    const HWND secondary = shell.Taskbar(L"secondary");
    EXPECT_EQ(EntryFor(pass(), secondary).trayStart, fakeshell::kSecondaryClockLeft);

    // The clock goes off screen; the window moves right by 100.
    ASSERT_TRUE(shell.SetAttributes(L"secondary-tray", L"offscreen=1"));
    // With the clock off screen, the tray start is kept as its remembered distance from the far
    // edge: the window moved 100 right, so tray start and content end both move by 100.
    ASSERT_TRUE(shell.MoveTaskbar(L"secondary", RECT{100, 0, 2020, 48}));
    SecondaryTaskbarInfo entry = EntryFor(pass(), secondary);
    EXPECT_TRUE(entry.valid);
    EXPECT_EQ(entry.farEdge, 2020);
    EXPECT_EQ(entry.trayStart, fakeshell::kSecondaryClockLeft + 100);
    EXPECT_TRUE(entry.hasContentEnd);
    EXPECT_EQ(entry.contentEnd, fakeshell::kSecondaryContentEnd + 100);

    // A search that fails is a taskbar without tray elements.
    ASSERT_TRUE(shell.SetFailing(L"secondary", E_FAIL, fakeshell::kOpSearch));
    // Back at 0..1920, a failed search counts as no tray elements, so the remembered distance puts
    // the tray start at the clock's first position again, with no content end.
    ASSERT_TRUE(shell.MoveTaskbar(L"secondary", RECT{0, 0, 1920, 48}));
    entry = EntryFor(pass(), secondary);
    EXPECT_EQ(entry.trayStart, fakeshell::kSecondaryClockLeft);
    EXPECT_FALSE(entry.hasContentEnd);
}

// Searches that match nothing give no array at all; the pass reads such
// taskbars as having no elements.
TEST_F(ReaderScan, TaskbarsWithNothingToFindGetNoIndicatorAndTheMargin) {
    // The primary taskbar has only an unrelated pane and "bare" has no elements at all. The
    // indicator is not found, and bare's tray start is its far edge, 1000, minus the tray margin
    // at the session's DPI.
    ASSERT_TRUE(startShell(L"taskbar primary primary rect=0,1032,1920,1080\n"
                           L"  element class=Other id=Other type=pane rect=0,1032,100,1080\n"
                           L"taskbar bare secondary rect=0,100,1000,148\n"));
    const TaskbarSnapshot snapshot = pass();
    EXPECT_FALSE(snapshot.indicator.found);
    ASSERT_EQ(snapshot.taskbars.size(), 1u);
    const SecondaryTaskbarInfo entry = EntryFor(snapshot, shell.Taskbar(L"bare"));
    EXPECT_TRUE(entry.valid);
    EXPECT_FALSE(entry.vertical);
    EXPECT_EQ(entry.farEdge, 1000);
    EXPECT_EQ(entry.trayStart, 1000 - TrayMarginAt(SessionDpi(shell.Taskbar(L"bare"))));
    EXPECT_FALSE(entry.hasContentEnd);
}

TEST_F(ReaderScan, NewSecondaryTaskbarWithoutTrayGetsTheMargin) {
    ASSERT_TRUE(startShell(threeTaskbarScenario()));
    // A taskbar added after the shell started, with nothing remembered for it, also gets the
    // margin. It makes three entries with secondary and side.
    ASSERT_TRUE(shell.AddTaskbar(L"taskbar bare secondary rect=0,100,1000,148\n"));
    const HWND bare = shell.Taskbar(L"bare");
    const TaskbarSnapshot snapshot = pass();
    ASSERT_EQ(snapshot.taskbars.size(), 3u);
    const SecondaryTaskbarInfo entry = EntryFor(snapshot, bare);
    EXPECT_TRUE(entry.valid);
    EXPECT_FALSE(entry.vertical);
    EXPECT_EQ(entry.farEdge, 1000);
    EXPECT_EQ(entry.trayStart, 1000 - TrayMarginAt(SessionDpi(bare)));
    EXPECT_FALSE(entry.hasContentEnd);
}

TEST_F(ReaderScan, SignalledStopAbandonsThePassAndKeepsTheMemory) {
    ASSERT_TRUE(startShell(threeTaskbarScenario()));
    const HWND secondary = shell.Taskbar(L"secondary");
    TaskbarSnapshot next;
    // The first pass remembers where the secondary taskbar's clock is.
    ASSERT_TRUE(scanner.runPass(stopEvent, next));  // remembers where the clock is

    SetEvent(stopEvent);
    // A signalled stop makes the pass return false; the event must be reset by hand before the
    // next pass.
    EXPECT_FALSE(scanner.runPass(stopEvent, next));
    ResetEvent(stopEvent);

    ASSERT_TRUE(shell.SetAttributes(L"secondary-tray", L"offscreen=1"));
    ASSERT_TRUE(scanner.runPass(stopEvent, next));
    // The earlier memory survives the abandoned pass: with the clock now off screen, the tray
    // start is still the clock's first position.
    EXPECT_EQ(EntryFor(next, secondary).trayStart, fakeshell::kSecondaryClockLeft);
}

// Only the newer automation class gives the interface that shortens the
// time-outs (1 s to connect, 2 s per call, instead of 2 s and 20 s).
TEST_F(ReaderScan, CallsAreBoundedByTheShortTimeOuts) {
    ASSERT_TRUE(startShell(threeTaskbarScenario()));
    // 1500 ms exceeds the 1 s connection limit and 2500 ms exceeds the 2 s call limit. Both
    // taskbars are read as having no tray elements and get the margin before their far edge.
    ASSERT_TRUE(shell.SetSlow(L"secondary", 1500, fakeshell::kOpConnect));
    ASSERT_TRUE(shell.SetSlow(L"side", 2500, fakeshell::kOpSearch));
    const TaskbarSnapshot snapshot = pass();
    ASSERT_EQ(snapshot.taskbars.size(), 2u);
    for (const wchar_t* name : {L"secondary", L"side"}) {
        const SecondaryTaskbarInfo entry = EntryFor(snapshot, shell.Taskbar(name));
        EXPECT_TRUE(entry.valid) << name;
        EXPECT_FALSE(entry.hasContentEnd) << name;
        EXPECT_EQ(entry.trayStart, entry.farEdge - TrayMarginAt(SessionDpi(shell.Taskbar(name)))) << name;
    }
}

TEST_F(ReaderScan, WithoutTheNewerClassOpensTheOlderOneWithDefaultTimeOuts) {
    // Removing the newer class's registration makes the scanner fall back to the older one. Under
    // its 2 s connection limit the 1500 ms connection succeeds, and the clock position is read.
    ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\CLSID\\{e22ad333-b25f-460c-83d0-0581107395c9}"),
              ERROR_SUCCESS);
    ASSERT_TRUE(startShell(threeTaskbarScenario()));
    ASSERT_TRUE(shell.SetSlow(L"secondary", 1500, fakeshell::kOpConnect));
    const TaskbarSnapshot snapshot = pass();
    EXPECT_TRUE(snapshot.indicator.fresh);
    EXPECT_EQ(EntryFor(snapshot, shell.Taskbar(L"secondary")).trayStart, fakeshell::kSecondaryClockLeft);
}

// The text blocks of a tray button need not be in the control view.
// Every shape costs one connection and one search per taskbar, whatever the
// depth of its text block; the counts printed are the cost of each.
TEST_F(ReaderScan, FindsTheIndicatorInEveryShapeWithOneSearchPerTaskbar) {
    // Each shape is started fresh and its counts reset, so the counts checked and printed belong
    // to that shape alone.
    const fakeshell::TaskbarShape shapes[] = {
        fakeshell::Windows11Shape24H2(L"\n"),   fakeshell::Windows11Shape24H2(L"\r\n"),
        fakeshell::Windows11Shape22H2Wrapper(), fakeshell::Windows11ShapeTwoBlocks(),
        fakeshell::Windows11ShapeImageOnly(),  fakeshell::Windows11ShapeAutoHidden(),
        fakeshell::Windows10Shape(),
    };
    for (const fakeshell::TaskbarShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        ASSERT_TRUE(startShell(shape.scenario));
        control.ResetCounts();
        const TaskbarSnapshot snapshot = pass();
        std::vector<std::wstring> texts;
        for (const IndicatorLine& line : snapshot.indicator.lines) texts.push_back(line.text);
        // Without text the last shape's indicator is carried over, not fresh.
        EXPECT_EQ(snapshot.indicator.fresh, !shape.lines.empty());
        if (snapshot.indicator.fresh) {
            EXPECT_EQ(texts, shape.lines);
            EXPECT_EQ(rectText(snapshot.indicator.buttonRect), rectText(fakeshell::kIndicatorButton));
            EXPECT_EQ(snapshot.indicator.style.fontName, L"Segoe UI");
            EXPECT_EQ(snapshot.indicator.style.textColor, 0xFFFFFFu);
        }
        for (const wchar_t* name : {L"primary", L"secondary"}) {
            EXPECT_EQ(control.Count(Call::ElementFromHandle, shell.Taskbar(name)), 1) << name;
            EXPECT_EQ(control.Count(Call::FindAllBuildCache, shell.Taskbar(name)), 1) << name;
        }
        for (Call other : {Call::FindFirst, Call::FindFirstBuildCache, Call::FindAll, Call::BuildUpdatedCache,
                           Call::CurrentProperty, Call::TreeWalk, Call::GetText}) {
            EXPECT_EQ(control.TotalCount(other), 0) << static_cast<int>(other);
        }
        const SecondaryTaskbarInfo secondary = EntryFor(snapshot, shell.Taskbar(L"secondary"));
        // Shapes whose secondary tray start is the clock's position found the clock and its
        // content end; the others have no tray element.
        if (shape.secondaryTrayStart == fakeshell::kSecondaryClockLeft) {
            EXPECT_EQ(secondary.trayStart, fakeshell::kSecondaryClockLeft);
            EXPECT_TRUE(secondary.hasContentEnd);
            EXPECT_EQ(secondary.contentEnd, fakeshell::kSecondaryContentEnd);
        } else {
            // No tray element: the margin before the right edge, at the session's DPI.
            EXPECT_EQ(secondary.trayStart, 1920 - TrayMarginAt(SessionDpi(shell.Taskbar(L"secondary"))));
        }
        // Printed for comparing shapes, not checked.
        std::printf("%s: elements served %ld, cached reads %ld, cached children reads %ld\n", shape.name,
                    control.TotalCount(Call::ElementServed), control.TotalCount(Call::CachedProperty),
                    control.TotalCount(Call::GetCachedChildren));
    }
}

TEST_F(ReaderScan, ReadsAnIndicatorWhoseTextIsInTheRawViewOnly) {
    ASSERT_TRUE(startShell(threeTaskbarScenario()));
    // The text block is removed from the control and content views, and it is still found through
    // the raw view.
    ASSERT_TRUE(shell.SetAttributes(L"indicator-text", L"control=0 content=0"));
    const TaskbarSnapshot snapshot = pass();
    ASSERT_TRUE(snapshot.indicator.fresh);
    ASSERT_EQ(snapshot.indicator.lines.size(), 1u);
    EXPECT_EQ(snapshot.indicator.lines[0].text, L"ENG");
    EXPECT_EQ(snapshot.indicator.style.fontName, L"Segoe UI");
}

TEST_F(ReaderScan, IndicatorDpiIsTheTaskbars) {
    ASSERT_TRUE(startShell(threeTaskbarScenario()));
    const TaskbarSnapshot snapshot = pass();
    ASSERT_TRUE(snapshot.indicator.fresh);
    // The indicator's DPI is the one the session gives the primary taskbar window.
    EXPECT_EQ(snapshot.indicator.dpi, SessionDpi(shell.Taskbar(L"primary")));
}

// A text block without the text pattern (S_OK and no object) is read with an
// empty style.
TEST_F(ReaderScan, IndicatorWithoutTextPatternHasAnEmptyStyle) {
    ASSERT_TRUE(startShell(threeTaskbarScenario()));
    ASSERT_TRUE(shell.SetAttributes(L"indicator-text", L"text=0"));
    control.ResetCounts();
    const TaskbarSnapshot snapshot = pass();
    ASSERT_TRUE(snapshot.indicator.fresh);
    EXPECT_EQ(snapshot.indicator.lines.at(0).text, L"ENG");
    // The pattern is asked for once; S_OK without an object gives size 0, no font and no colour
    // instead of a failure.
    EXPECT_EQ(control.TotalCount(Call::GetCurrentPattern), 1);
    EXPECT_EQ(snapshot.indicator.style.fontName, L"");
    EXPECT_EQ(snapshot.indicator.style.fontSize, 0.0f);
    EXPECT_FALSE(snapshot.indicator.style.hasTextColor);
}

// A failed style read counts as a read: the next one comes after the period.
TEST_F(ReaderScan, FailedStyleReadIsRepeatedOnlyAfterThePeriod) {
    ASSERT_TRUE(startShell(threeTaskbarScenario()));
    ASSERT_TRUE(shell.SetFailing(L"primary", E_FAIL, fakeshell::kOpPattern));
    control.ResetCounts();
    TaskbarSnapshot snapshot = pass();
    ASSERT_TRUE(snapshot.indicator.fresh);
    EXPECT_EQ(snapshot.indicator.style.fontName, L"");
    EXPECT_EQ(control.TotalCount(Call::GetCurrentPattern), 1);

    // S_OK stops the failing, but the retry still waits for the period: none at 2999 ms, one at
    // 3000 ms, which brings the font name.
    ASSERT_TRUE(shell.SetFailing(L"primary", S_OK, fakeshell::kOpPattern));
    g_now += 2999;
    snapshot = pass();
    EXPECT_EQ(control.TotalCount(Call::GetCurrentPattern), 1);
    EXPECT_EQ(snapshot.indicator.style.fontName, L"");
    g_now += 1;
    snapshot = pass();
    EXPECT_EQ(control.TotalCount(Call::GetCurrentPattern), 2);
    EXPECT_EQ(snapshot.indicator.style.fontName, L"Segoe UI");
}

// Whichever part of the client cannot be made, opening fails and holds none
// of the parts made before it.
TEST_F(ReaderScan, ClientThatCannotBeCompletedKeepsNothing) {
    struct Case {
        Call call;
        LONG skip;
        const char* what;
    };
    // Each case lets the first `skip` calls of one kind through and fails the next one. The names
    // show that three property conditions come first (skip 0 to 2), then the AND (3) and the OR
    // (4).
    const Case cases[] = {
        {Call::CreateCacheRequest, 0, "primary cache request"},
        {Call::CreateCacheRequest, 1, "secondary cache request"},
        {Call::GetRawViewCondition, 0, "raw view condition"},
        {Call::CreateCondition, 0, "first property condition"},
        {Call::CreateCondition, 2, "last property condition"},
        {Call::CreateCondition, 3, "AND condition"},
        {Call::CreateCondition, 4, "OR condition"},
    };
    // Taken once before the loop: after every failed open the live count must be back at it, so
    // the parts made before the failure have been released.
    const LONG liveAtStart = control.LiveObjects();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(control.FailCalls(c.call, E_OUTOFMEMORY, c.skip, 1));
        UiaClient client;
        EXPECT_FALSE(client.openAutomation());
        EXPECT_EQ(client.automation, nullptr);
        EXPECT_EQ(client.primaryCacheRequest, nullptr);
        EXPECT_EQ(client.secondaryCacheRequest, nullptr);
        EXPECT_EQ(client.trayIconCondition, nullptr);
        EXPECT_EQ(client.taskbarItemCondition, nullptr);
        EXPECT_EQ(control.LiveObjects(), liveAtStart);
        // S_OK turns the failing off before the next case, and the final open succeeds with
        // nothing failing.
        ASSERT_TRUE(control.FailCalls(c.call, S_OK));
    }
    UiaClient client;
    EXPECT_TRUE(client.openAutomation());
}
