/*
 * Shows a modal, ownerless error box titled with the program name.
 */
#include "app/error_box.h"

#include <windows.h>

#include "base/app_identity.h"
#include "settings/ui_language.h"

void ShowErrorBox(MessageId id) { MessageBoxW(nullptr, GetMessageText(id), kAppTitle, MB_ICONERROR | MB_OK); }
