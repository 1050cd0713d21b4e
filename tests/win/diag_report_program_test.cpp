#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "base/app_identity.h"
#include "diag/program_lines.h"
#include "settings/autostart.h"
#include "settings/ui_language_choice.h"
#include "support/dump_report.h"
#include "support/program_copy.h"

using namespace dumptest;

namespace {
// The lines of the report's program section, heading to blank line.
std::vector<std::wstring> ProgramSection(const std::vector<std::wstring>& report) {
    const auto heading = std::find(report.begin(), report.end(), L"== Программа ==");
    const auto blank = std::find(heading, report.end(), L"");
    return {heading, blank == report.end() ? blank : blank + 1};
}

// The overlay lines of a program section, in no particular order.
std::vector<std::wstring> SortedOverlayLines(const std::vector<std::wstring>& section) {
    std::vector<std::wstring> lines;
    if (section.size() > 8) lines.assign(section.begin() + 7, section.end() - 1);
    std::sort(lines.begin(), lines.end());
    return lines;
}

RECT PrimaryMonitorRect() {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcMonitor;
}
}  // namespace

// What the user saw, as the program has it: the report lists the running
// instance's overlays, the one on a shown taskbar with its place, directly
// above that taskbar, the one of a hidden taskbar as never placed, and the
// settings as the program reads them.
TEST_F(Dump, ProgramSectionListsTheRunningInstanceAndItsOverlaysAsTheyStand) {
    // The hidden taskbar first, so that it does not come between the other
    // one and its overlay in the z-order.
    ASSERT_TRUE(shell.Start(L"taskbar primary primary rect=0,1032,1920,1080\n"
                            L"taskbar hidden secondary rect=0,48,1920,96 hidden\n"
                            L"taskbar secondary secondary rect=0,0,1920,48\n"))
        << shell.LastError();
    UserValue language(kSettingsKey, kLanguageValue), autostart(kRunKey, kAutostartValue);
    language.Set(L"ru");
    autostart.Set(L"\"" + ProgramPath() + L"\"");

    ProgramRun instance;
    ASSERT_TRUE(instance.Start(appData.path(), L""));
    // The test desktop has one monitor: both secondary taskbars are on it.
    const HWND secondary = shell.Taskbar(L"secondary");
    std::vector<HWND> overlays;
    HWND placed = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            overlays = FindTopLevelWindows(instance.program().id(), kOverlayWindowClass);
            placed = GetWindow(secondary, GW_HWNDPREV);
            return overlays.size() == 2 && std::count(overlays.begin(), overlays.end(), placed) == 1 &&
                   IsWindowVisible(placed);
        },
        kRunMs))
        << "an overlay directly above its taskbar, one for the hidden taskbar: " << overlays.size()
        << " overlays, above the taskbar " << Hex(placed);
    const HWND waiting = overlays.front() == placed ? overlays.back() : overlays.front();

    ProgramRun dump;
    ASSERT_EQ(dump.Run(appData.path()), std::optional<DWORD>(0));
    const std::vector<std::wstring> section = ProgramSection(ReadReport());
    RECT rect{};
    GetWindowRect(placed, &rect);
    std::vector<std::wstring> overlayLines = {
        L"  " + Hex(placed) + L" " + Rect(rect) + L" shown=1 cloaked=0 taskbar=" + Hex(secondary) +
            L" zorder=directly-above",
        L"  " + Hex(waiting) + L" never-placed shown=0 cloaked=0"};
    std::sort(overlayLines.begin(), overlayLines.end());
    ASSERT_EQ(section.size(), 10u) << testing::PrintToString(section);
    EXPECT_EQ(section[2], L"Папка: обычная");
    EXPECT_EQ(section[3], L"Язык программы: Language=ru выбран=ru");
    EXPECT_EQ(section[4], L"Автозапуск: включён, эта копия");
    EXPECT_EQ(section[5], L"Экземпляр: запущен");
    EXPECT_EQ(section[6], L"-- Окна наложения --");
    EXPECT_EQ(SortedOverlayLines(section), overlayLines);

    // Autostart of another copy, and no instance.
    autostart.Set(L"\"C:\\Other\\Vornik.Kestrola.exe\"");
    PostMessageW(FindTopLevelWindows(instance.program().id(), kMainWindowClass, kAppTitle).front(), WM_REMOTE_QUIT, 0,
                 0);
    ASSERT_EQ(instance.program().WaitForExit(kRunMs), std::optional<DWORD>(0));
    ProgramRun after;
    ASSERT_EQ(after.Run(appData.path()), std::optional<DWORD>(0));
    const std::vector<std::wstring> without = ProgramSection(ReadReport());
    ASSERT_EQ(without.size(), 9u) << testing::PrintToString(without);
    EXPECT_EQ(without[4], L"Автозапуск: включён, другая копия");
    EXPECT_EQ(without[5], L"Экземпляр: не запущен");
    EXPECT_EQ(without[7], L"  нет");
}

// Any program can own windows of the overlay's class, and any window can
// stand between an overlay and its taskbar: each listed window says where it
// stands against the taskbar it covers, and the list stops at its cap with
// how many more there were.
TEST_F(Dump, OverlayLinesSayWhereEachWindowStandsUpToTheirCap) {
    TestWindowClass overlayClass(kOverlayWindowClass), taskbarClass(L"Shell_SecondaryTrayWnd"),
        otherClass(kChildClass);
    ASSERT_TRUE(overlayClass.ok() && taskbarClass.ok() && otherClass.ok());
    // Three taskbars side by side along the bottom of the monitor.
    const RECT monitor = PrimaryMonitorRect();
    const int top = monitor.bottom - 40;
    const int third = (monitor.right - monitor.left) / 3;
    std::vector<UniqueWindow> windows;
    const auto make = [&](const wchar_t* className, int left, int y, int width, int height, bool shown) {
        windows.emplace_back(CreateWindowExW(WS_EX_NOACTIVATE, className, L"", WS_POPUP, left, y, width, height,
                                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
        if (shown) ShowWindow(windows.back().get(), SW_SHOWNOACTIVATE);
        return windows.back().get();
    };
    const HWND taskbarA = make(L"Shell_SecondaryTrayWnd", monitor.left, top, third, 40, true);
    const HWND taskbarB = make(L"Shell_SecondaryTrayWnd", monitor.left + third, top, third, 40, true);
    const HWND taskbarC = make(L"Shell_SecondaryTrayWnd", monitor.left + 2 * third, top, third, 40, true);
    const HWND between = make(kChildClass, monitor.left + third + 100, top - 200, 100, 100, true);

    struct Listed {
        HWND window;
        std::wstring tail;  // the line after the handle
    };
    std::vector<Listed> listed;
    const auto overlay = [&](int left, bool shown, const wchar_t* where) {
        const HWND window = make(kOverlayWindowClass, left, top, 48, 40, shown);
        listed.push_back({window, L" [" + std::to_wstring(left) + L"," + std::to_wstring(top) + L" 48x40] shown=" +
                                      (shown ? L"1" : L"0") + L" cloaked=0 " + where});
        return window;
    };
    const HWND directly = overlay(monitor.left + 10, true, L"");
    const HWND above = overlay(monitor.left + third + 10, true, L"");
    const HWND below = overlay(monitor.left + 2 * third + 10, false, L"");
    listed[0].tail += L"taskbar=" + Hex(taskbarA) + L" zorder=directly-above";
    listed[1].tail += L"taskbar=" + Hex(taskbarB) + L" zorder=above";
    listed[2].tail += L"taskbar=" + Hex(taskbarC) + L" zorder=below";
    // Never placed: at the overlay window's initial rectangle, 0,0 1x1.
    std::vector<HWND> waiting;
    for (size_t i = 0; i + 3 < kMaxOverlayLines + 1; ++i) {
        waiting.push_back(make(kOverlayWindowClass, 0, 0, 1, 1, false));
        listed.push_back({waiting.back(), L" never-placed shown=0 cloaked=0"});
    }
    ASSERT_TRUE(std::all_of(windows.begin(), windows.end(), [](const UniqueWindow& w) { return bool(w); }));

    // Top first: the overlay directly above its taskbar, another above its
    // own with a window between, a third under its taskbar, then the
    // unplaced ones.
    std::vector<HWND> order = {directly, taskbarA, above, between, taskbarB, taskbarC, below};
    order.insert(order.end(), waiting.begin(), waiting.end());
    SetWindowPos(order.front(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (size_t i = 1; i < order.size(); ++i) {
        SetWindowPos(order[i], order[i - 1], 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    for (size_t i = 1; i < order.size(); ++i) ASSERT_EQ(GetWindow(order[i], GW_HWNDPREV), order[i - 1]) << i;

    ProgramRun dump;
    ASSERT_EQ(dump.Run(appData.path()), std::optional<DWORD>(0));
    const std::vector<std::wstring> section = ProgramSection(ReadReport());

    std::vector<std::wstring> expected = {L"-- Окна наложения --"};
    for (size_t i = 0; i < kMaxOverlayLines; ++i) expected.push_back(L"  " + Hex(listed[i].window) + listed[i].tail);
    expected.push_back(L"  (и ещё 1)");
    expected.push_back(L"");
    ASSERT_GE(section.size(), 6u) << testing::PrintToString(section);
    EXPECT_EQ(std::vector<std::wstring>(section.begin() + 6, section.end()), expected);
}

// The folder kind is the uninstall's judgement of the executable's folder:
// a package manager's install, by its own records, or an ordinary folder.
TEST_F(Dump, FolderKindFollowsThePackageManagersRecords) {
    constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    // The key winget names a portable package's entry after: its id and source.
    const std::wstring wingetEntry =
        std::wstring(kUninstallKey) + L"\\Vornik.Kestrola_Microsoft.Winget.Source_8wekyb3d8bbwe";
    struct Case {
        const char* what;
        const wchar_t* folder;  // under the test's scratch folder
        const wchar_t* line;
    };
    const Case cases[] = {
        {"ordinary", L"tools\\kestrola", L"Папка: обычная"},
        {"Scoop", L"scoop\\apps\\vornik-kestrola\\1.2.0", L"Папка: Scoop"},
        {"winget", L"PortableApps\\Kestrola", L"Папка: winget"},
    };
    for (const Case& c : cases) {
        testsupport::ScratchFolder root(TempFolder() + L"\\kestrola-folder-kind");
        ASSERT_TRUE(root.ok());
        ProgramCopy copy(root / c.folder);
        ASSERT_TRUE(copy.ok()) << c.what;
        const std::string what = c.what;
        if (what == "Scoop") {
            ASSERT_TRUE(WriteTextFile(copy.folder() + L"\\install.json", "{\"bucket\": \"extras\"}"));
            ASSERT_TRUE(WriteTextFile(copy.folder() + L"\\manifest.json", "{\"version\": \"1.2.0\"}"));
        }
        if (what == "winget") {
            SetUserString(wingetEntry.c_str(), L"WinGetPackageIdentifier", L"Vornik.Kestrola");
            SetUserString(wingetEntry.c_str(), L"InstallLocation", copy.folder());
        }
        ProgramRun run;
        // Scoop's global root is its own setting: here a folder with no install.
        const std::optional<DWORD> exitCode =
            run.Run(appData.path(), L"--dump", copy.exe(), {L"SCOOP_GLOBAL=" + (root / L"elsewhere")});
        RegDeleteTreeW(HKEY_CURRENT_USER, wingetEntry.c_str());
        ASSERT_EQ(exitCode, std::optional<DWORD>(0)) << c.what;
        const std::vector<std::wstring> section = ProgramSection(ReadReport());
        ASSERT_GT(section.size(), 2u) << c.what;
        EXPECT_EQ(section[2], c.line) << c.what;
    }
}
