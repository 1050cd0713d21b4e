/*
 * Tests the program section of the diagnostics report and the two helpers behind its overlay
 * lines. AppendProgramSection writes a heading and one line per program fact, then an overlay
 * subheading. Each listed overlay window gets a line, up to kMaxOverlayLines, followed by a line
 * counting the rest and a closing blank line; the tests split the text at CRLF and compare whole
 * lines. IsCloaked turns a cloaking read into a flag, and OrderAgainstTaskbar places the overlay
 * against its taskbar by walking a fake z-order whose calls are counted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "diag/program_lines.h"
#include "diag/report_text.h"

namespace {
// Text after the last CRLF is dropped, so every expected line, the final blank one included, must
// end with CRLF. For example, the text a, CRLF, CRLF gives the lines "a" and "".
std::vector<std::wstring> Lines(const DiagnosticsReport& report) {
    std::vector<std::wstring> lines;
    const std::wstring text(report.text.view());
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Only the version and the language in use are set. The cases for an ordinary folder, autostart
// off, no instance and no language setting rely on the other fields keeping their defaults.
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
    // The fields, in order, are: handle, rectangle as left, top, right, bottom, shown, cloaked,
    // optional taskbar handle and order. The rectangle prints as origin and size, so {1760, 1020,
    // 1808, 1080} becomes 1760,1020 48x60, and handles print as eight uppercase hex digits.
    OverlayWindowValues shown{0x20066, {1760, 1020, 1808, 1080}, true, false, 0x20064, OverlayOrder::DirectlyAbove};
    // With no taskbar handle and order NoTaskbar, both the taskbar and the zorder fields print an
    // em dash.
    OverlayWindowValues lost{0x20068, {-100, 0, -52, 48}, false, true, std::nullopt, OverlayOrder::NoTaskbar};
    // kOverlayInitialRect prints as never-placed and leaves out the taskbar and zorder fields,
    // even when a taskbar is set.
    OverlayWindowValues waiting{0x2006A, kOverlayInitialRect, false, false, std::nullopt, OverlayOrder::NoTaskbar};
    DiagnosticsReport report;
    // The last argument is the total number of overlay windows; it equals the three listed here,
    // so no line counting more of them appears.
    AppendProgramSection(report, p, {shown, lost, waiting}, 3);
    EXPECT_EQ(Lines(report), (std::vector<std::wstring>{
                                 L"== Программа ==",
                                 L"Версия: 1.4.0",
                                 L"Папка: Scoop",
                                 L"Язык программы: Language=ru выбран=ru",
                                 L"Автозапуск: включён, эта копия",
                                 L"Экземпляр: запущен",
                                 L"-- Окна наложения --",
                                 L"  00020066 [1760,1020 48x60] shown=1 cloaked=0 taskbar=00020064 zorder=directly-above",
                                 L"  00020068 [-100,0 48x48] shown=0 cloaked=1 taskbar=\u2014 zorder=\u2014",
                                 L"  0002006A never-placed shown=0 cloaked=0",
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
         L"  00000001 [0,0 0x0] shown=0 cloaked=0 taskbar=00000002 zorder=above"},
        {"overlay below its taskbar", [](ProgramValues&, OverlayWindowValues& o) { o.order = OverlayOrder::Below; },
         L"  00000001 [0,0 0x0] shown=0 cloaked=0 taskbar=00000002 zorder=below"},
        {"a walk without an answer", [](ProgramValues&, OverlayWindowValues& o) { o.order = OverlayOrder::Unknown; },
         L"  00000001 [0,0 0x0] shown=0 cloaked=0 taskbar=00000002 zorder=unknown"},
        {"shown, and cloaked all the same",
         [](ProgramValues&, OverlayWindowValues& o) { o.shown = o.cloaked = true; },
         L"  00000001 [0,0 0x0] shown=1 cloaked=1 taskbar=00000002 zorder=directly-above"},
        {"never placed, whatever its taskbar",
         [](ProgramValues&, OverlayWindowValues& o) { o.rect = kOverlayInitialRect; o.shown = true; },
         L"  00000001 never-placed shown=1 cloaked=0"},
        {"placed at the initial corner, but larger",
         [](ProgramValues&, OverlayWindowValues& o) { o.rect = {0, 0, 1, 2}; },
         L"  00000001 [0,0 1x2] shown=0 cloaked=0 taskbar=00000002 zorder=directly-above"},
    };
    for (const Case& c : cases) {
        ProgramValues p = Program();
        // This is the base overlay: handle 1, taskbar 2 and DirectlyAbove. Its empty rectangle is
        // not kOverlayInitialRect, so it prints as [0,0 0x0].
        OverlayWindowValues o{1, {}, false, false, 2, OverlayOrder::DirectlyAbove};
        c.change(p, o);
        DiagnosticsReport report;
        AppendProgramSection(report, p, {o}, 1);
        const std::vector<std::wstring> lines = Lines(report);
        if (c.line) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.what;
        } else {
            // The language line is the fourth, after the heading, version and folder lines.
            ASSERT_GT(lines.size(), 3u);
            // The hostile setting is x, CR, LF, y and 200 z, 203 characters in all. CR and LF each
            // become a space, and the value is cut to 100 characters (x, two spaces, y and 96 z)
            // and followed by an ellipsis.
            EXPECT_EQ(lines[3], L"Язык программы: Language=x  y" + std::wstring(96, L'z') + L"\u2026 выбран=en")
                << c.what;
        }
    }
}

// Any program can own windows of the overlay's class: the list is bounded.
TEST(ProgramSection, OverlayListIsBoundedAndSaysHowManyMoreThereWere) {
    std::vector<OverlayWindowValues> listed(kMaxOverlayLines);
    DiagnosticsReport report;
    // The listed windows are default-constructed, and the total claims 1000 more than are listed.
    AppendProgramSection(report, Program(), listed, kMaxOverlayLines + 1000);
    const std::vector<std::wstring> lines = Lines(report);
    // Seven fixed lines come first (the heading, five facts and the overlay subheading), then one
    // line per listed window, the count of the rest and the blank line.
    ASSERT_EQ(lines.size(), 7 + kMaxOverlayLines + 2);
    EXPECT_EQ(lines[lines.size() - 2], L"  (и ещё 1000)");

    DiagnosticsReport none;
    AppendProgramSection(none, Program(), {}, 0);
    // With nothing listed and a total of zero, the first line after the subheading reads нет.
    EXPECT_EQ(Lines(none)[7], L"  нет");
}

// A failed read of the window manager's cloaking counts as not cloaked,
// whatever the buffer holds.
TEST(ProgramSection, CloakedOnlyWhenReadAndNonZero) {
    // The first argument tells whether the read succeeded; the second is the value read.
    EXPECT_FALSE(IsCloaked(true, 0));
    EXPECT_TRUE(IsCloaked(true, 2));  // cloaked by the shell
    EXPECT_FALSE(IsCloaked(false, 2));
}

namespace {
constexpr uint64_t kOverlay = 0x100;
constexpr uint64_t kTaskbar = 0x200;

// A z-order, top first, whose walk fails at the windows in `failing`.
struct ZOrder {
    std::vector<uint64_t> topFirst;
    std::vector<uint64_t> failing;
    // Counts every call to Above, failed ones included, so the test can bound the walk.
    int steps = 0;

    // Answers the query for the window right above `window`. A window in `failing`, or one absent
    // from the list, fails; the first window answers Top; any other answers its predecessor in
    // topFirst.
    WindowAbove Above(uint64_t window) {
        ++steps;
        if (std::find(failing.begin(), failing.end(), window) != failing.end()) return {WindowAbove::Kind::Failed, 0};
        const auto at = std::find(topFirst.begin(), topFirst.end(), window);
        if (at == topFirst.end()) return {WindowAbove::Kind::Failed, 0};
        if (at == topFirst.begin()) return {WindowAbove::Kind::Top, 0};
        return {WindowAbove::Kind::Window, *(at - 1)};
    }
};

// `count` other windows, numbered from `first`.
std::vector<uint64_t> Others(size_t count, uint64_t first = 0x1000) {
    // Handles count up from first. The cases start a second group at 0x2000 so its handles never
    // repeat those of the first group.
    std::vector<uint64_t> windows(count);
    for (size_t i = 0; i < count; ++i) windows[i] = first + i;
    return windows;
}

std::vector<uint64_t> Join(std::vector<std::vector<uint64_t>> parts) {
    std::vector<uint64_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
}  // namespace

// The cases are laid out as a walk upward from the overlay. Reaching the top without meeting the
// taskbar means above, and directly above when the window right above the taskbar is the overlay.
// Meeting the taskbar means below. A failed query, or kMaxZOrderSteps steps without an answer,
// gives Unknown. In the two last-step cases, kMaxZOrderSteps - 1 windows stand between the overlay
// and the taskbar or the top, so the final step still answers.
TEST(ProgramSection, ZOrderWalkAnswersOnlyWhatItSaw) {
    struct Case {
        const char* what;
        std::vector<uint64_t> topFirst;
        std::vector<uint64_t> failing;
        OverlayOrder order;
    };
    const uint64_t o = kOverlay, t = kTaskbar;
    const Case cases[] = {
        {"directly above", Join({Others(3), {o, t}}), {}, OverlayOrder::DirectlyAbove},
        {"a window between", Join({{o}, Others(1), {t}}), {}, OverlayOrder::Above},
        {"below, directly", {t, o}, {}, OverlayOrder::Below},
        {"below, a window between", Join({Others(2), {t}, Others(1, 0x2000), {o}}), {}, OverlayOrder::Below},
        {"the last step the walk takes", Join({{t}, Others(kMaxZOrderSteps - 1), {o}}), {}, OverlayOrder::Below},
        {"the top reached at the last step", Join({Others(kMaxZOrderSteps - 1), {o}, Others(1, 0x2000), {t}}), {},
         OverlayOrder::Above},
        {"more windows above than the walk takes", Join({Others(kMaxZOrderSteps), {o}, Others(1, 0x2000), {t}}), {},
         OverlayOrder::Unknown},
        {"the taskbar gone", Join({{o}, Others(1), {t}}), {t}, OverlayOrder::Unknown},
        {"a window above gone during the walk", Join({Others(3), {o}, Others(1, 0x2000), {t}}), {0x1001},
         OverlayOrder::Unknown},
    };
    for (const Case& c : cases) {
        ZOrder z{c.topFirst, c.failing};
        EXPECT_EQ(OrderAgainstTaskbar(o, t, [&](uint64_t w) { return z.Above(w); }), c.order) << c.what;
        // The bound allows kMaxZOrderSteps calls plus one, failed calls included.
        EXPECT_LE(z.steps, kMaxZOrderSteps + 1) << c.what;
    }
}
