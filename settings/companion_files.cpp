/*
 * Chooses which found companion files uninstall may delete. A found file qualifies only if it is a
 * plain file with a readable hash and some shipped entry matches both its name and its hash. Both
 * comparisons ignore ASCII case only.
 */
#include "settings/companion_files.h"

namespace {
template <typename Char>
Char LowerAscii(Char c) {
    // Only A to Z are folded; every other character is compared as it is, so "É" and "é" differ.
    return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <typename Char>
bool SameIgnoringAsciiCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

bool IsShipped(const FoundCompanion& file, const std::vector<ShippedFile>& shipped) {
    // A file that is not plain or whose hash could not be read is never removed, whatever the
    // shipped list holds.
    if (!file.plainFile || file.sha256.empty()) return false;
    for (const ShippedFile& candidate : shipped)
        if (SameIgnoringAsciiCase<wchar_t>(file.name, candidate.name) &&
            SameIgnoringAsciiCase<char>(file.sha256, candidate.sha256))
            return true;
    return false;
}
}  // namespace

std::vector<std::wstring> CompanionFilesToRemove(const std::vector<FoundCompanion>& found,
                                                 const std::vector<ShippedFile>& shipped) {
    std::vector<std::wstring> remove;
    for (const FoundCompanion& file : found)
        if (IsShipped(file, shipped)) remove.push_back(file.name);
    return remove;
}
