/*
 * Runs the program in its report mode against a scripted fake taskbar shell, a prepared set of
 * user registry values, an extra installed layout and a foreground window owned by a helper
 * process. It then compares the report line by line with an expected list built from the same
 * inputs. Values that depend on the machine are read by the test itself and spliced into the
 * expected lines: the UI language, DPI, monitor rectangles, window handles and layouts. The second
 * test checks the per-taskbar element budget and the depth limit of the automation tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/app.h"
#include "base/unique_handle.h"
#include "kestrola_version.h"
#include "settings/autostart.h"
#include "settings/ui_language_choice.h"
#include "support/dump_report.h"
#include "layout/keyboard_layout.h"
#include "support/installed_layout_key.h"
#include "support/layout_target_process.h"

using namespace dumptest;

TEST_F(Dump, WholeReportOfThreeTaskbarsAndTheForegroundWindow) {
    constexpr wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    constexpr wchar_t kAdvanced[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
    constexpr wchar_t kInternational[] = L"Control Panel\\International";
    UserValue systemLight(kPersonalize, L"SystemUsesLightTheme"), appsLight(kPersonalize, L"AppsUseLightTheme"),
        prevalence(kPersonalize, L"ColorPrevalence"), transparency(kPersonalize, L"EnableTransparency");
    systemLight.Set(0);
    appsLight.Set(1);
    // A deleted value and a value of the wrong type both come out as a dash in the theme line.
    prevalence.Delete();
    transparency.Set(L"1");  // a text where a number belongs
    UserValue al(kAdvanced, L"TaskbarAl"), si(kAdvanced, L"TaskbarSi"), glom(kAdvanced, L"TaskbarGlomLevel"),
        mmEnabled(kAdvanced, L"MMTaskbarEnabled"), mmMode(kAdvanced, L"MMTaskbarMode"),
        mmGlom(kAdvanced, L"MMTaskbarGlomLevel"), seconds(kAdvanced, L"ShowSecondsInSystemClock");
    al.Set(0);
    si.Set(1);
    glom.Set(2);
    mmEnabled.Set(1);
    mmMode.Set(2);
    mmGlom.Delete();
    // 0xFFFFFFFF checks that the DWORD is printed unsigned, as 4294967295.
    seconds.Set(0xFFFFFFFF);
    // Wine rewrites the whole key when its LocaleName is not the session's
    // locale, so that one stays as it is.
    const std::wstring localeName = ReadUserString(kInternational, L"LocaleName").value_or(L"\u2014");
    UserValue shortDate(kInternational, L"sShortDate"), shortTime(kInternational, L"sShortTime");
    shortDate.Set(L"dd.MM.yyyy");
    shortTime.Set(std::wstring(511, L'H'));  // the longest text that fits
    // Installs the layout keyed 04190419 with KBDRU.DLL, which the layout section must then list
    // as ru-RU.
    InstalledLayoutKey russian(L"04190419", L"KBDRU.DLL");
    ASSERT_TRUE(russian.ok());
    UserValue language(kSettingsKey, kLanguageValue), autostart(kRunKey, kAutostartValue);
    // With both values deleted, the program section expects Language=— and autostart off.
    language.Delete();
    autostart.Delete();

    // 150 characters, more than the 100 the report keeps before an ellipsis.
    const std::wstring longName(150, L'n');
    const std::wstring scenario =
        L"taskbar primary primary rect=0,1032,1920,1080 title=" + fakeshell::Quote(L"Панель задач") +
        L"\n"
        L"  element class=SystemTray.NormalButton id=SystemTrayIcon type=button name=" +
        fakeshell::Quote(L"Индикатор") +
        L" rect=1728,1032,1776,1080\n"
        L"    element class=TextBlock id=InnerTextBlock type=text name=ENG rect=1737,1046,1767,1066"
        L" font=\"Segoe UI\" size=9 weight=400 color=0xFFFFFF\n"
        L"  element class=Clock fw=XAML type=text name=\"12:00\\u000A01.01.2026\" rect=1800,1032,1900,1080 offscreen\n"
        L"  element class=RawOnly control=0 content=0 type=image\n"
        L"taskbar second secondary rect=0,0,960,48\n"
        L"  element class=Long type=button name=" +
        longName +
        L" rect=10,0,58,48\n"
        L"  element class=Mixed type=text name=RU font=mixed size=unsupported weight=700 color=0x0000FF\n"
        L"  element class=Empty type=text text\n"
        L"taskbar third secondary rect=960,0,1920,48 hidden\n"
        L"  element class=null name=null id=null fw=null\n";
    ASSERT_TRUE(shell.Start(scenario)) << shell.LastError();
    const HWND primary = shell.Taskbar(L"primary");
    const HWND second = shell.Taskbar(L"second");
    const HWND third = shell.Taskbar(L"third");

    // Children are placed relative to their parent. The tray at 10,5 inside the primary taskbar at
    // 0,1032 is expected at [10,1037 40x15]. Its inner child at 2,2 is expected at [12,1039 10x5],
    // marked hidden because it is created not visible.
    TestWindowClass childClass(kChildClass);
    UniqueWindow tray = CreateChild(primary, 10, 5, 40, 15, true);
    ASSERT_TRUE(tray);
    UniqueWindow trayInner = CreateChild(tray.get(), 2, 2, 10, 5, false);
    ASSERT_TRUE(trayInner);

    LayoutTargetProcess target;
    ASSERT_TRUE(target.Start());
    // The helper's top window must be foreground before the run, since the active-window section
    // reports that window.
    ASSERT_EQ(GetForegroundWindow(), target.top());

    auto run = std::make_unique<ProgramRun>();
    ASSERT_EQ(run->Run(appData.path()), std::optional<DWORD>(0));
    const std::vector<std::wstring> report = ReadReport();
    // Counts the automation objects still alive for the finished program's id; any left over fails
    // this check.
    EXPECT_EQ(control.LiveObjects(run->program().id()), 0) << "every UI Automation object released";

    // Values that depend on the machine or the session's locale, as this
    // process sees them in the same prefix.
    wchar_t uiLanguage[LOCALE_NAME_MAX_LENGTH] = {};
    // The expected UI-language line uses the locale name of the user default UI language,
    // converted here in the same way.
    LCIDToLocaleName(GetUserDefaultUILanguage(), uiLanguage, LOCALE_NAME_MAX_LENGTH, 0);
    const auto display = [](const wchar_t* locale) {
        wchar_t name[128] = {};
        GetLocaleInfoEx(locale, LOCALE_SLANGUAGE, name, 128);
        return std::wstring(name);
    };
    // Wine gives every thread the caller's own layout, so the foreground
    // window's layout is the one this process has too.
    const HKL ownLayout = GetKeyboardLayout(0);
    // Wine's own list of layouts follows the session's locale; the test adds
    // the Russian one.
    const std::vector<HKL> layouts = GetInstalledLayouts();
    ASSERT_NE(std::find(layouts.begin(), layouts.end(), reinterpret_cast<HKL>(0x04190419)), layouts.end());
    const std::wstring dpi = std::to_wstring(GetDpiForWindow(primary));
    const std::wstring monitor = MonitorRectOf(primary);
    const std::wstring dash = L"\u2014";

    std::vector<Expected> expected = {
        {L"Vornik.Kestrola \u2014 диагностика"},
        {L"Windows: .+, сборка [0-9]+\\.([0-9]+|\u2014)", true},
        {L"Тема: SystemUsesLightTheme=0 AppsUseLightTheme=1 ColorPrevalence=" + dash + L" EnableTransparency=" + dash},
        {L"Панель задач: TaskbarAl=0 TaskbarSi=1 TaskbarGlomLevel=2 MMTaskbarEnabled=1 MMTaskbarMode=2" +
         (L" MMTaskbarGlomLevel=" + dash) + L" ShowSecondsInSystemClock=4294967295"},
        {L"Формат: sShortTime=" + std::wstring(511, L'H') + L" sShortDate=dd.MM.yyyy LocaleName=" + localeName},
        {L"Язык интерфейса: " + std::wstring(uiLanguage)},
        {L""},
        {L"== Активное окно =="},
        {L"  layout_target.exe class=" + std::wstring(kTargetClass) + L" [100,100 320x200] monitor=" +
         MonitorRectOf(target.top()) + L" hkl=" + Hex(ownLayout)},
        {L""},
        {L"== Раскладки =="},
    };
    // Only 0x04090409 and 0x04190419 are accepted here. The layout equal to this thread's own gets
    // the star prefix, the others two spaces.
    for (const HKL layout : layouts) {
        const bool english = layout == reinterpret_cast<HKL>(0x04090409);
        ASSERT_TRUE(english || layout == reinterpret_cast<HKL>(0x04190419)) << layout;
        expected.push_back({(layout == ownLayout ? L"* " : L"  ") + Hex(layout) +
                            (english ? L"  en-US  native=English  iso2=eng  abbrev=ENU  display=" + display(L"en-US")
                                     : L"  ru-RU  native=русский  iso2=rus  abbrev=RUS  display=" + display(L"ru-RU"))});
    }
    const std::vector<Expected> primaryLines = {
        {L""},
        {L"== Shell_TrayWnd " + Hex(primary) + L" [0,1032 1920x48] dpi=" + dpi + L" monitor=" + monitor +
         L" primary visible=1 =="},
        {L"-- Win32-окна --"},
        {L"  " + Hex(tray.get()) + L" parent=" + Hex(primary) + L" " + kChildClass + L" [10,1037 40x15]"},
        {L"  " + Hex(trayInner.get()) + L" parent=" + Hex(tray.get()) + L" " + kChildClass + L" [12,1039 10x5] hidden"},
        {L"-- UI Automation --"},
        {Line(0, L"Pane class=\"Shell_TrayWnd\" name=\"Панель задач\" id=\"\" fw=Win32 [0,1032 1920x48]")},
        {Line(1,
              L"Button class=\"SystemTray.NormalButton\" name=\"Индикатор\" id=\"SystemTrayIcon\""
              L" fw= [1728,1032 48x48]")},
        {Line(2,
              L"Text class=\"TextBlock\" name=\"ENG\" id=\"InnerTextBlock\" fw= [1737,1046 30x20]"
              L" font: \"Segoe UI\" 9.000000pt w400 color=00FFFFFF text=\"ENG\"")},
        // The clock's two lines keep their break, shown as a symbol.
        {Line(1, L"Text class=\"Clock\" name=\"12:00\u240A01.01.2026\" id=\"\" fw=XAML [1800,1032 100x48] offscreen")},
        {Line(1, L"Image class=\"RawOnly\" name=\"\" id=\"\" fw= [0,0 0x0]")},
        {L""},
    };
    expected.insert(expected.end(), primaryLines.begin(), primaryLines.end());
    const std::vector<Expected> secondLines = {
        {L"== Shell_SecondaryTrayWnd " + Hex(second) + L" [0,0 960x48] dpi=" + dpi + L" monitor=" +
         MonitorRectOf(second) + L" primary visible=1 =="},
        {L"-- Win32-окна --"},
        {L"-- UI Automation --"},
        {Line(0, L"Pane class=\"Shell_SecondaryTrayWnd\" name=\"\" id=\"\" fw=Win32 [0,0 960x48]")},
        {Line(1, L"Button class=\"Long\" name=\"" + longName.substr(0, 100) + L"\u2026\" id=\"\" fw= [10,0 48x48]")},
        {Line(1, L"Text class=\"Mixed\" name=\"RU\" id=\"\" fw= [0,0 0x0] font: w700 color=000000FF text=\"RU\"")},
        {Line(1, L"Text class=\"Empty\" name=\"\" id=\"\" fw= [0,0 0x0] font: text=\"\"")},
        {L""},
    };
    const std::vector<Expected> thirdLines = {
        {L"== Shell_SecondaryTrayWnd " + Hex(third) + L" [960,0 960x48] dpi=" + dpi + L" monitor=" +
         MonitorRectOf(third) + L" primary visible=0 =="},
        {L"-- Win32-окна --"},
        {L"-- UI Automation --"},
        {Line(0, L"Pane class=\"Shell_SecondaryTrayWnd\" name=\"\" id=\"\" fw=Win32 [960,0 960x48] offscreen")},
        {Line(1, L"Custom class=\"\" name=\"\" id=\"\" fw= [0,0 0x0]")},
        {L""},
    };
    // The secondary sections follow the order in which they are found. The test takes that order
    // from the same search instead of assuming the scenario's.
    for (const HWND secondary : SecondaryTaskbarsInSearchOrder()) {
        const auto& lines = secondary == second ? secondLines : thirdLines;
        expected.insert(expected.end(), lines.begin(), lines.end());
    }
    // The program's own section: no setting, no autostart, no instance.
    const std::wstring inUse = UiLanguageCode(DefaultUiLanguage(GetUserDefaultUILanguage()));
    const std::vector<Expected> programLines = {
        {L"== Программа =="},
        {L"Версия: " + std::wstring(KESTROLA_VERSION_TEXT, KESTROLA_VERSION_TEXT + sizeof KESTROLA_VERSION_TEXT - 1)},
        {L"Папка: обычная"},
        {L"Язык программы: Language=" + dash + L" выбран=" + inUse},
        {L"Автозапуск: выключен"},
        {L"Экземпляр: не запущен"},
        {L"-- Окна наложения --"},
        {L"  нет"},
        {L""},
        {L"== конец отчёта =="},
    };
    expected.insert(expected.end(), programLines.begin(), programLines.end());
    ExpectLines(report, expected);
    const auto marked = [](const std::wstring& line) { return line.rfind(L"* ", 0) == 0; };
    // Exactly one layout line carries the star, so the foreground window's layout is among those
    // listed.
    EXPECT_EQ(std::count_if(report.begin(), report.end(), marked), 1) << "the foreground window's layout is installed";

    // Notepad shows the report: started once, with the quoted path.
    const std::vector<DWORD> notepads = run->Notepads();
    ASSERT_EQ(notepads.size(), 1u);
    const auto commandLine = ProcessCommandLine(notepads.front());
    ASSERT_TRUE(commandLine.has_value());
    // Notepad's command line must end in a space followed by the quoted report path.
    const std::wstring quoted = L" \"" + ReportPathIn(appData.path()) + L"\"";
    EXPECT_GE(commandLine->size(), quoted.size());
    // The min keeps substr in range if the line is shorter, since EXPECT_GE does not stop the
    // test.
    EXPECT_EQ(commandLine->substr(commandLine->size() - std::min(commandLine->size(), quoted.size())), quoted)
        << testing::PrintToString(*commandLine);

    run.reset();  // Notepad closed

    // Maximized, the same window says so between its monitor and its layout.
    SetForegroundWindow(target.top());
    ShowWindow(target.top(), SW_MAXIMIZE);
    // Waits until the window is both maximized and foreground, because the second run reads that
    // state.
    ASSERT_TRUE(WaitUntil([&] { return IsZoomed(target.top()) && GetForegroundWindow() == target.top(); }));
    ProgramRun maximized;
    ASSERT_EQ(maximized.Run(appData.path()), std::optional<DWORD>(0));
    const std::vector<std::wstring> again = ReadReport();
    // Index 8 is the window line. The title, Windows, theme, taskbar, format, UI language, blank
    // line and section header take indices 0 to 7.
    ASSERT_GT(again.size(), 8u);
    EXPECT_TRUE(std::regex_match(
        again[8],
        std::wregex(L"  layout_target\\.exe class=" + std::wstring(kTargetClass) +
                    L" \\[[-0-9]+,[-0-9]+ [0-9]+x[0-9]+\\] monitor=\\[.*\\] maximized hkl=" + Hex(ownLayout))))
        << testing::PrintToString(again[8]);
}

TEST_F(Dump, EachTaskbarHasItsOwnBudgetOfElementsAndTheTreeStopsAtDepthForty) {
    // The primary taskbar is wider than the budget, the secondary one a chain
    // deeper than the limit.
    std::wstring scenario = L"taskbar wide primary rect=0,1032,1920,1080\n";
    // 5100 sibling elements under one taskbar, more than its 5000-line budget.
    for (int i = 0; i < 5100; ++i) scenario += L"  element class=Wide name=W" + std::to_wstring(i) + L"\n";
    scenario += L"taskbar deep secondary rect=0,0,1920,48\n";
    // Each line is indented two spaces more than the last, so D1 to D45 form a single chain 45
    // levels deep.
    for (int depth = 1; depth <= 45; ++depth) {
        scenario += std::wstring(2 * depth, L' ') + L"element class=Deep name=D" + std::to_wstring(depth) + L"\n";
    }
    ASSERT_TRUE(shell.Start(scenario)) << shell.LastError();

    ProgramRun run;
    ASSERT_EQ(run.Run(appData.path()), std::optional<DWORD>(0));
    const std::vector<std::wstring> report = ReadReport();

    const std::vector<std::wstring> wide = ElementLines(SectionOf(report, shell.Taskbar(L"wide")));
    // The budget counts the root pane too: 5000 lines are the pane plus W0 to W4998.
    ASSERT_EQ(wide.size(), 5000u);
    EXPECT_EQ(wide.back(), Line(1, L"Custom class=\"Wide\" name=\"W4998\" id=\"\" fw= [0,0 0x0]"));

    const std::vector<std::wstring> deep = ElementLines(SectionOf(report, shell.Taskbar(L"deep")));
    // The 41 lines are the pane at depth 0 and D1 to D40; D41 to D45 are cut.
    ASSERT_EQ(deep.size(), 41u);
    EXPECT_EQ(deep.back(), Line(40, L"Custom class=\"Deep\" name=\"D40\" id=\"\" fw= [0,0 0x0]"));
    // The report still closes with its end line after both cuts.
    EXPECT_EQ(report.back(), L"== конец отчёта ==");
}
