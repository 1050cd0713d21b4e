#pragma once
#include <windows.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/unique_handle.h"
#include "support/fake_shell.h"
#include "support/process.h"
#include "support/process_tree.h"

// What the report tests share: runs of the real program's --dump into a
// scratch APPDATA, the report read back as lines, and the sections of it.
namespace dumptest {

using namespace testsupport;

constexpr DWORD kRunMs = 60000;
constexpr wchar_t kReportFolder[] = L"Vornik.Kestrola";
constexpr wchar_t kReportName[] = L"diagnostics.txt";
constexpr wchar_t kChildClass[] = L"Vornik.Kestrola.Test.DiagChild";
constexpr wchar_t kTargetClass[] = L"Vornik.Kestrola.Test.LayoutTarget";

std::wstring Hex(const void* handle);
std::wstring Rect(const RECT& r);
std::wstring MonitorRectOf(HWND window);
bool DeleteTree(const std::wstring& path);

// A fresh folder under %TEMP% (its name has a space), removed with its
// contents at the end.
class ScratchFolder {
public:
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
    static inline int counter_ = 0;
    std::wstring path_;
};

std::wstring ReportPathIn(const std::wstring& appData);
std::optional<std::string> ReadBytes(const std::wstring& path);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
std::wstring FromUtf8(const std::string& bytes);

// The report's lines without their CR LF; the text must end with one.
std::vector<std::wstring> SplitLines(const std::wstring& text);

// One run of the real program (the build's, or the copy at `exe`); Notepad
// windows it opens are closed when the run goes out of scope, pass or fail.
class ProgramRun {
public:
    bool Start(const std::wstring& appData, const std::wstring& arguments = L"--dump",
               const std::wstring& exe = ProgramPath(), std::vector<std::wstring> environment = {}) {
        environment.push_back(L"APPDATA=" + appData);
        if (!program_.Start(exe, arguments, environment)) return false;
        notepads_ = std::make_unique<ChildProcessReaper>(program_.id(), L"notepad.exe");
        return true;
    }
    std::optional<DWORD> Run(const std::wstring& appData, const std::wstring& arguments = L"--dump",
                             const std::wstring& exe = ProgramPath(), std::vector<std::wstring> environment = {}) {
        if (!Start(appData, arguments, exe, std::move(environment))) return std::nullopt;
        return program_.WaitForExit(kRunMs);
    }
    // Notepad is started before the program ends, so after its exit the list
    // is complete.
    std::vector<DWORD> Notepads() { return notepads_ ? notepads_->Find() : std::vector<DWORD>{}; }
    ChildProcess& program() { return program_; }

private:
    ChildProcess program_;
    std::unique_ptr<ChildProcessReaper> notepads_;  // destroyed first: the program's id is still valid
};

// A registry value under HKEY_CURRENT_USER set for one test and put back as
// it was (or deleted) at the end.
class UserValue {
public:
    UserValue(const wchar_t* key, const wchar_t* name) : key_(key), name_(name) {
        DWORD size = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type_, nullptr, &size) ==
            ERROR_SUCCESS) {
            saved_.resize(size);
            existed_ = RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type_, saved_.data(),
                                    &size) == ERROR_SUCCESS;
        }
    }
    ~UserValue() {
        if (existed_) {
            RegSetKeyValueW(HKEY_CURRENT_USER, key_, name_, type_, saved_.data(), static_cast<DWORD>(saved_.size()));
        } else {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, key_, name_);
        }
    }
    void Set(DWORD value) { SetUserDword(key_, name_, value); }
    void Set(const std::wstring& value) { SetUserString(key_, name_, value); }
    void Delete() { RegDeleteKeyValueW(HKEY_CURRENT_USER, key_, name_); }

private:
    const wchar_t* key_;
    const wchar_t* name_;
    DWORD type_ = 0;
    std::vector<BYTE> saved_;
    bool existed_ = false;
};

// A window class of this test's own, with the default window procedure,
// registered while the object lives.
class TestWindowClass {
public:
    explicit TestWindowClass(const wchar_t* name) : name_(name) {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = name;
        ok_ = RegisterClassExW(&wc) != 0;
    }
    ~TestWindowClass() { UnregisterClassW(name_, GetModuleHandleW(nullptr)); }
    TestWindowClass(const TestWindowClass&) = delete;
    TestWindowClass& operator=(const TestWindowClass&) = delete;
    bool ok() const { return ok_; }

private:
    const wchar_t* name_;
    bool ok_ = false;
};

// Child windows of this test's thread (class kChildClass) inside another
// process's taskbar, as the shell's own tray windows sit inside it.
UniqueWindow CreateChild(HWND parent, int x, int y, int width, int height, bool visible);

// The secondary taskbars in the order a window search finds them (z-order).
std::vector<HWND> SecondaryTaskbarsInSearchOrder();

std::wstring Line(int depth, const std::wstring& rest);

// An expected report line: literal text, or a pattern where the value
// depends on the machine.
struct Expected {
    std::wstring text;
    bool pattern = false;
};

void ExpectLines(const std::vector<std::wstring>& actual, const std::vector<Expected>& expected);

class Dump : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registration.ok());
        ASSERT_TRUE(control.ok());
    }
    void TearDown() override { shell.Stop(); }

    // The report written into the scratch APPDATA as lines; empty when there
    // is none.
    std::vector<std::wstring> ReadReport() const {
        const auto bytes = ReadBytes(ReportPathIn(appData.path()));
        if (!bytes) return {};
        return SplitLines(FromUtf8(*bytes));
    }

    fakeshell::DoubleRegistration registration;
    fakeshell::DoubleControl control;
    fakeshell::FakeShell shell;
    ScratchFolder appData;
};

// The section of the taskbar whose header holds `handle`: its lines from the
// header to the blank line that ends it.
std::vector<std::wstring> SectionOf(const std::vector<std::wstring>& report, HWND taskbar);
std::vector<std::wstring> ElementLines(const std::vector<std::wstring>& section);
// The last `count` lines of a section, or all of it when it has fewer.
std::vector<std::wstring> LastLines(const std::vector<std::wstring>& section, size_t count);

}  // namespace dumptest
