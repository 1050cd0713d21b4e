#include "settings/autostart.h"

#include <windows.h>

#include <cwchar>

namespace {
constexpr DWORD kPathUnits = 520;
}

std::wstring GetExePath() {
    wchar_t buffer[kPathUnits] = {};
    GetModuleFileNameW(nullptr, buffer, kPathUnits);
    // A path longer than the buffer comes back cut and may lack its terminator.
    return std::wstring(buffer, wcsnlen(buffer, kPathUnits));
}

std::wstring GetAutostartCommand() { return L"\"" + GetExePath() + L"\""; }

bool IsAutostartEnabled() {
    wchar_t buffer[kPathUnits] = {};
    DWORD size = sizeof(buffer);
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, kAutostartValue, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return false;
    return _wcsicmp(buffer, GetAutostartCommand().c_str()) == 0;
}

void SetAutostart(bool on) {
    if (!on) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kAutostartValue);
        return;
    }
    const std::wstring command = GetAutostartCommand();
    RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kAutostartValue, REG_SZ, command.c_str(),
                    static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
}

void MigrateLegacyAutostart() {
    bool found = false;
    for (const wchar_t* name : kLegacyAutostartValues) {
        if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, name, RRF_RT_REG_SZ, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            continue;
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, name);
        found = true;
    }
    if (found) SetAutostart(true);
}
