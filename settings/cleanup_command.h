#pragma once
#include <string>
#include <string_view>
#include <vector>

// The detached clean-up that deletes the executable once its process has
// ended. The paths reach the command interpreter only through these two
// environment variables, read with delayed expansion, so that no character in
// them (% ! ^ & ( ) blanks) is ever parsed as part of the command.
constexpr wchar_t kCleanupExeVariable[] = L"VORNIK_KESTROLA_EXE";
constexpr wchar_t kCleanupFolderVariable[] = L"VORNIK_KESTROLA_DIR";

// The text before the last backslash; empty when there is none.
std::wstring GetDirectoryPart(std::wstring_view path);

// The path without trailing backslashes, for comparing folder paths.
std::wstring_view WithoutTrailingBackslashes(std::wstring_view path);

// A folder text of at most 3 units is a drive ("C:", "C:\") and never removed.
bool IsDriveRootText(std::wstring_view folder);

// Up to 30 passes, one second apart (ping.exe, found in the system directory,
// which is the current one), that delete the executable while it still
// exists, then (only when `removeFolder`) removal of the folder if it is empty.
// AutoRun is off (/d); the loop body is bracketed whole so that Windows and
// Wine parse it alike.
std::wstring BuildCleanupCommandLine(std::wstring_view systemDirectory, bool removeFolder);

// The clean-up's own environment block (sorted, Unicode): the two variables
// and, from the inherited "NAME=value" entries, only SystemRoot, which the
// echo requests of the one-second wait need. Nothing of the user's
// environment is passed on: an interpreter that expands the expanded text
// again (Wine's does) finds no variable to expand a path's "%NAME%" with.
std::wstring BuildCleanupEnvironment(const std::vector<std::wstring>& inherited, std::wstring_view exePath,
                                     std::wstring_view folder);
