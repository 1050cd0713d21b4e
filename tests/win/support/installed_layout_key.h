#pragma once
#include <windows.h>

#include <cwchar>
#include <string>

#include "base/unique_handle.h"

// Adds a keyboard layout to the test desktop's list (HKLM, as the system keeps
// them) for one test and removes it again. The test prefix lists no layout keys
// of its own, so a key found at the start was left by an interrupted run and
// goes first.
class InstalledLayoutKey {
public:
    explicit InstalledLayoutKey(const wchar_t* name, const wchar_t* layoutFile) {
        path_ = std::wstring(L"System\\CurrentControlSet\\Control\\Keyboard Layouts\\") + name;
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, path_.c_str());
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return;
        UniqueRegistryKey owned(key);
        ok_ = RegSetValueExW(key, L"Layout File", 0, REG_SZ, reinterpret_cast<const BYTE*>(layoutFile),
                             static_cast<DWORD>((wcslen(layoutFile) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    ~InstalledLayoutKey() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, path_.c_str()); }
    InstalledLayoutKey(const InstalledLayoutKey&) = delete;
    InstalledLayoutKey& operator=(const InstalledLayoutKey&) = delete;
    bool ok() const { return ok_; }

private:
    std::wstring path_;
    bool ok_ = false;
};
