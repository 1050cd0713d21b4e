#pragma once
#include <windows.h>

#include <cwchar>
#include <string>

#include "app/unique_handle.h"

// Adds a keyboard layout to the machine's list for one test, and removes it
// again only when this test added it.
class InstalledLayoutKey {
public:
    explicit InstalledLayoutKey(const wchar_t* name, const wchar_t* layoutFile) {
        path_ = std::wstring(L"System\\CurrentControlSet\\Control\\Keyboard Layouts\\") + name;
        HKEY key = nullptr;
        DWORD disposition = 0;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            &disposition) != ERROR_SUCCESS)
            return;
        UniqueRegistryKey owned(key);
        created_ = disposition == REG_CREATED_NEW_KEY;
        ok_ = RegSetValueExW(key, L"Layout File", 0, REG_SZ, reinterpret_cast<const BYTE*>(layoutFile),
                             static_cast<DWORD>((wcslen(layoutFile) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    ~InstalledLayoutKey() {
        if (created_) RegDeleteTreeW(HKEY_LOCAL_MACHINE, path_.c_str());
    }
    bool ok() const { return ok_; }

private:
    std::wstring path_;
    bool created_ = false;
    bool ok_ = false;
};
