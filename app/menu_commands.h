#pragma once
#include <windows.h>

// The context menu's command identifiers; TrackPopupMenuEx gives one of
// them back, or 0 when the menu was dismissed.
enum MenuCommand : UINT {
    CmdAutostart = 1,
    CmdOpenFolder = 2,
    CmdLangRussian = 3,
    CmdLangEnglish = 4,
    CmdUninstall = 5,
    CmdExit = 6,
};
