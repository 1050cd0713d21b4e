#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The report's missing-value mark (EM DASH), put in place of any value that
// could not be read.
inline constexpr wchar_t kMissingValue[] = L"\u2014";

// A printed string keeps at most this many UTF-16 units, then gets "…".
inline constexpr size_t kMaxTextUnits = 100;

// The whole report, and one taskbar section of it, in UTF-16 units. Any
// program can own a window of a taskbar's class and serve its own tree, so
// these bound what the dump can be made to hold (32 MB and 4 MB).
inline constexpr size_t kReportLimitUnits = size_t{1} << 24;
inline constexpr size_t kSectionLimitUnits = size_t{1} << 21;

// Why a taskbar section stopped before its tree was done.
enum class SectionEnd : uint8_t { Complete, TimedOut, OutOfRoom };

// The line that closes a section stopped early (empty for a complete one).
std::wstring_view SectionEndLine(SectionEnd end);

// Growable UTF-16 text whose growth fails as a result, never as an exception:
// a failed allocation or a limit reached leaves the text as it was.
class ReportText {
public:
    ReportText() = default;
    ReportText(const ReportText&) = delete;
    ReportText& operator=(const ReportText&) = delete;

    // Appends `line` and CR LF when the text then holds at most `limit` units
    // with at least `spare` units of the memory held still free after it.
    bool AppendLine(std::wstring_view line, size_t spare, size_t limit);
    // Appends `line` and CR LF only when they fit the memory already held.
    bool AppendLineWithoutGrowing(std::wstring_view line);

    std::wstring_view view() const { return {units_.get(), size_}; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }

private:
    bool Grow(size_t needed);
    void Put(std::wstring_view line);

    std::unique_ptr<wchar_t[]> units_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// The diagnostics report while it is built: its text, the element budget of
// the tree dump in progress and the state of the open taskbar section.
struct DiagnosticsReport {
    ReportText text;
    int32_t elementCount = 0;
    size_t limitUnits = kReportLimitUnits;

    // Appends the line and its CR LF; the only way the text grows. False when
    // it did not fit (report or section limit, or no memory): nothing is
    // appended, and an open taskbar section is ended.
    bool AppendLine(std::wstring_view line);

    // A taskbar section: its lines share one budget, and it can be ended
    // early (first reason kept); closing appends the reason's line and the
    // blank line from memory kept free for them, so a section that ran out
    // of memory still ends with its notice. A section that could not write
    // even its first line is left out whole.
    void BeginTaskbarSection(size_t budgetUnits = kSectionLimitUnits);
    void EndTaskbarSection(SectionEnd why);
    bool TaskbarSectionEnded() const { return sectionEnd_ != SectionEnd::Complete; }
    void CloseTaskbarSection();

    // Every line was written: none was left out, and every taskbar section
    // is in the text, closed (one that ended early says so in its text).
    bool Whole() const { return whole_; }

private:
    bool inSection_ = false;
    size_t sectionStart_ = 0;
    size_t sectionLimit_ = 0;
    SectionEnd sectionEnd_ = SectionEnd::Complete;
    bool whole_ = true;
};

// A screen rectangle (left, top, right, bottom), as RECT holds it.
struct ReportRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// "[left,top widthxheight]", all signed decimal.
std::wstring FormatRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
std::wstring FormatRect(const ReportRect& rect);

// Upper-case hexadecimal, at least eight digits, all significant ones beyond.
std::wstring FormatHex(uint64_t value);

// Every unit that could break the report's one-line form becomes a space:
// control characters (C0 with TAB, CR, LF, NUL, VT, FF; DEL; C1) and the line
// and paragraph separators U+2028 and U+2029. The bidirectional marks,
// embeddings, overrides and isolates (U+061C, U+200E, U+200F, U+202A to
// U+202E, U+2066 to U+2069), which would reorder the line on screen, are
// left out. A surrogate without its other half becomes U+FFFD, so the file
// stays valid UTF-8.
std::wstring CleanReportText(std::wstring_view text);

// CleanReportText, and a text longer than `maxUnits` keeps its first
// `maxUnits` (one less when the cut would split a surrogate pair) and gets
// "…".
std::wstring SanitizeReportText(std::wstring_view text, size_t maxUnits = kMaxTextUnits);

// SanitizeReportText for a value printed between quotation marks: its own
// quotation marks become spaces too, so the value ends where its field does.
std::wstring SanitizeQuotedText(std::wstring_view text, size_t maxUnits = kMaxTextUnits);

// SanitizeQuotedText for a name or text an element's provider gave, whose
// line breaks are part of what is shown: a text block's two lines ("ENG"
// over "US") are one name. Each CR becomes kShownCarriageReturn and each LF
// kShownLineFeed, so the name keeps its break, and which break, on its one
// line; the name's own symbols of the two, which would read back as breaks,
// become U+FFFD. Every other unit is cleaned as SanitizeQuotedText does.
inline constexpr wchar_t kShownCarriageReturn = L'\u240D';
inline constexpr wchar_t kShownLineFeed = L'\u240A';
std::wstring SanitizeQuotedName(std::wstring_view text, size_t maxUnits = kMaxTextUnits);

// SanitizeReportText for a value printed bare, ended by the blank before the
// next field: every blank in it (the space, the no-break and the typographic
// spaces) becomes "_".
std::wstring SanitizeBareText(std::wstring_view text, size_t maxUnits = kMaxTextUnits);

// The first units of a string from another process, enough for
// SanitizeReportText to cut it: however long the string, the copy is small.
std::wstring BoundedReportText(const wchar_t* units, size_t length);
