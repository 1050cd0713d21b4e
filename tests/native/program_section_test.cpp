#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "diag/program_lines.h"
#include "diag/report_text.h"

namespace {
std::vector<std::wstring> Lines(const DiagnosticsReport& report) {
    std::vector<std::wstring> lines;
    const std::wstring text(report.text.view());
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

ProgramValues Program() {
    ProgramValues p;
    p.version = L"1.4.0";
    p.languageInUse = L"en";
    return p;
}
}  // namespace

TEST(ProgramSection, EveryFactOnItsOwnLineThenTheOverlaysAndABlankLine) {
    ProgramValues p = Program();
    p.folder = ProgramFolderKind::Scoop;
    p.languageSetting = L"ru";
    p.languageInUse = L"ru";
    p.autostartNamesThisCopy = true;
    p.instanceRunning = true;
    OverlayWindowValues shown{0x20066, {1760, 1020, 1808, 1080}, true, 0x20064, OverlayOrder::DirectlyAbove};
    OverlayWindowValues lost{0x20068, {-100, 0, -52, 48}, false, std::nullopt, OverlayOrder::NoTaskbar};
    DiagnosticsReport report;
    AppendProgramSection(report, p, {shown, lost}, 2);
    EXPECT_EQ(Lines(report), (std::vector<std::wstring>{
                                 L"== Программа ==",
                                 L"Версия: 1.4.0",
                                 L"Папка: Scoop",
                                 L"Язык программы: Language=ru выбран=ru",
                                 L"Автозапуск: включён, эта копия",
                                 L"Экземпляр: запущен",
                                 L"-- Окна наложения --",
                                 L"  00020066 [1760,1020 48x60] visible=1 taskbar=00020064 zorder=directly-above",
                                 L"  00020068 [-100,0 48x48] visible=0 taskbar=\u2014 zorder=\u2014",
                                 L"",
                             }));
}

TEST(ProgramSection, SettingsAndStatesAsPrinted) {
    struct Case {
        const char* what;
        void (*change)(ProgramValues&, OverlayWindowValues&);
        const wchar_t* line;  // the line that must be in the section
    };
    const Case cases[] = {
        {"ordinary folder", [](ProgramValues&, OverlayWindowValues&) {}, L"Папка: обычная"},
        {"winget folder", [](ProgramValues& p, OverlayWindowValues&) { p.folder = ProgramFolderKind::Winget; },
         L"Папка: winget"},
        {"no language setting", [](ProgramValues&, OverlayWindowValues&) {}, L"Язык программы: Language=\u2014 выбран=en"},
        {"a hostile setting, cleaned and cut",
         [](ProgramValues& p, OverlayWindowValues&) { p.languageSetting = L"x\r\ny" + std::wstring(200, L'z'); },
         nullptr},
        {"autostart off", [](ProgramValues&, OverlayWindowValues&) {}, L"Автозапуск: выключен"},
        {"autostart of another copy", [](ProgramValues& p, OverlayWindowValues&) { p.autostartNamesThisCopy = false; },
         L"Автозапуск: включён, другая копия"},
        {"no instance", [](ProgramValues&, OverlayWindowValues&) {}, L"Экземпляр: не запущен"},
        {"overlay above, not directly",
         [](ProgramValues&, OverlayWindowValues& o) { o.order = OverlayOrder::Above; },
         L"  00000001 [0,0 0x0] visible=0 taskbar=00000002 zorder=above"},
        {"overlay below its taskbar", [](ProgramValues&, OverlayWindowValues& o) { o.order = OverlayOrder::Below; },
         L"  00000001 [0,0 0x0] visible=0 taskbar=00000002 zorder=below"},
    };
    for (const Case& c : cases) {
        ProgramValues p = Program();
        OverlayWindowValues o{1, {}, false, 2, OverlayOrder::DirectlyAbove};
        c.change(p, o);
        DiagnosticsReport report;
        AppendProgramSection(report, p, {o}, 1);
        const std::vector<std::wstring> lines = Lines(report);
        if (c.line) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.what;
        } else {
            ASSERT_GT(lines.size(), 3u);
            EXPECT_EQ(lines[3], L"Язык программы: Language=x  y" + std::wstring(96, L'z') + L"\u2026 выбран=en")
                << c.what;
        }
    }
}

// Any program can own windows of the overlay's class: the list is bounded.
TEST(ProgramSection, OverlayListIsBoundedAndSaysHowManyMoreThereWere) {
    std::vector<OverlayWindowValues> listed(kMaxOverlayLines);
    DiagnosticsReport report;
    AppendProgramSection(report, Program(), listed, kMaxOverlayLines + 1000);
    const std::vector<std::wstring> lines = Lines(report);
    ASSERT_EQ(lines.size(), 7 + kMaxOverlayLines + 2);
    EXPECT_EQ(lines[lines.size() - 2], L"  (и ещё 1000)");

    DiagnosticsReport none;
    AppendProgramSection(none, Program(), {}, 0);
    EXPECT_EQ(Lines(none)[7], L"  нет");
}
