#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/process.h"

// The desktop file the converter writes beside the scenario, and the
// registry settings it asks for, each put back when the run ends.
namespace replay {

constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kAdvancedKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
constexpr wchar_t kLayoutsKey[] = L"System\\CurrentControlSet\\Control\\Keyboard Layouts\\";

// A HKCU DWORD set for the run and put back as it was.
class UserDword {
public:
    UserDword(const wchar_t* key, std::wstring name, DWORD value) : key_(key), name_(std::move(name)) {
        DWORD size = sizeof old_;
        had_ = RegGetValueW(HKEY_CURRENT_USER, key_, name_.c_str(), RRF_RT_REG_DWORD, nullptr, &old_, &size) ==
               ERROR_SUCCESS;
        testsupport::SetUserDword(key_, name_.c_str(), value);
    }
    ~UserDword() {
        if (had_) testsupport::SetUserDword(key_, name_.c_str(), old_);
        else testsupport::DeleteUserValue(key_, name_.c_str());
    }

private:
    const wchar_t* key_;
    std::wstring name_;
    DWORD old_ = 0;
    bool had_ = false;
};

// An installed-layout key (HKLM, as the system keeps them) made for the run.
class LayoutKey {
public:
    explicit LayoutKey(const std::wstring& name) : path_(std::wstring(kLayoutsKey) + name) {
        HKEY key = nullptr;
        DWORD disposition = 0;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            &disposition) != ERROR_SUCCESS)
            return;
        created_ = disposition == REG_CREATED_NEW_KEY;
        if (created_) {
            const wchar_t file[] = L"KBDUS.DLL";
            RegSetValueExW(key, L"Layout File", 0, REG_SZ, reinterpret_cast<const BYTE*>(file), sizeof file);
        }
        RegCloseKey(key);
    }
    ~LayoutKey() {
        if (created_) RegDeleteTreeW(HKEY_LOCAL_MACHINE, path_.c_str());
    }

private:
    std::wstring path_;
    bool created_ = false;
};

struct ReplayTaskbar {
    std::wstring name, kind, handle;
    RECT rect{};
    bool cut = false;  // the report is cut inside its section
    bool unread = false;  // a line it depends on could not be read
    uint32_t reportDpi = 0;  // the taskbar's DPI in the report; 0: not given
};

// An overlay window the report lists: what the user saw on a taskbar.
struct SeenOverlay {
    std::wstring taskbarHandle;
    RECT rect{};
    bool visible = false;  // the window's own flag
    bool cloaked = false;
    std::wstring zorder;   // directly-above, above, below, unknown; empty: not given
    int others = 0;        // further overlay windows the report lists over the same taskbar
};

// What the report's overlay list says of a taskbar without a listed overlay.
enum class OverlayList {
    NotInReport,  // no program section (an older version's report)
    Whole,        // listed whole: the user had none there
    NotRunning,   // the program was not running
    Cut,          // the report is cut before the list ends
    Capped,       // the report lists fewer than there were
};

struct DesktopFile {
    UINT dpi = 0;
    std::vector<std::pair<std::wstring, DWORD>> values;
    std::vector<std::pair<uint64_t, bool>> layouts;
    bool hasForeground = false;
    RECT foreground{};
    bool maximized = false;
    std::wstring foregroundClass;
    std::vector<ReplayTaskbar> taskbars;
    std::vector<SeenOverlay> seen;
    OverlayList overlayList = OverlayList::NotInReport;
};
bool ParseDesktop(const std::wstring& text, DesktopFile& desktop, std::wstring& error);

}  // namespace replay
