/*
 * Pure rules for the interface language: the system's default, a stored choice that overrides it,
 * and the text stored back for a choice.
 */
#include "settings/ui_language_choice.h"

namespace {
constexpr uint16_t kPrimaryLanguageMask = 0x3FF;
constexpr uint16_t kLangRussian = 0x19;
}  // namespace

UiLanguage DefaultUiLanguage(uint16_t systemUiLanguage) {
    // Masking keeps a LANGID's primary language and drops the sublanguage bits above it.
    return (systemUiLanguage & kPrimaryLanguageMask) == kLangRussian ? UiLanguageRussian : UiLanguageEnglish;
}

UiLanguage ChooseUiLanguage(UiLanguage fallback, std::optional<std::wstring_view> stored) {
    if (!stored) return fallback;
    // The match is exact and case-sensitive, so "RU" or " ru" keeps the fallback.
    if (*stored == L"ru") return UiLanguageRussian;
    if (*stored == L"en") return UiLanguageEnglish;
    return fallback;
}

const wchar_t* UiLanguageCode(UiLanguage language) { return language == UiLanguageEnglish ? L"en" : L"ru"; }
