#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "settings/message_table.h"

// The paths an autostart entry may name, most likely first: the text between
// its first pair of quotes; for an entry without quotes (Windows tries such a
// command line at each blank) the whole text, then each text before a blank,
// longest first. Empty for an entry that names nothing.
std::vector<std::wstring> AutostartEntryPaths(std::wstring_view entry);

// An autostart entry stays only when it names another copy that exists.
struct AutostartTarget {
    bool existingFile = false;  // the entry names a file that exists
    bool thisExecutable = false;  // ... and it is this executable
};
bool KeepAutostartEntry(const AutostartTarget& target);

// What an open of the executable for DELETE says about deleting it: only an
// open that succeeded lets the clean-up be promised. "Access denied" (the
// file's or the folder's rights) and a sharing violation (someone holds it
// without delete sharing) both leave the file to the user.
enum class DeleteCheck { Deletable, Denied, InUse, Unknown };
DeleteCheck JudgeDeleteOpen(bool opened, unsigned long error);

// How an uninstall ends, and the final box's text for it: another copy that
// keeps running or starting with Windows is named there, since its startup
// entry and the shared settings stay.
enum class UninstallEnd { CleanupStarted, ByHand, Package };
MessageId FinalUninstallMessage(UninstallEnd end, bool otherCopyStays);
