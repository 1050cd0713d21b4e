#include "diag/report_text.h"

#include <cstdio>
#include <new>

namespace {
constexpr size_t kFirstCapacity = 4096;
// Room kept free for the lines that close a section: the longest notice,
// the blank line and their CR LFs.
constexpr size_t kClosingUnits = 96;

constexpr std::wstring_view kTimedOutLine = L"  (раздел прерван: UI Automation не ответил вовремя)";
constexpr std::wstring_view kOutOfRoomLine = L"  (раздел прерван: нет места в отчёте)";
static_assert(kTimedOutLine.size() + kOutOfRoomLine.size() + 4 <= kClosingUnits, "closing lines fit their room");

std::wstring Widen(const char* ascii) { return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii)); }

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool BreaksLine(wchar_t unit) {
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == 0x2028 || unit == 0x2029;
}

// The marks, embeddings, overrides and isolates of the bidirectional
// algorithm: in an editor they reorder the rest of the line, so a value could
// be read as another or seem to stand in another field. They are dropped, not
// made spaces: the shell puts marks into names (a left-to-right mark before
// an indicator's "ENG"), the program's reader ignores them, and a space in
// their place would be read as part of the text.
bool ReordersLine(wchar_t unit) {
    return unit == 0x061C || unit == 0x200E || unit == 0x200F || (unit >= 0x202A && unit <= 0x202E) ||
           (unit >= 0x2066 && unit <= 0x2069);
}

// What a reader of the report takes for the blank between two fields.
bool IsBlank(wchar_t unit) {
    return unit == 0x20 || unit == 0xA0 || unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x202F ||
           unit == 0x205F || unit == 0x3000;
}
}  // namespace

std::wstring_view SectionEndLine(SectionEnd end) {
    switch (end) {
        case SectionEnd::TimedOut:
            return kTimedOutLine;
        case SectionEnd::OutOfRoom:
            return kOutOfRoomLine;
        case SectionEnd::Complete:
            break;
    }
    return {};
}

bool ReportText::Grow(size_t needed) {
    if (needed <= capacity_) return true;
    size_t next = capacity_ < kFirstCapacity ? kFirstCapacity : capacity_;
    while (next < needed && next <= SIZE_MAX / 2) next *= 2;
    if (next < needed) next = needed;
    wchar_t* grown = new (std::nothrow) wchar_t[next];
    if (!grown) return false;
    std::wstring_view(units_.get(), size_).copy(grown, size_);
    units_.reset(grown);
    capacity_ = next;
    return true;
}

void ReportText::Put(std::wstring_view line) {
    line.copy(units_.get() + size_, line.size());
    size_ += line.size();
    units_[size_++] = L'\r';
    units_[size_++] = L'\n';
}

bool ReportText::AppendLine(std::wstring_view line, size_t spare, size_t limit) {
    if (line.size() + 2 > limit || size_ > limit - line.size() - 2) return false;
    const size_t used = size_ + line.size() + 2;
    if (spare > SIZE_MAX - used || !Grow(used + spare)) return false;
    Put(line);
    return true;
}

bool ReportText::AppendLineWithoutGrowing(std::wstring_view line) {
    if (line.size() + 2 > capacity_ - size_) return false;
    Put(line);
    return true;
}

bool DiagnosticsReport::AppendLine(std::wstring_view line) {
    if (TaskbarSectionEnded()) return false;
    size_t limit = limitUnits;
    size_t spare = 0;
    if (inSection_) {
        if (sectionLimit_ < limit) limit = sectionLimit_;
        // The room kept for closing lies within the limits too.
        spare = kClosingUnits;
    }
    if (limit < spare || !text.AppendLine(line, spare, limit - spare)) {
        if (inSection_) {
            EndTaskbarSection(SectionEnd::OutOfRoom);
        } else {
            whole_ = false;
        }
        return false;
    }
    return true;
}

void DiagnosticsReport::BeginTaskbarSection(size_t budgetUnits) {
    inSection_ = true;
    sectionStart_ = text.size();
    sectionEnd_ = SectionEnd::Complete;
    sectionLimit_ = budgetUnits > SIZE_MAX - text.size() ? SIZE_MAX : text.size() + budgetUnits;
}

void DiagnosticsReport::EndTaskbarSection(SectionEnd why) {
    if (inSection_ && sectionEnd_ == SectionEnd::Complete) sectionEnd_ = why;
}

void DiagnosticsReport::CloseTaskbarSection() {
    if (text.size() == sectionStart_) {
        // Not even its header: a notice alone would belong to no taskbar.
        whole_ = false;
    } else {
        if (TaskbarSectionEnded() && !text.AppendLineWithoutGrowing(SectionEndLine(sectionEnd_))) whole_ = false;
        if (!text.AppendLineWithoutGrowing(L"")) whole_ = false;
    }
    inSection_ = false;
    sectionEnd_ = SectionEnd::Complete;
}

std::wstring FormatRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Width and height in 64 bits: the extreme rectangles of a 32-bit RECT
    // would overflow.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "[%ld,%ld %lldx%lld]", static_cast<long>(left), static_cast<long>(top),
                  static_cast<long long>(right) - left, static_cast<long long>(bottom) - top);
    return Widen(buffer);
}

std::wstring FormatRect(const ReportRect& rect) { return FormatRect(rect.left, rect.top, rect.right, rect.bottom); }

std::wstring FormatHex(uint64_t value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%08llX", static_cast<unsigned long long>(value));
    return Widen(buffer);
}

std::wstring CleanReportText(std::wstring_view text) {
    std::wstring clean;
    clean.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t unit = text[i];
        if (ReordersLine(unit)) continue;
        if (BreaksLine(unit)) {
            clean += L' ';
        } else if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            clean += text.substr(i, 2);  // a whole pair
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            clean += L'\uFFFD';
        } else {
            clean += unit;
        }
    }
    return clean;
}

std::wstring SanitizeReportText(std::wstring_view text, size_t maxUnits) {
    if (text.size() <= maxUnits) return CleanReportText(text);
    size_t cut = maxUnits;
    if (cut > 0 && IsHighSurrogate(text[cut - 1]) && IsLowSurrogate(text[cut])) --cut;
    return CleanReportText(text.substr(0, cut)) + L'\u2026';
}

std::wstring SanitizeQuotedText(std::wstring_view text, size_t maxUnits) {
    std::wstring clean = SanitizeReportText(text, maxUnits);
    for (wchar_t& unit : clean) {
        if (unit == L'"') unit = L' ';
    }
    return clean;
}

std::wstring SanitizeQuotedName(std::wstring_view text, size_t maxUnits) {
    // Only the units the cut can keep are looked at (and one more, which
    // tells that there is a cut).
    std::wstring shown(text.substr(0, maxUnits < text.size() ? maxUnits + 1 : text.size()));
    for (wchar_t& unit : shown) {
        if (unit == kShownCarriageReturn || unit == kShownLineFeed) unit = L'\uFFFD';
        else if (unit == L'\r') unit = kShownCarriageReturn;
        else if (unit == L'\n') unit = kShownLineFeed;
    }
    return SanitizeQuotedText(shown, maxUnits);
}

std::wstring SanitizeBareText(std::wstring_view text, size_t maxUnits) {
    std::wstring clean = SanitizeReportText(text, maxUnits);
    for (wchar_t& unit : clean) {
        if (IsBlank(unit)) unit = L'_';
    }
    return clean;
}

std::wstring BoundedReportText(const wchar_t* units, size_t length) {
    if (!units) return {};
    return std::wstring(units, length < kMaxTextUnits + 1 ? length : kMaxTextUnits + 1);
}
