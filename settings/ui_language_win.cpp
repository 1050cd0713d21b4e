#include "settings/ui_language.h"

#include <windows.h>

#include <optional>
#include <string_view>

#include "settings/ui_language_choice.h"

namespace {
bool g_languageLoaded = false;
UiLanguage g_language = UiLanguageEnglish;

std::optional<std::wstring_view> ReadStoredChoice(wchar_t (&buffer)[8]) {
    DWORD size = sizeof(buffer);
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kLanguageValue, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring_view(buffer);
}
}  // namespace

UiLanguage GetUiLanguage() {
    if (g_languageLoaded) return g_language;
    wchar_t buffer[8] = {};
    g_language = ChooseUiLanguage(DefaultUiLanguage(GetUserDefaultUILanguage()), ReadStoredChoice(buffer));
    g_languageLoaded = true;
    return g_language;
}

void SetUiLanguage(UiLanguage language) {
    g_languageLoaded = true;
    g_language = language;
    const std::wstring_view code = UiLanguageCode(language);
    RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kLanguageValue, REG_SZ, code.data(),
                    static_cast<DWORD>((code.size() + 1) * sizeof(wchar_t)));
}

const wchar_t* GetMessageText(MessageId id) { return LookUpMessage(id, GetUiLanguage()); }
