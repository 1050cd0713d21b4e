/*
 * Reads, writes and migrates the per-user Run registry entry that starts the executable at logon.
 * The command is the executable's full path in quotes. The entry counts as enabled only when it
 * names that same command, so an entry pointing at a copy elsewhere reads as disabled. Migration
 * deletes entries under earlier names and writes the current one if any were found.
 */
#include "settings/autostart.h"

#include <windows.h>

#include "settings/registry_text_win.h"

namespace {
constexpr DWORD kFirstPathUnits = MAX_PATH;
// The longest path Windows has (32767 units and the terminator).
constexpr DWORD kLongestPathUnits = 32768;
}  // namespace

bool SameAutostartCommand(const std::wstring& entry, const std::wstring& command) {
    return CompareStringOrdinal(entry.c_str(), static_cast<int>(entry.size()), command.c_str(),
                                static_cast<int>(command.size()), TRUE) == CSTR_EQUAL;
}

std::wstring GetExePath() {
    // A buffer too small gives a cut path (the full size, no terminator on
    // older systems, ERROR_INSUFFICIENT_BUFFER on newer ones): grow and retry.
    for (DWORD units = kFirstPathUnits; units <= kLongestPathUnits; units *= 2) {
        std::wstring buffer(units, L'\0');
        // Clearing the error first keeps a stale ERROR_INSUFFICIENT_BUFFER from being read as this
        // call's result.
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), units);
        if (length == 0) return {};
        // A length equal to units means the path was cut, so the loop retries with a doubled
        // buffer. A path that never fits yields an empty string.
        if (length < units && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            buffer.resize(length);
            return buffer;
        }
    }
    return {};
}

std::wstring GetAutostartCommand() { return L"\"" + GetExePath() + L"\""; }

bool IsAutostartEnabled() {
    const auto entry = ReadRegistryText(HKEY_CURRENT_USER, kRunKey, kAutostartValue);
    // A missing value or any other command reads as disabled.
    return entry && SameAutostartCommand(*entry, GetAutostartCommand());
}

void SetAutostart(bool on) {
    if (!on) {
        // The deletion result is ignored; an already absent value leaves things as wanted.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kAutostartValue);
        return;
    }
    const std::wstring command = GetAutostartCommand();
    // The byte count includes the terminator, so a 10-unit command is stored as 22 bytes.
    RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kAutostartValue, REG_SZ, command.c_str(),
                    static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
}

void MigrateLegacyAutostart() {
    bool found = false;
    for (const wchar_t* name : kLegacyAutostartValues) {
        if (!ReadRegistryText(HKEY_CURRENT_USER, kRunKey, name)) continue;
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, name);
        found = true;
    }
    // The current entry is written once, however many legacy names were present.
    if (found) SetAutostart(true);
}
