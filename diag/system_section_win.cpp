/*
 * Fills one SystemValues with the build numbers from the machine's CurrentVersion key, the user's
 * theme, taskbar and regional settings, and the UI language name. It then hands the struct to
 * AppendSystemLines, which formats and appends the lines. Each value is read on its own before any
 * line is written, so a value that cannot be read does not stop the others.
 */
#include "diag/report_lines.h"
#include "diag/report_readers_win.h"
#include "diag/report_sections_win.h"

namespace {
constexpr wchar_t kVersionKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kExplorerAdvancedKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
constexpr wchar_t kInternationalKey[] = L"Control Panel\\International";

// Turns the user's default UI language identifier into a locale name such as "en-US". When the
// conversion fails it returns an empty string, not a partly filled buffer.
std::wstring UiLanguageName() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (LCIDToLocaleName(GetUserDefaultUILanguage(), name, LOCALE_NAME_MAX_LENGTH, 0) <= 0) return {};
    return name;
}
}  // namespace

void WriteSystemSection(DiagnosticsReport& report) {
    SystemValues v;
    v.ubr = ReadRegistryDword(HKEY_LOCAL_MACHINE, kVersionKey, L"UBR");
    v.currentBuild = ReadRegistryString(HKEY_LOCAL_MACHINE, kVersionKey, L"CurrentBuild");
    v.displayVersion = ReadRegistryString(HKEY_LOCAL_MACHINE, kVersionKey, L"DisplayVersion");
    v.enableTransparency = ReadRegistryDword(HKEY_CURRENT_USER, kPersonalizeKey, L"EnableTransparency");
    v.colorPrevalence = ReadRegistryDword(HKEY_CURRENT_USER, kPersonalizeKey, L"ColorPrevalence");
    v.appsUseLightTheme = ReadRegistryDword(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme");
    v.systemUsesLightTheme = ReadRegistryDword(HKEY_CURRENT_USER, kPersonalizeKey, L"SystemUsesLightTheme");
    // Each name in kTaskbarValueNames fills the slot at the same index of v.taskbar, so v.taskbar
    // must hold at least as many slots, in the same order.
    for (size_t i = 0; i < kTaskbarValueNames.size(); ++i) {
        v.taskbar[i] = ReadRegistryDword(HKEY_CURRENT_USER, kExplorerAdvancedKey, kTaskbarValueNames[i]);
    }
    v.localeName = ReadRegistryString(HKEY_CURRENT_USER, kInternationalKey, L"LocaleName");
    v.shortDate = ReadRegistryString(HKEY_CURRENT_USER, kInternationalKey, L"sShortDate");
    v.shortTime = ReadRegistryString(HKEY_CURRENT_USER, kInternationalKey, L"sShortTime");
    v.uiLocaleName = UiLanguageName();
    AppendSystemLines(report, v);
}
