/*
 * Builds a short upper-case label for a language id. It turns the id into a locale name, then
 * tries the native language name and then the ISO 639-2 code, and falls back to four hexadecimal
 * digits.
 */
#include "layout/layout_label.h"

#include <windows.h>

#include <cwchar>

namespace {
constexpr int kLocaleNameUnits = 85;  // LOCALE_NAME_MAX_LENGTH
constexpr int kLocaleInfoUnits = 128;
constexpr int kLabelUnits = 3;
constexpr LCTYPE kLabelSources[] = {LOCALE_SNATIVELANGNAME, LOCALE_SISO639LANGNAME2};

std::wstring HexLabel(uint16_t languageId) {
    wchar_t text[8] = {};
    // Id 0x1A2B gives "1A2B"; eight units hold the four digits and the terminator.
    std::swprintf(text, 8, L"%04X", static_cast<unsigned>(languageId));
    return text;
}
}  // namespace

std::wstring MakeLayoutLabel(uint16_t languageId) {
    wchar_t localeName[kLocaleNameUnits] = {};
    if (LCIDToLocaleName(MAKELCID(languageId, SORT_DEFAULT), localeName, kLocaleNameUnits, 0) <= 0)
        return HexLabel(languageId);
    for (LCTYPE source : kLabelSources) {
        wchar_t info[kLocaleInfoUnits] = {};
        if (GetLocaleInfoEx(localeName, source, info, kLocaleInfoUnits) <= 0) continue;
        // Cut by UTF-16 units, as the indicator does.
        const DWORD units = static_cast<DWORD>(wcsnlen(info, kLabelUnits));
        // An empty locale string moves on to the next source rather than giving an empty label.
        if (units == 0) continue;
        CharUpperBuffW(info, units);
        return std::wstring(info, units);
    }
    return HexLabel(languageId);
}
