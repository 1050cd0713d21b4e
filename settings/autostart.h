#pragma once
#include <string>

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kStartupApprovedRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr wchar_t kAutostartValue[] = L"Vornik.Kestrola";
// Names the program carried earlier; their entries are moved to the current one.
constexpr const wchar_t* kLegacyAutostartValues[] = {L"Pellion", L"Vornik.Pellion"};

std::wstring GetExePath();
std::wstring GetAutostartCommand();
bool IsAutostartEnabled();
void SetAutostart(bool on);
void MigrateLegacyAutostart();
