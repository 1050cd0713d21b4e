#pragma once
#include <windows.h>

#include <optional>
#include <string>

// A REG_SZ value of any length, read without expansion; missing, of another
// type (REG_EXPAND_SZ too) or unreadable gives nothing.
std::optional<std::wstring> ReadRegistryText(HKEY root, const wchar_t* subkey, const wchar_t* name);
