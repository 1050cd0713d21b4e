/*
 * Caches the interface language for the process. The first GetUiLanguage reads the stored choice
 * from HKEY_CURRENT_USER and falls back to the system's UI language. SetUiLanguage updates the
 * cache and writes the registry. Every message lookup goes through that cache.
 */
#include "settings/ui_language.h"

#include <windows.h>

#include <optional>
#include <string>

#include "settings/registry_text_win.h"
#include "settings/ui_language_choice.h"

namespace {
bool g_languageLoaded = false;
UiLanguage g_language = UiLanguageEnglish;
}  // namespace

UiLanguage GetUiLanguage() {
    if (g_languageLoaded) return g_language;
    const std::optional<std::wstring> stored = ReadRegistryText(HKEY_CURRENT_USER, kSettingsKey, kLanguageValue);
    g_language = ChooseUiLanguage(DefaultUiLanguage(GetUserDefaultUILanguage()),
                                  stored ? std::optional<std::wstring_view>(*stored) : std::nullopt);
    // The flag is set only after g_language holds the answer, so later calls never read the
    // registry again.
    g_languageLoaded = true;
    return g_language;
}

void SetUiLanguage(UiLanguage language) {
    g_languageLoaded = true;
    g_language = language;
    const std::wstring_view code = UiLanguageCode(language);
    // The size counts the terminating null: "ru" takes (2 + 1) * 2 = 6 bytes.
    RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kLanguageValue, REG_SZ, code.data(),
                    static_cast<DWORD>((code.size() + 1) * sizeof(wchar_t)));
}

const wchar_t* GetMessageText(MessageId id) { return LookUpMessage(id, GetUiLanguage()); }
