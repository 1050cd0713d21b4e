/*
 * Decides which text blocks under a tray button form the indicator's lines, and how they are
 * ordered and joined. It makes no Windows calls; the letter test is passed in. It also times the
 * style rereads and supplies a default DPI.
 */
#include "reader/indicator_decisions.h"

#include <algorithm>

namespace {
bool isInvisibleMark(wchar_t c) { return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E); }
bool isPrivateUse(wchar_t c) { return c >= 0xE000 && c <= 0xF8FF; }
}  // namespace

bool isIndicatorButtonClass(const std::wstring& className) { return className == kIndicatorButtonClass; }

std::wstring removeInvisibleMarks(const std::wstring& name) {
    std::wstring text;
    // The result is never longer than the input, so one reservation is enough.
    text.reserve(name.size());
    for (wchar_t c : name) {
        if (!isInvisibleMark(c)) text.push_back(c);
    }
    return text;
}

// Example: a text of only private-use glyphs gives false without the test ever being asked.
bool hasLetter(const std::wstring& text, LetterTest isLetter) {
    for (wchar_t c : text) {
        if (!isPrivateUse(c) && isLetter(c)) return true;
    }
    return false;
}

ButtonLines findButtonLines(const std::vector<TextChildRecord>& subtree, LetterTest isLetter) {
    // One walk gathers the button's own lines and the deeper ones apart.
    ButtonLines own;
    ButtonLines deeper;
    for (size_t i = 0; i < subtree.size(); ++i) {
        const TextChildRecord& record = subtree[i];
        // Only records with the text-block automation id can become lines.
        if (record.automationId != kIndicatorTextBlockId) continue;
        std::wstring text = removeInvisibleMarks(record.name);
        // Marks are stripped before the empty check, so a name made only of marks is skipped.
        if (!hasArea(record.rect) || text.empty() || !hasLetter(text, isLetter)) continue;
        ButtonLines& found = record.depth <= 1 ? own : deeper;
        // The style source is the first qualifying record in its own group, not in the whole
        // subtree.
        if (found.lines.empty()) found.styleSource = i;
        found.lines.push_back({std::move(text), record.rect});
    }
    // Example: no depth-1 line but two depth-2 lines gives the deeper pair; a single depth-1 line
    // discards every deeper one.
    return own.lines.empty() ? deeper : own;
}

void sortLinesByTop(std::vector<LineRecord>& lines) {
    // A stable sort keeps lines with the same top in children order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const LineRecord& a, const LineRecord& b) { return a.rect.top < b.rect.top; });
}

std::wstring joinLineTexts(const std::vector<LineRecord>& lines) {
    std::wstring joined;
    for (const LineRecord& line : lines) {
        joined += line.text;
        joined += L'\n';
    }
    return joined;
}

// Example: with the same text, cachedTick 1000 and now 3999, the difference is 2999, so no read is
// due; at 4000 one is due. A clock behind cachedTick wraps the unsigned difference to a huge
// value, which also makes a read due.
bool styleReadDue(const std::wstring& cachedText, uint64_t cachedTick, const std::wstring& joinedText, uint64_t now) {
    return joinedText != cachedText || now - cachedTick >= kStyleRereadMs;
}

// Zero is taken as unreported, and the standard 96 stands in.
uint32_t dpiOrDefault(uint32_t reportedDpi) { return reportedDpi == 0 ? kDefaultDpi : reportedDpi; }
