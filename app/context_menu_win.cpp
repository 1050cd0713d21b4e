#include <windows.h>
#include <shellapi.h>

#include "app/app.h"
#include "app/menu_commands.h"
#include "settings/autostart.h"
#include "settings/ui_language.h"
#include "settings/uninstall.h"

namespace {
// Up from the cursor; either button selects; the choice comes back as the result.
constexpr UINT kTrackFlags = TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON;

HMENU BuildMenu() {
    HMENU language = CreatePopupMenu();
    AppendMenuW(language, MF_STRING, CmdLangRussian, L"Русский");
    AppendMenuW(language, MF_STRING, CmdLangEnglish, L"English");
    CheckMenuRadioItem(language, CmdLangRussian, CmdLangEnglish, CmdLangRussian + static_cast<UINT>(GetUiLanguage()), MF_BYCOMMAND);

    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING | (IsAutostartEnabled() ? MF_CHECKED : MF_UNCHECKED), CmdAutostart,
                GetMessageText(MenuAutostart));
    AppendMenuW(menu, MF_STRING, CmdOpenFolder, GetMessageText(MenuOpenFolder));
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(language), GetMessageText(MenuLanguage));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, CmdUninstall, GetMessageText(MenuUninstall));
    AppendMenuW(menu, MF_STRING, CmdExit, GetMessageText(MenuExit));
    return menu;
}

void OpenProgramFolder() {
    const std::wstring parameters = L"/select,\"" + GetExePath() + L"\"";
    ShellExecuteW(nullptr, L"open", L"explorer.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
}
}  // namespace

void App::ShowContextMenu() {
    // A menu, or the uninstall's question or boxes, is on screen already: a
    // second menu could nest an uninstall or write an autostart entry for a
    // file about to go.
    if (menuActive) return;
    HMENU menu = BuildMenu();
    const HWND previousForeground = GetForegroundWindow();
    POINT cursor = {};
    GetCursorPos(&cursor);

    menuActive = true;
    // The menu closes on a click elsewhere only when its owner is the foreground window.
    SetForegroundWindow(popupWindow);
    const UINT command = static_cast<UINT>(
        TrackPopupMenuEx(menu, kTrackFlags, cursor.x, cursor.y, popupWindow, nullptr));
    // Lets the menu's owner leave its modal state before the next menu opens.
    PostMessageW(popupWindow, WM_NULL, 0, 0);
    DestroyMenu(menu);
    menuActive = false;
    CarryOutMenuCommand(command, previousForeground);
}

void App::CarryOutMenuCommand(UINT command, HWND previousForeground) {
    switch (command) {
    case CmdExit:
        PostQuitMessage(0);
        return;
    case CmdOpenFolder:
        OpenProgramFolder();
        return;
    case CmdUninstall: {
        // Refused while an uninstall started from the command line is asking.
        const UninstallInProgress inProgress;
        if (!inProgress.acquired()) {
            RestoreForeground(previousForeground);
            return;
        }
        menuActive = true;
        if (ConfirmUninstall(popupWindow)) {
            instanceMarker.reset();
            const bool cleanupStarted = Uninstall(popupWindow);
            menuActive = false;
            endsWithoutReader = cleanupStarted;
            PostQuitMessage(cleanupStarted ? 0 : kUninstallByHandExitCode);
            return;
        }
        menuActive = false;
        RestoreForeground(previousForeground);
        return;
    }
    default:
        break;
    }
    RestoreForeground(previousForeground);
    if (command == CmdAutostart) SetAutostart(!IsAutostartEnabled());
    if (command == CmdLangRussian || command == CmdLangEnglish)
        SetUiLanguage(static_cast<UiLanguage>(command - CmdLangRussian));
}

void RestoreForeground(HWND previous) {
    const HWND foreground = GetForegroundWindow();
    // When the question box closes, the system may leave the foreground with
    // nobody (no window, or the desktop window itself): the user's window was
    // not replaced by another one then, so it gets the foreground back too.
    DWORD foregroundProcess = 0;
    if (foreground) GetWindowThreadProcessId(foreground, &foregroundProcess);
    const bool unclaimed = !foreground || foreground == GetDesktopWindow();
    if (!unclaimed && foregroundProcess != GetCurrentProcessId()) return;
    if (previous && IsWindow(previous)) SetForegroundWindow(previous);
}
