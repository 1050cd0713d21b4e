#pragma once
#include <cstdint>
#include <string>

// The program's own short label for a layout's language, in the manner of
// the taskbar indicator: up to three upper-case units of the language's
// native name, else of its ISO 639-2 code, else four hexadecimal digits of
// the language id. Never empty.
std::wstring MakeLayoutLabel(uint16_t languageId);
