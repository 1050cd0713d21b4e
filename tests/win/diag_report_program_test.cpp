#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "overlay/overlay.h"
#include "settings/autostart.h"
#include "settings/ui_language_choice.h"
#include "support/dump_report.h"

using namespace dumptest;

namespace {
// The lines of the report's program section, heading to blank line.
std::vector<std::wstring> ProgramSection(const std::vector<std::wstring>& report) {
    const auto heading = std::find(report.begin(), report.end(), L"== Программа ==");
    const auto blank = std::find(heading, report.end(), L"");
    return {heading, blank == report.end() ? blank : blank + 1};
}
}  // namespace

// What the user saw, as the program has it: the report lists the running
// instance's overlays with their places, each on the taskbar of its monitor
// and directly above it, and the settings as the program reads them.
TEST_F(Dump, ProgramSectionListsTheRunningInstanceAndItsOverlaysAsTheyStand) {
    ASSERT_TRUE(shell.Start(L"taskbar primary primary rect=0,1032,1920,1080\n"
                            L"taskbar secondary secondary rect=0,0,1920,48\n"))
        << shell.LastError();
    UserValue language(kSettingsKey, kLanguageValue), autostart(kRunKey, kAutostartValue);
    language.Set(L"ru");
    autostart.Set(L"\"" + ProgramPath() + L"\"");

    ProgramRun instance;
    ASSERT_TRUE(instance.Start(appData.path(), L""));
    // The test desktop has one monitor: one secondary taskbar on it.
    const HWND secondary = shell.Taskbar(L"secondary");
    std::vector<HWND> overlays;
    ASSERT_TRUE(WaitUntil(
        [&] {
            overlays = FindTopLevelWindows(instance.program().id(), kOverlayWindowClass);
            return overlays.size() == 1 && IsWindowVisible(overlays.front()) &&
                   GetWindow(secondary, GW_HWNDPREV) == overlays.front();
        },
        kRunMs))
        << "an overlay directly above its taskbar";

    ProgramRun dump;
    ASSERT_EQ(dump.Run(appData.path()), std::optional<DWORD>(0));
    const std::vector<std::wstring> section = ProgramSection(ReadReport());
    RECT rect{};
    GetWindowRect(overlays.front(), &rect);
    const std::wstring overlayLine = L"  " + Hex(overlays.front()) + L" " + Rect(rect) + L" visible=1 taskbar=" +
                                     Hex(secondary) + L" zorder=directly-above";
    ASSERT_EQ(section.size(), 9u) << testing::PrintToString(section);
    EXPECT_EQ(section[2], L"Папка: обычная");
    EXPECT_EQ(section[3], L"Язык программы: Language=ru выбран=ru");
    EXPECT_EQ(section[4], L"Автозапуск: включён, эта копия");
    EXPECT_EQ(section[5], L"Экземпляр: запущен");
    EXPECT_EQ(section[6], L"-- Окна наложения --");
    EXPECT_EQ(section[7], overlayLine);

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
