#pragma once
#include <windows.h>
#include <oleauto.h>

#include <string>

// Registry values for the report: the text or the decimal number, or "—" for
// a value that is missing, of another type or (text) longer than 511 units.
std::wstring ReadRegistryString(HKEY root, const wchar_t* subkey, const wchar_t* valueName);
std::wstring ReadRegistryDword(HKEY root, const wchar_t* subkey, const wchar_t* valueName);

// Copies all SysStringLen units (null: empty) and frees the string.
std::wstring TakeBstr(BSTR value);
