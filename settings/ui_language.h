#pragma once
#include "settings/message_table.h"

// The interface language: loaded once per process from the registry choice or
// the system's UI language; UI thread only.
UiLanguage GetUiLanguage();
void SetUiLanguage(UiLanguage language);
const wchar_t* GetMessageText(MessageId id);
