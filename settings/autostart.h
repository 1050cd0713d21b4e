#pragma once
#include <string>

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kStartupApprovedRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr wchar_t kAutostartValue[] = L"Vornik.Kestrola";
// Names the program carried earlier; their entries are moved to the current one.
constexpr const wchar_t* kLegacyAutostartValues[] = {L"Pellion", L"Vornik.Pellion"};

// The full path of the running executable, however long.
std::wstring GetExePath();
// Whether an autostart entry names the same command, ignoring case over all
// of Unicode (ordinal, as the file system compares names).
bool SameAutostartCommand(const std::wstring& entry, const std::wstring& command);
std::wstring GetAutostartCommand();
bool IsAutostartEnabled();
void SetAutostart(bool on);
void MigrateLegacyAutostart();
