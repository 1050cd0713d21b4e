#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "settings/message_table.h"

constexpr wchar_t kSettingsKey[] = L"Software\\Vornik.Kestrola";
constexpr wchar_t kLanguageValue[] = L"Language";

// Russian when the primary language of the system's UI language is Russian
// (any sublanguage), English otherwise.
UiLanguage DefaultUiLanguage(uint16_t systemUiLanguage);

// The stored choice: exactly "ru" or "en"; anything else keeps the default.
UiLanguage ChooseUiLanguage(UiLanguage fallback, std::optional<std::wstring_view> stored);

// The text stored for a choice.
const wchar_t* UiLanguageCode(UiLanguage language);
