#pragma once
#include <string>
#include <string_view>
#include <vector>

// The detached clean-up that deletes the executable once its process has
// ended. The paths reach the command interpreter only through environment
// variables of its own block, read with delayed expansion, so that no
// character in them (% ! ^ & ( ) blanks) is ever parsed as part of the
// command. Windows' interpreter does not scan an expanded value again. Wine's
// does: "%NAME%" and "!NAME!" inside a path are substituted once more, and
// some names always have a value there (dynamic ones such as ERRORLEVEL, and
// the done flag below once set), so a path with % or ! could name a sibling.
// Such a path is handed to the interpreter only after a probe has shown that
// it leaves expanded values alone. The names are short because the command
// is long.
constexpr wchar_t kCleanupExeVariable[] = L"VKE";
constexpr wchar_t kCleanupFolderVariable[] = L"VKD";
// The system folder, set as SystemRoot only around each wait (see below).
constexpr wchar_t kCleanupSystemRootVariable[] = L"VKS";
// Defined by the command once the executable is gone or something other than
// a plain file stands at its path: every later pass then does nothing.
constexpr wchar_t kCleanupDoneVariable[] = L"VKG";

constexpr int kCleanupPasses = 30;
// The command interpreter reads at most 8191 units of command text.
constexpr size_t kCommandInterpreterLineLimit = 8191;
// The interpreter's file commands take paths of at most MAX_PATH - 1 units;
// the executable's path is also tested with a backslash appended.
constexpr size_t kCleanupPathLimit = 258;

// The text before the last backslash; empty when there is none.
std::wstring GetDirectoryPart(std::wstring_view path);

// The path without trailing backslashes, for comparing folder paths.
std::wstring_view WithoutTrailingBackslashes(std::wstring_view path);

// A folder text of at most 3 units is a drive ("C:", "C:\") and never removed.
bool IsDriveRootText(std::wstring_view folder);

// Whether the command interpreter can delete this executable (and remove its
// folder): false for paths longer than its file commands take.
bool CleanupCanHandle(std::wstring_view exePath);

// The command line: 30 passes, written out one after another (no loop and so
// no loop variable that a path could contain). A pass does nothing once the
// done flag is set; otherwise, while something stands at the executable's
// path, it waits about a second (two echo requests of ping.exe, found in the
// system directory, which is the current one) and deletes it. A folder at the
// path (one that "path\*" finds) is never given to `del`, which on Windows
// would delete the files in it: the clean-up ends there, as it does once the
// path is empty. `del /a:-d` deletes a reparse-point file (a cloud
// placeholder) as the file it is. A plain file still
// at the path after the passes is shown in its folder (Explorer's /select).
// Afterwards (only when `removeFolder`) the folder is removed if it is empty.
// AutoRun is off (/d); command extensions, which `if defined` needs and a
// registry value can turn off, are on (/e:on).
std::wstring BuildCleanupCommandLine(std::wstring_view systemDirectory, bool removeFolder);

// The clean-up's environment block (sorted, Unicode): the user's own
// (`inherited`, "NAME=value" entries, as this process has it), so that the
// Explorer of the leftover notice starts as the user's would, plus the paths
// and the system folder. The user's entries under the clean-up's own names
// are dropped: an inherited done flag would skip every pass. The user's
// values are never read by the command, so a second expansion cannot reach
// them. SystemRoot, which the echo requests and Explorer need, is set by the
// command only while they start (and cleared first).
std::wstring BuildCleanupEnvironment(std::wstring_view systemRoot, std::wstring_view exePath,
                                     std::wstring_view folder, const std::vector<std::wstring>& inherited = {});

// Whether a path holds a character a re-expanding interpreter would act on.
bool MayBeExpandedAgain(std::wstring_view path);

// A one-line probe of the interpreter: it ends with
// kExpandsAgainExitCode when it expands a value's "!NAME!" or "%NAME%" again,
// with 0 when it leaves them alone. Run with its own environment block.
constexpr unsigned long kExpandsAgainExitCode = 3;  // one digit
static_assert(kExpandsAgainExitCode < 10, "written as one digit");
std::wstring BuildExpansionProbeCommandLine(std::wstring_view systemDirectory);
std::wstring BuildExpansionProbeEnvironment();
