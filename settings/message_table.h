#pragma once

// 0 Russian, 1 English.
enum UiLanguage : int { UiLanguageRussian = 0, UiLanguageEnglish = 1 };

enum MessageId : int {
    MenuAutostart = 0,
    MenuOpenFolder = 1,
    MenuLanguage = 2,
    MenuUninstall = 3,
    MenuExit = 4,
    UninstallConfirm = 5,
    UninstallDone = 6,
    ErrorGraphicsInit = 7,
    ErrorReaderStart = 8,
    ErrorAutomationConnect = 9,
    UninstallByHand = 10,
    UninstallPackage = 11,
    // The final boxes again, when another copy keeps its startup entry and
    // the shared settings.
    UninstallDoneOtherCopy = 12,
    UninstallByHandOtherCopy = 13,
    UninstallPackageOtherCopy = 14,
    // Added to the by-hand box when the running instance refused to end.
    UninstallInstanceElevated = 15,
    // Added to the by-hand box when others may change the program's folder.
    UninstallFolderShared = 16,
    // Added to the by-hand box when an instance of this file runs in
    // another session.
    UninstallRunsElsewhere = 17,
};

constexpr int kMessageCount = 18;

// The constant text of a message in a language; valid for the process's life.
const wchar_t* LookUpMessage(MessageId id, UiLanguage language);
