/*
 * End-to-end tests of the program's diagnostics mode. Tests set up a fake shell's taskbars and UI
 * Automation trees, registry values or the file system, then run the real program with APPDATA
 * pointed at a scratch folder, and compare the UTF-8 report it writes line by line, or check that
 * none was written. The helpers format handles and rectangles the way the report prints them,
 * split the report into lines and into per-taskbar sections, and restore registry values
 * afterwards. The Dump fixture owns the fake shell and its registrations. ProgramRun wraps one
 * child process and reaps the Notepad it opens. Regex patterns stand in only where a value depends
 * on the machine.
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
#include "layout/keyboard_layout.h"
#include "support/fake_shell.h"
#include "support/installed_layout_key.h"
#include "support/layout_target_process.h"
#include "support/process.h"
#include "support/process_tree.h"

using namespace testsupport;

namespace {

// Upper bound in milliseconds for each program run to exit, and for the waits on an instance's
// windows.
constexpr DWORD kRunMs = 60000;
// The report is found at APPDATA, then this folder, then kReportName, as ReportPathIn joins them;
// the program creates only this folder level itself.
constexpr wchar_t kReportFolder[] = L"Vornik.Kestrola";
constexpr wchar_t kReportName[] = L"diagnostics.txt";
// Class of the test's own windows placed inside a taskbar; the report prints this name in its
// Win32 window lines, so expected lines use it verbatim.
constexpr wchar_t kChildClass[] = L"Vornik.Kestrola.Test.DiagChild";
// Window class of the LayoutTargetProcess foreground window, which the expected active-window line
// names.
constexpr wchar_t kTargetClass[] = L"Vornik.Kestrola.Test.LayoutTarget";

// Prints a handle zero-padded to at least eight upper-case hex digits, as the report does; 0x1A2B
// gives 00001A2B, and a wider 64-bit value keeps all its digits, which the 24-unit buffer always
// holds.
std::wstring Hex(const void* handle) {
    wchar_t text[24];
    swprintf(text, 24, L"%08llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
    return text;
}

// The report's rectangle form, origin then size: {0,1032,1920,1080} gives "[0,1032 1920x48]".
std::wstring Rect(const RECT& r) {
    return L"[" + std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L" " + std::to_wstring(r.right - r.left) +
           L"x" + std::to_wstring(r.bottom - r.top) + L"]";
}

// The rectangle of the monitor nearest the window, in the report's bracket form; expected header
// and active-window lines are built from it so they match on any display setup.
std::wstring MonitorRectOf(HWND window) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    return Rect(info.rcMonitor);
}

// Empties the folder depth-first, then removes it. Failures on single entries are ignored, "." and
// ".." are skipped so the walk never climbs back up, and the result is only whether the final
// RemoveDirectoryW succeeded, so it is false for a folder that never existed.
bool DeleteTree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring full = path + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteTree(full);
            } else {
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return RemoveDirectoryW(path.c_str()) != FALSE;
}

// A fresh folder under %TEMP% (its name has a space), removed with its
// contents at the end.
class ScratchFolder {
public:
    // The name joins the process id and a per-process counter, so folders of one process never
    // collide; the DeleteTree first clears whatever an earlier process with the same id left
    // behind.
    ScratchFolder() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + L"kestrola diag " + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++counter_);
        DeleteTree(path_);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~ScratchFolder() { DeleteTree(path_); }
    const std::wstring& path() const { return path_; }

private:
    // Shared by every ScratchFolder of the process and incremented before use, so the first folder
    // ends in "-1".
    static inline int counter_ = 0;
    std::wstring path_;
};

// Builds the path the program writes to for a given APPDATA, used both for reading reports and for
// checking that none exists.
std::wstring ReportPathIn(const std::wstring& appData) { return appData + L"\\" + kReportFolder + L"\\" + kReportName; }

// Opens with read and write sharing so a file another process still holds for writing can be read.
// Returns nullopt when the file is missing or the read fails. Resizes to the bytes actually read.
// An empty file gives an empty string without calling ReadFile.
std::optional<std::string> ReadBytes(const std::wstring& path) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    const UniqueKernelHandle owned(file);
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    if (!bytes.empty() && !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
        return std::nullopt;
    bytes.resize(read);
    return bytes;
}

// Creates or truncates the file with no sharing; true means WriteFile returned success, without
// comparing the count written.
bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const UniqueKernelHandle owned(file);
    DWORD written = 0;
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != FALSE;
}

// Strict decode: with MB_ERR_INVALID_CHARS any invalid sequence makes the size query return 0, so
// invalid UTF-8 and an empty file both give an empty string, which the file-format test relies on.
// The first call sizes the buffer and the second fills it.
std::wstring FromUtf8(const std::string& bytes) {
    const int units =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0) {
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                            units);
    }
    return text;
}

// The report's lines without their CR LF; the text must end with one.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
    // Every line is the text up to the next CR LF; a bare LF stays inside its line, and text after
    // the last CR LF is dropped and flagged by the expectation below.
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "the report ends with CR LF";
    return lines;
}

// One run of the real program; Notepad windows it opens are closed when the
// run goes out of scope, pass or fail.
class ProgramRun {
public:
    // The child gets the given folder as APPDATA, so its report lands in the test's scratch
    // folder. The reaper is made only after a successful start, because it follows children of the
    // program's id. Passing an empty argument string runs the normal mode instead of the default
    // diagnostics switch.
    bool Start(const std::wstring& appData, const std::wstring& arguments = L"--dump") {
        if (!program_.Start(ProgramPath(), arguments, {L"APPDATA=" + appData})) return false;
        notepads_ = std::make_unique<ChildProcessReaper>(program_.id(), L"notepad.exe");
        return true;
    }
    // Gives the exit code from WaitForExit within kRunMs, or nullopt when the program could not be
    // started.
    std::optional<DWORD> Run(const std::wstring& appData, const std::wstring& arguments = L"--dump") {
        if (!Start(appData, arguments)) return std::nullopt;
        return program_.WaitForExit(kRunMs);
    }
    // Notepad is started before the program ends, so after its exit the list
    // is complete.
    std::vector<DWORD> Notepads() { return notepads_ ? notepads_->Find() : std::vector<DWORD>{}; }
    // Gives tests the process itself, to find its windows, check that it is still running or wait
    // for it.
    ChildProcess& program() { return program_; }

private:
    ChildProcess program_;
    std::unique_ptr<ChildProcessReaper> notepads_;  // destroyed first: the program's id is still valid
};

// A registry value under HKEY_CURRENT_USER set for one test and put back as
// it was (or deleted) at the end.
class UserValue {
public:
    // The first RegGetValueW, with no buffer, learns the type and size; the second reads the
    // bytes. existed_ is set only when both succeed. RRF_NOEXPAND keeps expandable strings raw, so
    // the destructor writes back exactly what was there.
    UserValue(const wchar_t* key, const wchar_t* name) : key_(key), name_(name) {
        DWORD size = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type_, nullptr, &size) ==
            ERROR_SUCCESS) {
            saved_.resize(size);
            existed_ = RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type_, saved_.data(),
                                    &size) == ERROR_SUCCESS;
        }
    }
    // Writes the saved type and bytes back, or deletes the value when there was none, so a test's
    // Set or Delete never outlives it.
    ~UserValue() {
        if (existed_) {
            RegSetKeyValueW(HKEY_CURRENT_USER, key_, name_, type_, saved_.data(), static_cast<DWORD>(saved_.size()));
        } else {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, key_, name_);
        }
    }
    // A DWORD write; the string overload below writes a string value, which lets a test put text
    // where the program expects a number.
    void Set(DWORD value) { SetUserDword(key_, name_, value); }
    void Set(const std::wstring& value) { SetUserString(key_, name_, value); }
    // Leaves the value absent for the test; the destructor still restores the saved one.
    void Delete() { RegDeleteKeyValueW(HKEY_CURRENT_USER, key_, name_); }

private:
    // Only the pointers are kept, so the key and name must outlive the object; tests pass literals
    // or arrays that live through the whole test.
    const wchar_t* key_;
    const wchar_t* name_;
    DWORD type_ = 0;
    std::vector<BYTE> saved_;
    bool existed_ = false;
};

// Child windows of this test's thread inside another process's taskbar, as
// the shell's own tray windows sit inside it.
class ChildWindowClass {
public:
    // Registers kChildClass with the default window procedure. The result is not checked here:
    // CreateChild then returns an empty window, which the tests assert against.
    ChildWindowClass() {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kChildClass;
        RegisterClassExW(&wc);
    }
    // Unregistering needs the class's windows gone first; tests declare their windows after this
    // object, so those are destroyed earlier.
    ~ChildWindowClass() { UnregisterClassW(kChildClass, GetModuleHandleW(nullptr)); }
};

// Position is relative to the parent's client area, while the report prints screen coordinates:
// 10,5 inside a taskbar at 0,1032 is printed "[10,1037 40x15]". A window without WS_VISIBLE is
// printed with " hidden".
UniqueWindow CreateChild(HWND parent, int x, int y, int width, int height, bool visible) {
    return UniqueWindow(CreateWindowExW(0, kChildClass, L"", WS_CHILD | (visible ? WS_VISIBLE : 0), x, y, width, height,
                                        parent, nullptr, GetModuleHandleW(nullptr), nullptr));
}

// The secondary taskbars in the order a window search finds them (z-order).
std::vector<HWND> SecondaryTaskbarsInSearchOrder() {
    // FindWindowExW resumes after the handle it is given, so each call yields the next window of
    // the class in z-order, top first, until it returns null.
    std::vector<HWND> found;
    for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, L"Shell_SecondaryTrayWnd", nullptr)) != nullptr;) {
        found.push_back(w);
    }
    return found;
}

// Element lines are indented two spaces per tree level plus two; depth 0 gives two spaces, depth 2
// gives six.
std::wstring Line(int depth, const std::wstring& rest) { return std::wstring(2 * (depth + 1), L' ') + rest; }

// An expected report line: literal text, or a pattern where the value
// depends on the machine.
struct Expected {
    // The literal line, or with pattern set a regular expression that must match the whole line.
    std::wstring text;
    bool pattern = false;
};

// Compares pairwise up to the shorter length, so one missing or extra line does not stop the
// remaining comparisons; the final size check then reports the difference.
void ExpectLines(const std::vector<std::wstring>& actual, const std::vector<Expected>& expected) {
    for (size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
        if (expected[i].pattern) {
            EXPECT_TRUE(std::regex_match(actual[i], std::wregex(expected[i].text)))
                << "line " << i + 1 << ": " << testing::PrintToString(actual[i]);
        } else {
            EXPECT_EQ(actual[i], expected[i].text) << "line " << i + 1;
        }
    }
    EXPECT_EQ(actual.size(), expected.size());
}

class Dump : public testing::Test {
protected:
    // An ASSERT in SetUp ends the test before its body when the fake shell's registrations are not
    // in place.
    void SetUp() override {
        ASSERT_TRUE(registration.ok());
        ASSERT_TRUE(control.ok());
    }
    // The fake shell is stopped even after a failure, so the next test starts without its
    // taskbars.
    void TearDown() override { shell.Stop(); }

    // The report written into the scratch APPDATA as lines; empty when there
    // is none.
    std::vector<std::wstring> ReadReport() const {
        // Empty when no file exists; invalid UTF-8 decodes to empty text, which also gives no
        // lines.
        const auto bytes = ReadBytes(ReportPathIn(appData.path()));
        if (!bytes) return {};
        return SplitLines(FromUtf8(*bytes));
    }

    // The fake's registration and control objects: control counts calls and live UI Automation
    // objects per process, and can make object creation fail.
    fakeshell::DoubleRegistration registration;
    fakeshell::DoubleControl control;
    fakeshell::FakeShell shell;
    // A separate scratch folder per test, so reports from different tests never mix.
    ScratchFolder appData;
};

// The section of the taskbar whose header holds `handle`: its lines from the
// header to the blank line that ends it.
std::vector<std::wstring> SectionOf(const std::vector<std::wstring>& report, HWND taskbar) {
    // The mark is the handle between a space and the rectangle's bracket, as section headers print
    // it; e.g. " 00010020 [" matches "== Shell_TrayWnd 00010020 [0,1032 1920x48] ...". The copy
    // runs through the first blank line inclusive, or to the end of the report. An unknown handle
    // gives an empty section.
    const std::wstring mark = L" " + Hex(taskbar) + L" [";
    for (size_t i = 0; i < report.size(); ++i) {
        if (report[i].rfind(L"== Shell_", 0) == 0 && report[i].find(mark) != std::wstring::npos) {
            std::vector<std::wstring> section;
            for (size_t j = i; j < report.size(); ++j) {
                section.push_back(report[j]);
                if (report[j].empty()) break;
            }
            return section;
        }
    }
    return {};
}

// Keeps the non-empty lines after the "-- UI Automation --" marker, which leaves out the header
// and Win32 window lines but keeps notices such as a cut-off message.
std::vector<std::wstring> ElementLines(const std::vector<std::wstring>& section) {
    std::vector<std::wstring> lines;
    bool inTree = false;
    for (const std::wstring& line : section) {
        if (line == L"-- UI Automation --") {
            inTree = true;
        } else if (inTree && !line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

}  // namespace

TEST_F(Dump, WholeReportOfThreeTaskbarsAndTheForegroundWindow) {
    constexpr wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    constexpr wchar_t kAdvanced[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
    constexpr wchar_t kInternational[] = L"Control Panel\\International";
    // Theme values of each kind the report meets: a number, an absent value and a string; absent
    // and string values are both expected as a dash.
    UserValue systemLight(kPersonalize, L"SystemUsesLightTheme"), appsLight(kPersonalize, L"AppsUseLightTheme"),
        prevalence(kPersonalize, L"ColorPrevalence"), transparency(kPersonalize, L"EnableTransparency");
    systemLight.Set(0);
    appsLight.Set(1);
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
    // The report prints DWORDs unsigned, so all bits set is expected as 4294967295.
    seconds.Set(0xFFFFFFFF);
    // Wine rewrites the whole key when its LocaleName is not the session's
    // locale, so that one stays as it is.
    const std::wstring localeName = ReadUserString(kInternational, L"LocaleName").value_or(L"\u2014");
    // A date format and a time format of the maximal length, restored at the end like the others.
    UserValue shortDate(kInternational, L"sShortDate"), shortTime(kInternational, L"sShortTime");
    shortDate.Set(L"dd.MM.yyyy");
    shortTime.Set(std::wstring(511, L'H'));  // the longest text that fits
    // A Russian layout is added so the layout list has a second entry to print; ok() is checked
    // because the expected lines need it.
    InstalledLayoutKey russian(L"04190419", L"KBDRU.DLL");
    ASSERT_TRUE(russian.ok());

    // Longer than the 100 units the report keeps of a name: the expected line has the first 100
    // and an ellipsis.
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
    // The fake shell's error text is printed when the scenario is rejected.
    ASSERT_TRUE(shell.Start(scenario)) << shell.LastError();
    const HWND primary = shell.Taskbar(L"primary");
    const HWND second = shell.Taskbar(L"second");
    const HWND third = shell.Taskbar(L"third");

    // Declared before tray and trayInner, so the class outlives both windows, since locals are
    // destroyed in reverse order.
    ChildWindowClass childClass;
    // A visible child at 10,5 and a hidden grandchild at 2,2 inside it: expected at [10,1037
    // 40x15], and at [12,1039 10x5] with " hidden".
    UniqueWindow tray = CreateChild(primary, 10, 5, 40, 15, true);
    ASSERT_TRUE(tray);
    UniqueWindow trayInner = CreateChild(tray.get(), 2, 2, 10, 5, false);
    ASSERT_TRUE(trayInner);

    // The target's top window must be the foreground window, because the active-window section
    // describes it.
    LayoutTargetProcess target;
    ASSERT_TRUE(target.Start());
    ASSERT_EQ(GetForegroundWindow(), target.top());

    // Kept in a unique_ptr so it can be reset later, which closes its Notepad before the maximized
    // run.
    auto run = std::make_unique<ProgramRun>();
    ASSERT_EQ(run->Run(appData.path()), std::optional<DWORD>(0));
    const std::vector<std::wstring> report = ReadReport();
    // The control counts objects still alive in the program's process once it has exited.
    EXPECT_EQ(control.LiveObjects(run->program().id()), 0) << "every UI Automation object released";

    // Values that depend on the machine or the session's locale, as this
    // process sees them in the same prefix.
    wchar_t uiLanguage[LOCALE_NAME_MAX_LENGTH] = {};
    // The UI language is read the same way the report reads it, so the expected line matches any
    // session.
    LCIDToLocaleName(GetUserDefaultUILanguage(), uiLanguage, LOCALE_NAME_MAX_LENGTH, 0);
    // The language's localized display name as this process gets it, for the display= field of
    // each layout line.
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
    // The added Russian layout must appear, otherwise the expected layout lines would be
    // incomplete.
    ASSERT_NE(std::find(layouts.begin(), layouts.end(), reinterpret_cast<HKL>(0x04190419)), layouts.end());
    // All three taskbars share one DPI in the fake shell, so the primary's value builds each
    // expected header.
    const std::wstring dpi = std::to_wstring(GetDpiForWindow(primary));
    const std::wstring monitor = MonitorRectOf(primary);
    const std::wstring dash = L"\u2014";

    // The report's opening part: title, a version pattern, theme, taskbar settings, formats, UI
    // language, a blank line, the active window and the layouts heading.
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
    // One line per installed layout in the system's order; only the English and the Russian
    // layouts are expected, and any other fails the test. The foreground window's layout is marked
    // with "* ".
    for (const HKL layout : layouts) {
        const bool english = layout == reinterpret_cast<HKL>(0x04090409);
        ASSERT_TRUE(english || layout == reinterpret_cast<HKL>(0x04190419)) << layout;
        expected.push_back({(layout == ownLayout ? L"* " : L"  ") + Hex(layout) +
                            (english ? L"  en-US  native=English  iso2=eng  abbrev=ENU  display=" + display(L"en-US")
                                     : L"  ru-RU  native=русский  iso2=rus  abbrev=RUS  display=" + display(L"ru-RU"))});
    }
    // The leading blank line closes the layouts list. The text element prints its size with six
    // decimals (9 gives 9.000000pt), its 0xFFFFFF colour as eight digits (00FFFFFF), and its name
    // again as text.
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
        {Line(1, L"Text class=\"Clock\" name=\"12:00 01.01.2026\" id=\"\" fw=XAML [1800,1032 100x48] offscreen")},
        {Line(1, L"Image class=\"RawOnly\" name=\"\" id=\"\" fw= [0,0 0x0]")},
        {L""},
    };
    expected.insert(expected.end(), primaryLines.begin(), primaryLines.end());
    // A secondary taskbar with no child windows: its Win32 heading is directly followed by the UI
    // Automation heading. The "mixed" font and "unsupported" size print nothing, leaving only
    // weight and colour after "font:".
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
    // The hidden taskbar's header shows visible=0 and its root pane is offscreen; null class,
    // name, id and framework all print as empty strings, with no control type known.
    const std::vector<Expected> thirdLines = {
        {L"== Shell_SecondaryTrayWnd " + Hex(third) + L" [960,0 960x48] dpi=" + dpi + L" monitor=" +
         MonitorRectOf(third) + L" primary visible=0 =="},
        {L"-- Win32-окна --"},
        {L"-- UI Automation --"},
        {Line(0, L"Pane class=\"Shell_SecondaryTrayWnd\" name=\"\" id=\"\" fw=Win32 [960,0 960x48] offscreen")},
        {Line(1, L"Custom class=\"\" name=\"\" id=\"\" fw= [0,0 0x0]")},
        {L""},
    };
    // The report writes secondary taskbars in z-order, so the expected sections follow the same
    // search.
    for (const HWND secondary : SecondaryTaskbarsInSearchOrder()) {
        const auto& lines = secondary == second ? secondLines : thirdLines;
        expected.insert(expected.end(), lines.begin(), lines.end());
    }
    ExpectLines(report, expected);
    // Only one layout line may carry the mark, since the foreground window has one layout.
    const auto marked = [](const std::wstring& line) { return line.rfind(L"* ", 0) == 0; };
    EXPECT_EQ(std::count_if(report.begin(), report.end(), marked), 1) << "the foreground window's layout is installed";

    // Notepad shows the report: started once, with the quoted path.
    const std::vector<DWORD> notepads = run->Notepads();
    ASSERT_EQ(notepads.size(), 1u);
    const auto commandLine = ProcessCommandLine(notepads.front());
    ASSERT_TRUE(commandLine.has_value());
    const std::wstring quoted = L" \"" + ReportPathIn(appData.path()) + L"\"";
    EXPECT_GE(commandLine->size(), quoted.size());
    // std::min keeps substr in range when the command line is shorter than the quoted path; the
    // EXPECT above would not stop the test.
    EXPECT_EQ(commandLine->substr(commandLine->size() - std::min(commandLine->size(), quoted.size())), quoted)
        << testing::PrintToString(*commandLine);

    // Destroying the run closes its Notepad before the second run starts.
    run.reset();  // Notepad closed

    // Maximized, the same window says so between its monitor and its layout.
    SetForegroundWindow(target.top());
    // Maximizing is asynchronous, so the wait needs both the zoomed state and the foreground
    // before the run.
    ShowWindow(target.top(), SW_MAXIMIZE);
    ASSERT_TRUE(WaitUntil([&] { return IsZoomed(target.top()) && GetForegroundWindow() == target.top(); }));
    ProgramRun maximized;
    ASSERT_EQ(maximized.Run(appData.path()), std::optional<DWORD>(0));
    const std::vector<std::wstring> again = ReadReport();
    // Index 8 is the active-window line, after six header lines, the blank line and the section
    // heading. The rectangle is a pattern with signed numbers because a maximized window's
    // position depends on the monitor.
    ASSERT_GT(again.size(), 8u);
    EXPECT_TRUE(std::regex_match(
        again[8],
        std::wregex(L"  layout_target\\.exe class=" + std::wstring(kTargetClass) +
                    L" \\[[-0-9]+,[-0-9]+ [0-9]+x[0-9]+\\] monitor=\\[.*\\] maximized hkl=" + Hex(ownLayout))))
        << testing::PrintToString(again[8]);
}

// The wide taskbar's 5100 children exceed the 5000-element budget: the kept lines are the root
// pane and W0 to W4998. The deep taskbar's 45-level chain is cut at depth 40: the root and D1 to
// D40 give 41 lines.
TEST_F(Dump, EachTaskbarHasItsOwnBudgetOfElementsAndTheTreeStopsAtDepthForty) {
    // The primary taskbar is wider than the budget, the secondary one a chain
    // deeper than the limit.
    std::wstring scenario = L"taskbar wide primary rect=0,1032,1920,1080\n";
    for (int i = 0; i < 5100; ++i) scenario += L"  element class=Wide name=W" + std::to_wstring(i) + L"\n";
    scenario += L"taskbar deep secondary rect=0,0,1920,48\n";
    for (int depth = 1; depth <= 45; ++depth) {
        scenario += std::wstring(2 * depth, L' ') + L"element class=Deep name=D" + std::to_wstring(depth) + L"\n";
    }
    ASSERT_TRUE(shell.Start(scenario)) << shell.LastError();

    ProgramRun run;
    ASSERT_EQ(run.Run(appData.path()), std::optional<DWORD>(0));
    const std::vector<std::wstring> report = ReadReport();

    const std::vector<std::wstring> wide = ElementLines(SectionOf(report, shell.Taskbar(L"wide")));
    ASSERT_EQ(wide.size(), 5000u);
    EXPECT_EQ(wide.back(), Line(1, L"Custom class=\"Wide\" name=\"W4998\" id=\"\" fw= [0,0 0x0]"));

    const std::vector<std::wstring> deep = ElementLines(SectionOf(report, shell.Taskbar(L"deep")));
    ASSERT_EQ(deep.size(), 41u);
    EXPECT_EQ(deep.back(), Line(40, L"Custom class=\"Deep\" name=\"D40\" id=\"\" fw= [0,0 0x0]"));
    // The report ends with the blank line after the last section.
    EXPECT_EQ(report.back(), L"");
}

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
    // Connecting to the failing taskbar returns the given HRESULT; the unreadable one fails every
    // property and text call.
    ASSERT_TRUE(shell.SetFailing(L"failing", static_cast<HRESULT>(0x80040201), fakeshell::kOpConnect));
    ASSERT_TRUE(shell.SetFailing(L"unreadable", E_FAIL, fakeshell::kOpProperty | fakeshell::kOpText));

    ProgramRun run;
    ASSERT_EQ(run.Run(appData.path()), std::optional<DWORD>(0));
    const std::vector<std::wstring> report = ReadReport();

    // A failed connection leaves a notice as the section's last line before the blank line.
    const std::vector<std::wstring> failing = SectionOf(report, shell.Taskbar(L"failing"));
    ASSERT_GE(failing.size(), 2u);
    EXPECT_EQ(failing[failing.size() - 2], L"  (не удалось получить элемент)");
    EXPECT_EQ(failing.back(), L"");
    // With every getter failing, the type prints as "?", strings as empty and bounds as zero, and
    // the text element ends at "font:" with nothing after it.
    EXPECT_EQ(ElementLines(SectionOf(report, shell.Taskbar(L"unreadable"))),
              (std::vector<std::wstring>{Line(0, L"? class=\"\" name=\"\" id=\"\" fw= [0,0 0x0]"),
                                         Line(1, L"? class=\"\" name=\"\" id=\"\" fw= [0,0 0x0] font:")}));
    // The primary taskbar comes out complete, so a failure in one taskbar does not spread to
    // another.
    EXPECT_EQ(
        ElementLines(SectionOf(report, shell.Taskbar(L"primary"))),
        (std::vector<std::wstring>{Line(0, L"Pane class=\"Shell_TrayWnd\" name=\"\" id=\"\" fw=Win32 [0,1032 1920x48]"),
                                   Line(1, L"Custom class=\"Kept\" name=\"K\" id=\"\" fw= [0,1032 48x48]")}));
}

TEST_F(Dump, WithoutUiAutomationTheReportEndsWithItsNotice) {
    ASSERT_TRUE(shell.Start(fakeshell::StandardScenario())) << shell.LastError();
    // Creating the UI Automation object fails as if the class were not registered.
    ASSERT_TRUE(control.FailCreation(REGDB_E_CLASSNOTREG));

    ProgramRun run;
    ASSERT_EQ(run.Run(appData.path()), std::optional<DWORD>(0));
    const auto bytes = ReadBytes(ReportPathIn(appData.path()));
    ASSERT_TRUE(bytes.has_value());
    const std::wstring text = FromUtf8(*bytes);
    const std::wstring tail = L"== Раскладки ==";
    // The layouts section must be present, so the report stopped only after it.
    const size_t layouts = text.find(tail);
    ASSERT_NE(layouts, std::wstring::npos);
    // A blank line, then the notice, is the whole end of the report, with no taskbar section
    // anywhere and Notepad still opened once.
    const std::wstring ending = L"\r\n\r\nUI Automation недоступен\r\n";
    ASSERT_GE(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
    EXPECT_EQ(text.find(L"== Shell_"), std::wstring::npos);
    EXPECT_EQ(run.Notepads().size(), 1u);
}

TEST_F(Dump, FileIsUtf8WithCrLfAndEachRunReplacesTheLastOne) {
    // APPDATA exists; the report's own folder does not yet.
    const std::wstring path = ReportPathIn(appData.path());
    // The report's folder is absent beforehand, so the first run must create it.
    ASSERT_EQ(GetFileAttributesW((appData.path() + L"\\" + kReportFolder).c_str()), INVALID_FILE_ATTRIBUTES);
    {
        // Scoped so that the first run's Notepad is closed before the file is rewritten.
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
    // A run of 100 'x' would show the padding survived, whether appended to or partly overwritten.
    EXPECT_EQ(bytes->find('x' + std::string(99, 'x')), std::string::npos);
    EXPECT_EQ(bytes->rfind("Vornik.Kestrola \xE2\x80\x94 \xD0\xB4\xD0\xB8\xD0\xB0\xD0\xB3", 0), 0u)
        << "starts with the title, no byte-order mark, Cyrillic in two-byte UTF-8";
    // Every LF must follow a CR and every CR precede an LF, so no line ends in any other way.
    for (size_t i = 0; i < bytes->size(); ++i) {
        if ((*bytes)[i] == '\n') {
            ASSERT_TRUE(i > 0 && (*bytes)[i - 1] == '\r') << "bare LF at byte " << i;
        }
        if ((*bytes)[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes->size() && (*bytes)[i + 1] == '\n') << "bare CR at byte " << i;
        }
    }
    // FromUtf8 decodes strictly, so a non-empty result means every byte sequence is valid.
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
    // A plain file where the APPDATA folder should be, so the report's folder cannot be created
    // under it.
    ASSERT_TRUE(WriteBytes(blocker, "not a folder"));
    const Case cases[] = {
        {"APPDATA is a file", blocker},
        {"APPDATA does not exist", appData.path() + L"\\missing"},
    };
    for (const Case& c : cases) {
        ProgramRun run;
        EXPECT_EQ(run.Run(c.appData), std::optional<DWORD>(0)) << c.what;
        // No report exists at the path that APPDATA would give, and no Notepad was started.
        EXPECT_EQ(GetFileAttributesW(ReportPathIn(c.appData).c_str()), INVALID_FILE_ATTRIBUTES) << c.what;
        EXPECT_TRUE(run.Notepads().empty()) << c.what;
    }

    // A report held open without sharing by another program stays as it is.
    const std::wstring folder = appData.path() + L"\\" + kReportFolder;
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = ReportPathIn(appData.path());
    ASSERT_TRUE(WriteBytes(path, "earlier report"));
    // Share mode 0 keeps every other open of the file failing while this handle lives.
    const HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    {
        // The holder closes the handle at the end of the block, so the read that follows can open
        // the file.
        const UniqueKernelHandle holder(held);
        ProgramRun run;
        EXPECT_EQ(run.Run(appData.path()), std::optional<DWORD>(0));
        EXPECT_TRUE(run.Notepads().empty());
    }
    // The earlier contents are unchanged, byte for byte.
    EXPECT_EQ(ReadBytes(path), std::optional<std::string>("earlier report"));
}

// Diagnostics mode takes no single-instance mutex: neither a running
// instance nor another holder of the mutex stops the report, and the
// instance is left alone.
TEST_F(Dump, RunsBesideAnInstanceAndBesideAnotherMutexHolder) {
    ProgramRun instance;
    // An empty argument string starts the normal mode; its main window shows that it is running.
    ASSERT_TRUE(instance.Start(appData.path(), L""));
    ASSERT_TRUE(WaitUntil(
        [&] { return !FindTopLevelWindows(instance.program().id(), kMainWindowClass, kAppTitle).empty(); }, kRunMs));
    // The instance's window count before the report, to show that the report changes nothing in
    // it.
    const size_t windows = CountWindowsOf(instance.program().id());

    ProgramRun dump;
    ASSERT_EQ(dump.Run(appData.path()), std::optional<DWORD>(0));
    EXPECT_FALSE(ReadReport().empty());
    EXPECT_EQ(dump.Notepads().size(), 1u);
    EXPECT_TRUE(instance.program().Running());
    EXPECT_EQ(CountWindowsOf(instance.program().id()), windows);
    // The instance is asked to quit and must exit with code 0.
    PostMessageW(FindTopLevelWindows(instance.program().id(), kMainWindowClass, kAppTitle).front(), WM_REMOTE_QUIT, 0,
                 0);
    EXPECT_EQ(instance.program().WaitForExit(kRunMs), std::optional<DWORD>(0));

    // Removes the first report, so the next ReadReport can only see the report of the run beside
    // the mutex holder.
    DeleteFileW(ReportPathIn(appData.path()).c_str());
    // The test itself creates and owns the single-instance mutex, as another instance would.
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
    // Waits for the main window or the program's exit, whichever comes first, so a program that
    // quits early fails quickly.
    ASSERT_TRUE(WaitUntil(
        [&] {
            popup = FindTopLevelWindows(run.program().id(), kMainWindowClass, kAppTitle);
            return !popup.empty() || !run.program().Running();
        },
        kRunMs));
    ASSERT_FALSE(popup.empty()) << "normal mode shows its hidden window";
    // OpenMutexW finds the mutex only while some process has it open, here the normal-mode
    // program.
    const UniqueKernelHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, L"Local\\Vornik.Kestrola.SingleInstance"));
    EXPECT_TRUE(mutex) << "normal mode holds the single-instance mutex";
    PostMessageW(popup.front(), WM_REMOTE_QUIT, 0, 0);
    EXPECT_EQ(run.program().WaitForExit(kRunMs), std::optional<DWORD>(0));
    // Normal mode writes no report and opens no Notepad.
    EXPECT_TRUE(ReadReport().empty());
    EXPECT_TRUE(run.Notepads().empty());
}

namespace {

// CR, LF, NUL, the line and paragraph separators and the other units that
// break a line, then a long tail: the shape of what any program's provider
// may answer.
std::wstring HostileText(size_t tail) {
    // The prefix holds "a", CR, LF, "b", NUL, "c", line separator, "d", paragraph separator, "e",
    // then vertical tab, form feed and NEL, followed by tail units of 'w'.
    return std::wstring(L"a\r\nb") + L'\0' + L"c\u2028d\u2029e\v\f\x85" + std::wstring(tail, L'w');
}
// The same as the report prints it: each of those units a space.
std::wstring HostileTextPrinted(size_t units) {
    // Each breaking unit of HostileText printed as one space: "a\r\nb" becomes "a  b" with two
    // spaces. The result is cut to the given number of units, e.g. 100 gives the 13-unit prefix
    // and 87 'w'.
    const std::wstring printed = L"a  b c d e   " + std::wstring(units, L'w');
    return printed.substr(0, units);
}

// A window class of this test whose name holds line breaks.
constexpr wchar_t kHostileClass[] = L"Kestrola\r\nTest\u2028Class\x85"
                                    L"0123456789012345678901234567890123456789012345678901234567890123456789"
                                    L"0123456789012345678901234567890123456789";
// After cleaning, "Kestrola  Test Class " is 21 units; the 79 digits that follow bring the name to
// the 100-unit limit, then an ellipsis.
const std::wstring kHostileClassPrinted =
    std::wstring(L"Kestrola  Test Class ") + L"0123456789012345678901234567890123456789012345678901234567890123456789"
                                             L"012345678" + L"\u2026";

// Registers kHostileClass for the test's windows; ok() shows whether registration succeeded, and
// the destructor unregisters it.
class HostileWindowClass {
public:
    HostileWindowClass() {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kHostileClass;
        ok_ = RegisterClassExW(&wc) != 0;
    }
    ~HostileWindowClass() { UnregisterClassW(kHostileClass, GetModuleHandleW(nullptr)); }
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

// The C0 controls, DEL and the C1 range, and the line and paragraph separators: any of them inside
// a line would break it.
bool BreaksLine(wchar_t unit) {
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == 0x2028 || unit == 0x2029;
}

}  // namespace

// Whatever a provider or a window class holds, each element and each window
// stays one line: every printed string is cleaned and cut like a name.
TEST_F(Dump, HostileStringsInEveryPrintedFieldGiveOneLinePerElement) {
    // Quoted so the scenario keeps CR, LF and NUL inside one field.
    const std::wstring hostile = fakeshell::Quote(HostileText(10000));
    // 99 units and then a surrogate pair at units 100 and 101, so a cut at 100 would split the
    // pair; the expected name keeps only the 99 'x' and an ellipsis.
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
    HostileWindowClass hostileClass;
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
    // Checked on the bytes, because a NUL would end the report's text early after decoding.
    EXPECT_EQ(bytes->find('\0'), std::string::npos) << "no NUL in the file";
    const std::vector<std::wstring> report = SplitLines(FromUtf8(*bytes));
    // No line of the report may hold a unit that BreaksLine rejects.
    for (size_t i = 0; i < report.size(); ++i) {
        const auto bad = std::find_if(report[i].begin(), report[i].end(), BreaksLine);
        EXPECT_EQ(bad, report[i].end()) << "line " << i + 1 << ": " << testing::PrintToString(report[i]);
    }

    // The active window: the test program and the class, cut like a name.
    const auto active = std::find(report.begin(), report.end(), L"== Активное окно ==");
    ASSERT_NE(active, report.end());
    ASSERT_NE(active + 1, report.end());
    // rfind at position 0 tests for a prefix; the monitor and layout after the rectangle are not
    // compared.
    EXPECT_EQ((active + 1)->rfind(L"  win_tests.exe class=" + kHostileClassPrinted + L" [300,300 100x100] ", 0), 0u)
        << testing::PrintToString(*(active + 1));

    // Every string field is cleaned and cut to 100 units plus an ellipsis. The font shows only "a
    // b", the units before the NUL, and text= is cut at 64 units without an ellipsis. The child
    // window at 1,2 in the primary taskbar is printed at [1,1034 3x4].
    const std::wstring cut = HostileTextPrinted(100) + L"\u2026";
    const std::vector<std::wstring> section = SectionOf(report, primary);
    const std::vector<std::wstring> expected = {
        section.empty() ? L"" : section.front(),
        L"-- Win32-окна --",
        L"  " + Hex(child.get()) + L" parent=" + Hex(primary) + L" " + kHostileClassPrinted + L" [1,1034 3x4]",
        L"-- UI Automation --",
        Line(0, L"Pane class=\"Shell_TrayWnd\" name=\"\" id=\"\" fw=Win32 [0,1032 1920x48]"),
        Line(1, L"Text class=\"" + cut + L"\" name=\"" + cut + L"\" id=\"" + cut + L"\" fw=" + cut +
                    L" [0,0 0x0] font: \"a  b\" 9.000000pt text=\"" + HostileTextPrinted(64) + L"\""),
        Line(2, L"Custom class=\"" + std::wstring(100, L'c') + L"\u2026\" name=\"" + std::wstring(99, L'x') +
                    L"\u2026\" id=\"\" fw= [0,0 0x0]"),
        Line(1, L"Custom class=\"After\" name=\"A\" id=\"\" fw= [0,0 0x0]"),
        L"",
    };
    EXPECT_EQ(section, expected);
}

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
    // Slower than the report's transaction time-out, well within the
    // system's default of 20 s.
    ASSERT_TRUE(shell.SetSlow(L"sluggish", 3000, fakeshell::kOpProperty));
    // Slower than the report's connection time-out, within the default 2 s.
    ASSERT_TRUE(shell.SetSlow(L"late", 1500, fakeshell::kOpConnect));
    // Call counts start from zero, so the checks below count only this run's calls.
    control.ResetCounts();

    ProgramRun run;
    ASSERT_EQ(run.Run(appData.path()), std::optional<DWORD>(0));
    const std::vector<std::wstring> report = ReadReport();
    const std::wstring timedOut = L"  (раздел прерван: UI Automation не ответил вовремя)";

    const std::vector<std::wstring> hung = SectionOf(report, shell.Taskbar(L"hung"));
    // The first three lines (header, Win32 heading and UI Automation heading) are skipped;
    // std::min keeps the slice valid even when the section is shorter.
    EXPECT_EQ(std::vector<std::wstring>(hung.begin() + std::min<size_t>(hung.size(), 3), hung.end()),
              (std::vector<std::wstring>{
                  Line(0, L"Pane class=\"Shell_TrayWnd\" name=\"\" id=\"\" fw=Win32 [0,1032 1920x48]"),
                  Line(1, L"Custom class=\"Seen\" name=\"S\" id=\"\" fw= [0,0 0x0]"), timedOut, L""}));
    // No call after the time-out: the seven getters of each of the two
    // elements that answered and one of the element that hangs; the walk
    // to the root's first child, the first child's first child and its
    // sibling.
    EXPECT_EQ(control.Count(fakeshell::Call::CurrentProperty, shell.Taskbar(L"hung")), 15);
    EXPECT_EQ(control.Count(fakeshell::Call::TreeWalk, shell.Taskbar(L"hung")), 3);

    const std::vector<std::wstring> sluggish = SectionOf(report, shell.Taskbar(L"sluggish"));
    EXPECT_EQ(std::vector<std::wstring>(sluggish.begin() + std::min<size_t>(sluggish.size(), 2), sluggish.end()),
              (std::vector<std::wstring>{L"-- UI Automation --", timedOut, L""}));
    // The single property call that timed out is the last call on this taskbar; no tree walk
    // follows it.
    EXPECT_EQ(control.Count(fakeshell::Call::CurrentProperty, shell.Taskbar(L"sluggish")), 1);
    EXPECT_EQ(control.Count(fakeshell::Call::TreeWalk, shell.Taskbar(L"sluggish")), 0);

    const std::vector<std::wstring> late = SectionOf(report, shell.Taskbar(L"late"));
    // A connection that times out gives the same notice as a connection that fails.
    EXPECT_EQ(std::vector<std::wstring>(late.begin() + std::min<size_t>(late.size(), 2), late.end()),
              (std::vector<std::wstring>{L"-- UI Automation --", L"  (не удалось получить элемент)", L""}));

    EXPECT_EQ(ElementLines(SectionOf(report, shell.Taskbar(L"after"))),
              (std::vector<std::wstring>{
                  Line(0, L"Pane class=\"Shell_SecondaryTrayWnd\" name=\"\" id=\"\" fw=Win32 [0,48 960x48]"),
                  Line(1, L"Text class=\"Kept\" name=\"K\" id=\"\" fw= [0,0 0x0] font: \"Arial\" 9.000000pt text=\"K\""),
                  Line(1, L"Custom class=\"Kept\" name=\"K2\" id=\"\" fw= [0,0 0x0]")}));
    // The report still ends with its closing blank line after the hung provider.
    EXPECT_EQ(report.back(), L"");
}

// Any program can own a taskbar-class window with a tree of its own: what
// such a taskbar adds is bounded (here by the section's share of the report,
// reached with long strings deep down), its section ends with a notice, and
// the next taskbar is written in full.
TEST_F(Dump, ATaskbarOverItsShareOfTheReportEndsWithANoticeAndSparesTheNext) {
    // 39 chain levels put the wide children at depth 40, still within the depth limit, so only the
    // size share can stop them.
    constexpr int kChainDepth = 39;
    constexpr int kWide = 4960;
    std::wstring scenario = L"taskbar greedy primary rect=0,1032,1920,1080\n";
    for (int depth = 1; depth <= kChainDepth; ++depth) {
        scenario += std::wstring(2 * depth, L' ') + L"element class=Chain\n";
    }
    // 4960 lines of about 430 units at depth 40: more than the section's
    // 2 Mi units.
    const std::wstring longText(101, L'l');
    // Each wide element prints three 101-unit strings plus its indentation and fields; 4960 such
    // lines come to about 2.13 million units, beyond the 2,097,152 (2 to the 21st) of the
    // section's share.
    const std::wstring wide = std::wstring(2 * (kChainDepth + 1), L' ') + L"element class=" + longText + L" id=" +
                              longText + L" name=" + longText + L"\n";
    for (int i = 0; i < kWide; ++i) scenario += wide;
    scenario += L"taskbar next secondary rect=0,0,1920,48\n  element class=Kept name=K\n";
    ASSERT_TRUE(shell.Start(scenario)) << shell.LastError();

    ProgramRun run;
    ASSERT_EQ(run.Run(appData.path()), std::optional<DWORD>(0));
    const std::vector<std::wstring> report = ReadReport();

    const std::vector<std::wstring> greedy = SectionOf(report, shell.Taskbar(L"greedy"));
    ASSERT_GE(greedy.size(), 2u);
    EXPECT_EQ(greedy[greedy.size() - 2], L"  (раздел прерван: нет места в отчёте)");
    // The root pane and 39 chain elements make kChainDepth + 1 lines, so a count above that shows
    // some wide lines were written, and one below the full total shows the section stopped early.
    const size_t elementLines = ElementLines(greedy).size() - 1;  // without the notice
    EXPECT_GT(elementLines, static_cast<size_t>(kChainDepth + 1));
    EXPECT_LT(elementLines, static_cast<size_t>(kChainDepth + 1 + kWide));
    size_t units = 0;
    // Two units per line are added for the CR LF, so the total counts what the section takes in
    // the file.
    for (const std::wstring& line : greedy) units += line.size() + 2;
    EXPECT_LE(units, size_t{1} << 21);

    // The next taskbar is complete, so one section's overflow takes nothing from the section after
    // it.
    EXPECT_EQ(ElementLines(SectionOf(report, shell.Taskbar(L"next"))),
              (std::vector<std::wstring>{
                  Line(0, L"Pane class=\"Shell_SecondaryTrayWnd\" name=\"\" id=\"\" fw=Win32 [0,0 1920x48]"),
                  Line(1, L"Custom class=\"Kept\" name=\"K\" id=\"\" fw= [0,0 0x0]")}));
    EXPECT_EQ(report.back(), L"");
}
