// The hosted Windows runner's checks (tools/ci/desktop_probe.exe) run here on
// the real program in the same order, so that a check that cannot see what
// it claims fails on this desktop first.
#include <gtest/gtest.h>
#include <winsock2.h>

#include <optional>
#include <string>

#include "base/app_identity.h"
#include "support/fake_shell.h"
#include "support/files.h"
#include "support/installed_layout_key.h"
#include "support/process.h"

using namespace testsupport;

namespace {

// Longer than any wait a probe command is given here, so that a command that
// fails reports why before it would be stopped.
constexpr DWORD kProbeMs = 180000;

struct ProbeResult {
    DWORD code = 0xFFFFFFFF;
    std::string output;
};

// The whole file (ReadTextFile reads its first 4 KiB only).
std::string ReadWholeFile(const std::wstring& path) {
    std::string content;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return content;
    char buffer[65536];
    for (DWORD got = 0; ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0;) content.append(buffer, got);
    CloseHandle(file);
    return content;
}

// One probe command, its standard output and error in a file, the extra
// environment entries added to this test's own.
ProbeResult RunProbe(const std::wstring& arguments, const std::vector<std::wstring>& environment = {}) {
    ProbeResult result;
    TempFile log(L"probe", L".log");
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE out = CreateFileW(log.path().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                   CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return result;
    std::wstring block;
    for (const auto& entry : environment) block += entry + L'\0';
    for (const wchar_t* e = GetEnvironmentStringsW(); *e; e += wcslen(e) + 1) block += std::wstring(e) + L'\0';
    block += L'\0';
    const std::wstring exe = BesideTests(L"desktop_probe.exe");
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = out;
    PROCESS_INFORMATION info{};
    if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                       block.data(), nullptr, &startup, &info)) {
        if (WaitForSingleObject(info.hProcess, kProbeMs) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 99);
        GetExitCodeProcess(info.hProcess, &result.code);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    CloseHandle(out);
    result.output = ReadWholeFile(log.path());
    return result;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

HWND FindOverlayWindow() {
    const HWND instance = FindWindowW(kMainWindowClass, kAppTitle);
    DWORD pid = 0;
    if (instance) GetWindowThreadProcessId(instance, &pid);
    const std::vector<HWND> overlays = pid ? FindTopLevelWindows(pid, L"Vornik.Kestrola.Overlay", nullptr)
                                           : std::vector<HWND>{};
    for (HWND overlay : overlays)
        if (IsWindowVisible(overlay)) return overlay;
    return nullptr;
}

// A program left running by a failed test is stopped with it.
struct InstanceGuard {
    ~InstanceGuard() {
        if (HWND window = FindWindowW(kMainWindowClass, kAppTitle)) {
            PostMessageW(window, WM_REMOTE_QUIT, 0, 0);
            WaitForProgramInstanceNameFree(10000);
        }
    }
};

TEST(DesktopProbe, StartAliveScreenshotDumpAndQuitOnTheProgram) {
    fakeshell::DoubleRegistration registration;
    ASSERT_TRUE(registration.ok());
    fakeshell::FakeShell shell;
    ASSERT_TRUE(shell.Start(fakeshell::StandardScenario())) << shell.LastError();
    ScratchFolder work(TempFolder() + L"\\probe_" + std::to_wstring(GetCurrentProcessId()));
    ASSERT_TRUE(work.ok());
    const std::vector<std::wstring> appData{L"APPDATA=" + work.path()};
    InstanceGuard guard;

    ProbeResult step = RunProbe(L"start \"" + ProgramPath() + L"\"", appData);
    ASSERT_EQ(step.code, 0u) << step.output;
    step = RunProbe(L"start \"" + ProgramPath() + L"\"", appData);
    EXPECT_EQ(step.code, 1u) << "a second start while one runs: " << step.output;

    step = RunProbe(L"gone 1");
    EXPECT_EQ(step.code, 1u) << "it runs: " << step.output;
    // The overlay comes when the program has read the taskbars, which takes
    // long on a busy machine: waited for, then listed by the watch.
    EXPECT_TRUE(WaitUntil([] { return FindOverlayWindow() != nullptr; }, 60000));
    step = RunProbe(L"alive 2");
    EXPECT_EQ(step.code, 0u) << step.output;
    EXPECT_TRUE(Contains(step.output, "overlay at [")) << "the standard desktop has secondary taskbars: " << step.output;

    step = RunProbe(L"screenshot \"" + (work / L"desktop.bmp") + L"\"");
    EXPECT_EQ(step.code, 0u) << step.output;
    const std::string bmp = ReadWholeFile(work / L"desktop.bmp");
    ASSERT_GT(bmp.size(), sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER));
    const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(bmp.data() + sizeof(BITMAPFILEHEADER));
    EXPECT_EQ(bmp.compare(0, 2, "BM"), 0);
    EXPECT_EQ(info->biWidth, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(info->biHeight, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    const size_t stride = (static_cast<size_t>(info->biWidth) * 3 + 3) & ~size_t{3};
    EXPECT_EQ(bmp.size(), sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) +
                              stride * static_cast<size_t>(info->biHeight));

    step = RunProbe(L"dump \"" + ProgramPath() + L"\" \"" + (work / L"out") + L"\"", appData);
    EXPECT_EQ(step.code, 0u) << step.output;
    EXPECT_TRUE(Contains(step.output, "closing the report's window")) << step.output;
    const std::string report = ReadWholeFile(work / L"out\\diagnostics.txt");
    EXPECT_TRUE(Contains(report, "Shell_SecondaryTrayWnd")) << report.substr(0, 400);

    step = RunProbe(L"quit");
    EXPECT_EQ(step.code, 0u) << step.output;
    EXPECT_TRUE(Contains(step.output, "exit code 0")) << step.output;
    EXPECT_TRUE(WaitForProgramInstanceNameFree(5000));
    step = RunProbe(L"gone 5");
    EXPECT_EQ(step.code, 0u) << step.output;
    step = RunProbe(L"quit");
    EXPECT_EQ(step.code, 1u) << "no instance is left to quit: " << step.output;
}

// The indicator's wait: found with its lines on a Windows 11-style tray; said
// to be missing, without failing, where the tray has no SystemTrayIcon button
// (a Windows 10-style taskbar); a failure where tray buttons stand but none
// holds a letter.
TEST(DesktopProbe, IndicatorWaitTellsTheShellsApart) {
    fakeshell::DoubleRegistration registration;
    ASSERT_TRUE(registration.ok());
    const std::wstring standard = fakeshell::StandardPrimary();
    std::wstring noLetter = standard;
    noLetter.replace(noLetter.find(L"name=\"ENG\""), 10, L"name=\"123\"");
    const std::wstring windows10Style = L"taskbar primary primary rect=0,1032,1920,1080\n"
                                        L"  element class=ToolbarWindow32 id=1504 type=toolbar rect=600,1032,1500,1080\n";
    const struct {
        const wchar_t* name;
        std::wstring scenario;
        const wchar_t* seconds;
        DWORD code;
        const char* says;
    } cases[] = {
        {L"Windows 11 tray", standard, L"60", 0, "\"ENG\" [1737,1046 30x20]"},
        {L"tray without a letter", noLetter, L"2", 1, "none holds text with a letter"},
        {L"Windows 10-style taskbar", windows10Style, L"2", 0, "a Windows 10-style taskbar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakeshell::FakeShell shell;
        ASSERT_TRUE(shell.Start(c.scenario)) << shell.LastError();
        const ProbeResult step = RunProbe(std::wstring(L"indicator ") + c.seconds);
        EXPECT_EQ(step.code, c.code) << step.output;
        EXPECT_TRUE(Contains(step.output, c.says)) << step.output;
    }
}

// The stand-in taskbar is closed with the test, pass or fail.
struct StandInGuard {
    ~StandInGuard() { RunProbe(L"standin stop"); }
};

// The real desktop's sequence on the test desktop: a stand-in secondary
// taskbar beside the primary one, the program's copy over it where its
// placement puts it (worked out here by hand: the indicator button is 48 px
// wide, the stand-in has no tray, so the copy ends 8 + 4 px before its right
// edge), the copy's text pixels, a click that switches the layout of the
// probe's window in front, and the report listing the overlay.
TEST(DesktopProbe, StandInTaskbarCarriesACopyThatMatchesAndSwitches) {
    fakeshell::DoubleRegistration registration;
    ASSERT_TRUE(registration.ok());
    InstalledLayoutKey russian(L"04190419", L"KBDRU.DLL");
    ASSERT_TRUE(russian.ok());
    fakeshell::FakeShell shell;
    ASSERT_TRUE(shell.Start(fakeshell::StandardPrimary())) << shell.LastError();
    ScratchFolder work(TempFolder() + L"\\standin_" + std::to_wstring(GetCurrentProcessId()));
    ASSERT_TRUE(work.ok());
    const std::vector<std::wstring> appData{L"APPDATA=" + work.path()};
    InstanceGuard program;
    StandInGuard standIn;

    ProbeResult step = RunProbe(L"overlay 1");
    EXPECT_EQ(step.code, 1u) << "no stand-in yet: " << step.output;
    step = RunProbe(L"standin top");
    ASSERT_EQ(step.code, 0u) << step.output;
    EXPECT_TRUE(Contains(step.output, "Shell_SecondaryTrayWnd at [0,0 1920x48] dpi=96")) << step.output;
    step = RunProbe(L"standin top");
    EXPECT_EQ(step.code, 1u) << "one stand-in at a time: " << step.output;

    step = RunProbe(L"start \"" + ProgramPath() + L"\"", appData);
    ASSERT_EQ(step.code, 0u) << step.output;
    step = RunProbe(L"overlay 60");
    EXPECT_EQ(step.code, 0u) << step.output;
    EXPECT_TRUE(Contains(step.output, "at [1860,0 48x48] over the stand-in [0,0 1920x48]")) << step.output;
    EXPECT_TRUE(Contains(step.output, "where the program's placement puts")) << step.output;

    step = RunProbe(L"pixels 60");
    EXPECT_EQ(step.code, 0u) << step.output;
    EXPECT_TRUE(Contains(step.output, "repeats the original's text pixels")) << step.output;

    step = RunProbe(L"click 30");
    EXPECT_EQ(step.code, 0u) << step.output;
    EXPECT_TRUE(Contains(step.output, "asked for 04190419")) << step.output;

    step = RunProbe(L"dump \"" + ProgramPath() + L"\" \"" + (work / L"out") + L"\"", appData);
    EXPECT_EQ(step.code, 0u) << step.output;
    EXPECT_TRUE(Contains(step.output, "the report lists the overlay")) << step.output;

    step = RunProbe(L"quit");
    EXPECT_EQ(step.code, 0u) << step.output;
    step = RunProbe(L"overlay 1");
    EXPECT_EQ(step.code, 1u) << "the program has quit: " << step.output;
    step = RunProbe(L"click 1");
    EXPECT_EQ(step.code, 1u) << "nothing to click: " << step.output;
    step = RunProbe(L"standin stop");
    EXPECT_EQ(step.code, 0u) << step.output;
    EXPECT_TRUE(Contains(step.output, "ended")) << step.output;
}

// The program's own error box (here: no UI Automation client) fails the
// watch before its time is up, and names the box.
TEST(DesktopProbe, AliveFailsOnTheProgramsMessageBox) {
    fakeshell::DoubleRegistration registration;
    fakeshell::DoubleControl control;
    ASSERT_TRUE(registration.ok() && control.ok());
    ASSERT_TRUE(control.FailCreation(REGDB_E_CLASSNOTREG));
    ChildProcess program;
    ASSERT_TRUE(program.Start(ProgramPath(), L""));
    ASSERT_TRUE(WaitUntil([&] { return !FindTopLevelWindows(program.id(), kMainWindowClass, kAppTitle).empty(); },
                          10000));

    const ULONGLONG started = GetTickCount64();
    const ProbeResult step = RunProbe(L"alive 60");
    EXPECT_EQ(step.code, 1u) << step.output;
    EXPECT_TRUE(Contains(step.output, "message box: \"Vornik.Kestrola\"")) << step.output;
    EXPECT_LT(GetTickCount64() - started, 50000u) << "failed at once, not after the whole watch";
    if (auto box = WaitForMessageBox(program.id(), 1000)) PressButton(box->window, IDOK);
    program.WaitForExit(10000);
}

std::string HttpGet(unsigned port, const std::string& request) {
    std::string answer;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(s, request.data(), static_cast<int>(request.size()), 0) > 0) {
        char buffer[4096];
        for (int got; (got = recv(s, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(got));
    }
    closesocket(s);
    return answer;
}

TEST(DesktopProbe, ServesTheFolderFilesAndNothingElse) {
    WSADATA wsa{};
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
    ScratchFolder root(TempFolder() + L"\\serve_" + std::to_wstring(GetCurrentProcessId()));
    ASSERT_TRUE(root.ok());
    ScratchFolder served(root / L"served");
    std::string zip(70000, '\0');
    for (size_t i = 0; i < zip.size(); ++i) zip[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(WriteTextFile(served / L"app.zip", zip));
    ASSERT_TRUE(WriteTextFile(root / L"secret.txt", "outside"));

    ChildProcess server;
    ASSERT_TRUE(server.Start(BesideTests(L"desktop_probe.exe"),
                             L"serve \"" + served.path() + L"\" \"" + (root / L"port.txt") + L"\" 120"));
    std::optional<std::string> port;
    ASSERT_TRUE(WaitUntil([&] { return (port = ReadTextFile(root / L"port.txt")).has_value(); }, 20000));
    const unsigned number = static_cast<unsigned>(std::stoul(*port));

    const std::string whole = HttpGet(number, "GET /app.zip HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(whole.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << whole.substr(0, 200);
    EXPECT_TRUE(Contains(whole, "Content-Length: 70000\r\n"));
    EXPECT_EQ(whole.substr(whole.find("\r\n\r\n") + 4), zip);
    const std::string head = HttpGet(number, "HEAD /app.zip HTTP/1.1\r\n\r\n");
    EXPECT_EQ(head.substr(head.find("\r\n\r\n") + 4), "") << "HEAD has no body";
    for (const char* path : {"/missing.zip", "/../secret.txt", "/..%5Csecret.txt", "/"}) {
        const std::string answer = HttpGet(number, std::string("GET ") + path + " HTTP/1.1\r\n\r\n");
        EXPECT_EQ(answer.rfind("HTTP/1.1 404", 0), 0u) << path << ": " << answer.substr(0, 100);
    }
    WSACleanup();
}

}  // namespace
