/*
 * Holds the uninstall's decisions, free of Windows calls: which paths an autostart command line
 * may name, whether that entry stays, what a failed open for DELETE means, and which final message
 * fits.
 */
#include "settings/uninstall_choices.h"

namespace {
// Win32 error codes (winerror.h).
constexpr unsigned long kErrorAccessDenied = 5;
constexpr unsigned long kErrorSharingViolation = 32;

// Only spaces are stripped, not tabs.
std::wstring_view Trimmed(std::wstring_view text) {
    while (!text.empty() && text.front() == L' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == L' ') text.remove_suffix(1);
    return text;
}
}  // namespace

std::vector<std::wstring> AutostartEntryPaths(std::wstring_view entry) {
    const std::wstring_view text = Trimmed(entry);
    std::vector<std::wstring> paths;
    if (!text.empty() && text.front() == L'"') {
        const size_t close = text.find(L'"', 1);
        // An empty pair of quotes or an unclosed quote names nothing; e.g. "C:\a b\k.exe" -x gives
        // just C:\a b\k.exe.
        if (close != std::wstring_view::npos && close > 1) paths.emplace_back(text.substr(1, close - 1));
        return paths;
    }
    if (text.empty()) return paths;
    paths.emplace_back(text);
    // E.g. C:\Program Files\V\k.exe --min gives the whole text, then C:\Program Files\V\k.exe,
    // then C:\Program; blank > 0 keeps blank - 1 from wrapping.
    for (size_t blank = text.rfind(L' '); blank != std::wstring_view::npos && blank > 0;
         blank = text.rfind(L' ', blank - 1)) {
        const std::wstring_view head = Trimmed(text.substr(0, blank));
        // Consecutive blanks trim to the same head, which is added only once.
        if (!head.empty() && head != paths.back()) paths.emplace_back(head);
    }
    return paths;
}

DeleteCheck JudgeDeleteOpen(bool opened, unsigned long error) {
    // A successful open wins whatever error is passed.
    if (opened) return DeleteCheck::Deletable;
    if (error == kErrorAccessDenied) return DeleteCheck::Denied;
    if (error == kErrorSharingViolation) return DeleteCheck::InUse;
    return DeleteCheck::Unknown;
}

bool KeepAutostartEntry(const AutostartTarget& target) { return target.existingFile && !target.thisExecutable; }

MessageId FinalUninstallMessage(UninstallEnd end, bool otherCopyStays) {
    switch (end) {
    case UninstallEnd::CleanupStarted: return otherCopyStays ? UninstallDoneOtherCopy : UninstallDone;
    case UninstallEnd::ByHand: return otherCopyStays ? UninstallByHandOtherCopy : UninstallByHand;
    case UninstallEnd::Package: return otherCopyStays ? UninstallPackageOtherCopy : UninstallPackage;
    }
    // Reached only for a value outside the enumeration.
    return UninstallDone;
}
