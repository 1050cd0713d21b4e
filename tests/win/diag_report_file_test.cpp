/*
 * Checks the report file and how report mode behaves around it. The cases are the notice written
 * when UI Automation cannot be created, the file's encoding and line endings, replacement of an
 * older file, runs where the file cannot be written, and runs beside a live instance or another
 * holder of the mutex. Each case runs the program through ProgramRun with a test APPDATA folder,
 * reads the report's bytes back from the report path and counts the Notepad processes started.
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
#include "support/dump_report.h"

using namespace dumptest;

TEST_F(Dump, WithoutUiAutomationItsNoticeTakesThePlaceOfTheTaskbars) {
    ASSERT_TRUE(shell.Start(fakeshell::StandardScenario())) << shell.LastError();
    // Makes creation of the automation object fail with REGDB_E_CLASSNOTREG, so the report must
    // fall back to its notice.
    ASSERT_TRUE(control.FailCreation(REGDB_E_CLASSNOTREG));

    ProgramRun run;
    ASSERT_EQ(run.Run(appData.path()), std::optional<DWORD>(0));
    const auto bytes = ReadBytes(ReportPathIn(appData.path()));
    ASSERT_TRUE(bytes.has_value());
    // The searches below include CRLF pairs, so the raw text is decoded without splitting it into
    // lines.
    const std::wstring text = FromUtf8(*bytes);
    const std::wstring tail = L"== Раскладки ==";
    const size_t layouts = text.find(tail);
    ASSERT_NE(layouts, std::wstring::npos);
    // The notice stands where the taskbar sections would, before the
    // program's own section and the end line.
    const size_t notice = text.find(L"\r\n\r\nUI Automation недоступен\r\n\r\n== Программа ==\r\n");
    EXPECT_NE(notice, std::wstring::npos);
    // The notice must come after the layout section, not in place of it.
    EXPECT_GT(notice, layouts);
    const std::wstring ending = L"\r\n\r\n== конец отчёта ==\r\n";
    ASSERT_GE(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
    // No taskbar section header appears at all once the notice is written.
    EXPECT_EQ(text.find(L"== Shell_"), std::wstring::npos);
    EXPECT_EQ(run.Notepads().size(), 1u);
}

TEST_F(Dump, FileIsUtf8WithCrLfAndEachRunReplacesTheLastOne) {
    // APPDATA exists; the report's own folder does not yet.
    const std::wstring path = ReportPathIn(appData.path());
    // The report folder does not exist yet, so the first run must create it.
    ASSERT_EQ(GetFileAttributesW((appData.path() + L"\\" + kReportFolder).c_str()), INVALID_FILE_ATTRIBUTES);
    {
        ProgramRun first;
        ASSERT_EQ(first.Run(appData.path()), std::optional<DWORD>(0));
        EXPECT_EQ(first.Notepads().size(), 1u);
    }
    const auto firstBytes = ReadBytes(path);
    ASSERT_TRUE(firstBytes.has_value());
    // Longer than any report, so that an appended or partly overwritten file shows.
    ASSERT_TRUE(WriteBytes(path, *firstBytes + std::string(100000, 'x')));

    ProgramRun second;
    ASSERT_EQ(second.Run(appData.path()), std::optional<DWORD>(0));
    const auto bytes = ReadBytes(path);
    ASSERT_TRUE(bytes.has_value());
    // A run of 100 x's can only come from the padding, which stays behind if the file was appended
    // to or only partly overwritten.
    EXPECT_EQ(bytes->find('x' + std::string(99, 'x')), std::string::npos);
    // rfind at position 0 tests for a prefix.
    EXPECT_EQ(bytes->rfind("Vornik.Kestrola \xE2\x80\x94 \xD0\xB4\xD0\xB8\xD0\xB0\xD0\xB3", 0), 0u)
        << "starts with the title, no byte-order mark, Cyrillic in two-byte UTF-8";
    // Every LF must follow a CR and every CR must precede an LF, so no bare line ends remain.
    for (size_t i = 0; i < bytes->size(); ++i) {
        if ((*bytes)[i] == '\n') {
            ASSERT_TRUE(i > 0 && (*bytes)[i - 1] == '\r') << "bare LF at byte " << i;
        }
        if ((*bytes)[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes->size() && (*bytes)[i + 1] == '\n') << "bare CR at byte " << i;
        }
    }
    // The test takes an empty conversion as a sign of invalid UTF-8.
    ASSERT_FALSE(FromUtf8(*bytes).empty()) << "valid UTF-8";
    EXPECT_EQ(bytes->substr(bytes->size() - 2), "\r\n");
}

TEST_F(Dump, UnwritableReportStillExitsZeroWithoutNotepad) {
    struct Case {
        const char* what;
        std::wstring appData;
    };
    // A file where the folder should be, and a folder that does not exist
    // (only the report's own folder level is created).
    const std::wstring blocker = appData.path() + L"\\file";
    // A plain file named where the APPDATA folder is expected.
    ASSERT_TRUE(WriteBytes(blocker, "not a folder"));
    const Case cases[] = {
        {"APPDATA is a file", blocker},
        {"APPDATA does not exist", appData.path() + L"\\missing"},
    };
    for (const Case& c : cases) {
        ProgramRun run;
        // Exit code 0 even though nothing is written, with no report file and no Notepad.
        EXPECT_EQ(run.Run(c.appData), std::optional<DWORD>(0)) << c.what;
        EXPECT_EQ(GetFileAttributesW(ReportPathIn(c.appData).c_str()), INVALID_FILE_ATTRIBUTES) << c.what;
        EXPECT_TRUE(run.Notepads().empty()) << c.what;
    }

    // A report held open without sharing by another program stays as it is.
    const std::wstring folder = appData.path() + L"\\" + kReportFolder;
    // The report folder is made by hand so that an earlier report can be placed in it.
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = ReportPathIn(appData.path());
    ASSERT_TRUE(WriteBytes(path, "earlier report"));
    // Share mode 0 makes every other open of the file fail while this handle lives.
    const HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    {
        const UniqueKernelHandle holder(held);
        ProgramRun run;
        EXPECT_EQ(run.Run(appData.path()), std::optional<DWORD>(0));
        EXPECT_TRUE(run.Notepads().empty());
    }
    // The held file keeps its earlier content after the run.
    EXPECT_EQ(ReadBytes(path), std::optional<std::string>("earlier report"));
}

// Diagnostics mode takes no single-instance mutex: neither a running
// instance nor another holder of the mutex stops the report, and the
// instance is left alone.
TEST_F(Dump, RunsBesideAnInstanceAndBesideAnotherMutexHolder) {
    ProgramRun instance;
    ASSERT_TRUE(instance.Start(appData.path(), L""));
    ASSERT_TRUE(WaitUntil(
        [&] { return !FindTopLevelWindows(instance.program().id(), kMainWindowClass, kAppTitle).empty(); }, kRunMs));
    // Window count before the report run, to show afterwards that the instance was left untouched.
    const size_t windows = CountWindowsOf(instance.program().id());

    ProgramRun dump;
    ASSERT_EQ(dump.Run(appData.path()), std::optional<DWORD>(0));
    EXPECT_FALSE(ReadReport().empty());
    EXPECT_EQ(dump.Notepads().size(), 1u);
    EXPECT_TRUE(instance.program().Running());
    EXPECT_EQ(CountWindowsOf(instance.program().id()), windows);
    PostMessageW(FindTopLevelWindows(instance.program().id(), kMainWindowClass, kAppTitle).front(), WM_REMOTE_QUIT, 0,
                 0);
    EXPECT_EQ(instance.program().WaitForExit(kRunMs), std::optional<DWORD>(0));

    // Removes the first report so that ReadReport below sees only the next run's file.
    DeleteFileW(ReportPathIn(appData.path()).c_str());
    // Owning the mutex from the start, the way a running instance would.
    const UniqueKernelHandle mutex(CreateMutexW(nullptr, TRUE, L"Local\\Vornik.Kestrola.SingleInstance"));
    ASSERT_TRUE(mutex);
    ProgramRun besideHolder;
    ASSERT_EQ(besideHolder.Run(appData.path()), std::optional<DWORD>(0));
    EXPECT_FALSE(ReadReport().empty());
    EXPECT_EQ(besideHolder.Notepads().size(), 1u);
}

// The switch is case-sensitive: in capitals it is just a word, and the
// program runs normally.
TEST_F(Dump, SwitchInCapitalsRunsTheNormalMode) {
    ProgramRun run;
    ASSERT_TRUE(run.Start(appData.path(), L"--DUMP"));
    std::vector<HWND> popup;
    ASSERT_TRUE(WaitUntil(
        [&] {
            popup = FindTopLevelWindows(run.program().id(), kMainWindowClass, kAppTitle);
            // Stops waiting early if the program exits without showing a window.
            return !popup.empty() || !run.program().Running();
        },
        kRunMs));
    ASSERT_FALSE(popup.empty()) << "normal mode shows its hidden window";
    const UniqueKernelHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, L"Local\\Vornik.Kestrola.SingleInstance"));
    EXPECT_TRUE(mutex) << "normal mode holds the single-instance mutex";
    PostMessageW(popup.front(), WM_REMOTE_QUIT, 0, 0);
    EXPECT_EQ(run.program().WaitForExit(kRunMs), std::optional<DWORD>(0));
    // Normal mode writes no report and starts no Notepad.
    EXPECT_TRUE(ReadReport().empty());
    EXPECT_TRUE(run.Notepads().empty());
}
