/*
 * Holds each user-facing message in Russian and English and hands one back by id and language. The
 * table's order is the MessageId order, so entry n is the text of id n; a new message needs its
 * enum value, a table row at that same position and a larger kMessageCount.
 */
#include "settings/message_table.h"

namespace {
struct MessageTexts {
    // Points to a wide string literal, so the text lives as long as the process.
    const wchar_t* russian;
    const wchar_t* english;
};

const MessageTexts kMessages[kMessageCount] = {
    {L"Запускать при входе в Windows", L"Start with Windows"},
    {L"Открыть папку программы", L"Open program folder"},
    {L"Язык", L"Language"},
    {L"Удалить программу\u2026", L"Uninstall\u2026"},
    {L"Выход", L"Exit"},
    {L"Удалить Vornik.Kestrola?\n\nБудут удалены автозапуск, настройки и файл программы. Папка программы "
     L"удалится, если в ней больше ничего нет.",
     L"Uninstall Vornik.Kestrola?\n\nThe startup entry, settings and the program file will be removed. The "
     L"program folder is removed if nothing else is left in it."},
    {L"Автозапуск и настройки удалены. Файл программы удалится через несколько секунд после закрытия этого окна.",
     L"The startup entry and settings have been removed. The program file will be deleted a few seconds after you "
     L"close this window."},
    {L"Не удалось инициализировать Direct2D/DirectWrite.", L"Failed to initialize Direct2D/DirectWrite."},
    {L"Не удалось запустить чтение панели задач.", L"Failed to start reading the taskbar."},
    {L"Не удалось подключиться к UI Automation: панель задач не прочитать.",
     L"Failed to connect to UI Automation: the taskbar cannot be read."},
    {L"Автозапуск и настройки удалены, но файл программы не удастся удалить автоматически. Удалите его вручную: "
     L"после закрытия этого окна откроется его папка, файл будет выделен.",
     L"The startup entry and settings have been removed, but the program file cannot be deleted automatically. "
     L"Delete it by hand: its folder opens with the file selected when you close this window."},
    // The package's removal command follows on a line of its own.
    {L"Автозапуск и настройки удалены. Программа установлена менеджером пакетов, поэтому её файлы остаются на "
     L"месте. Удалите пакет командой:",
     L"The startup entry and settings have been removed. The program was installed by a package manager, so its "
     L"files stay in place. Remove the package with this command:"},
    {L"Другая копия Vornik.Kestrola продолжает работать или запускаться при входе в Windows, поэтому её "
     L"автозапуск и общие настройки оставлены. Файл этой программы удалится через несколько секунд после закрытия "
     L"этого окна.",
     L"Another copy of Vornik.Kestrola keeps running or starting with Windows, so its startup entry and the shared "
     L"settings stay. This program file will be deleted a few seconds after you close this window."},
    {L"Другая копия Vornik.Kestrola продолжает работать или запускаться при входе в Windows, поэтому её "
     L"автозапуск и общие настройки оставлены. Файл этой программы не удастся удалить автоматически. Удалите его "
     L"вручную: после закрытия этого окна откроется его папка, файл будет выделен.",
     L"Another copy of Vornik.Kestrola keeps running or starting with Windows, so its startup entry and the shared "
     L"settings stay. This program file cannot be deleted automatically. Delete it by hand: its folder opens with "
     L"the file selected when you close this window."},
    // The package's removal command follows on a line of its own.
    {L"Другая копия Vornik.Kestrola продолжает работать или запускаться при входе в Windows, поэтому её "
     L"автозапуск и общие настройки оставлены. Эта программа установлена менеджером пакетов, поэтому её файлы "
     L"остаются на месте. Удалите пакет командой:",
     L"Another copy of Vornik.Kestrola keeps running or starting with Windows, so its startup entry and the shared "
     L"settings stay. This program was installed by a package manager, so its files stay in place. Remove the "
     L"package with this command:"},
    {L"Запущенная программа работает от имени администратора и не принимает отсюда просьбу завершиться. Выберите "
     L"«Выход» в её меню и удалите программу снова.",
     L"The running program was started as administrator and does not take the request to end from here. Choose "
     L"Exit in its menu, then uninstall again."},
    {L"В папку программы могут добавлять и удалять файлы другие пользователи, поэтому удалять файл автоматически "
     L"небезопасно.",
     L"Other users may add or delete files in the program's folder, so deleting the file automatically would not be "
     L"safe."},    {L"Программа запущена из этого файла в другом сеансе (другим пользователем или через удалённый рабочий стол).",
     L"The program runs from this file in another session (another user, or a remote desktop)."},
};
}  // namespace

// id must lie in 0 to kMessageCount - 1, since it indexes the table unchecked.
const wchar_t* LookUpMessage(MessageId id, UiLanguage language) {
    const MessageTexts& texts = kMessages[id];
    // Any language other than Russian, including a value outside the enum, gets English.
    return language == UiLanguageRussian ? texts.russian : texts.english;
}
