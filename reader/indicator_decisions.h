#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reader/element_rect.h"

// Decisions of the primary indicator scan, over values read from the UI
// Automation cache.

inline constexpr wchar_t kIndicatorButtonClass[] = L"SystemTray.NormalButton";
inline constexpr wchar_t kIndicatorTextBlockId[] = L"InnerTextBlock";
inline constexpr uint64_t kStyleRereadMs = 3000;
inline constexpr uint32_t kDefaultDpi = 96;

// Whether one UTF-16 code unit is a letter; the product asks the system's
// character-type table.
using LetterTest = bool (*)(wchar_t);

// An element below a tray button, from the button's cached subtree: depth 1
// for the button's children, 2 for their children and so on.
struct TextChildRecord {
    std::wstring automationId;
    std::wstring name;
    ElementRect rect;
    int depth = 1;
};

struct LineRecord {
    std::wstring text;
    ElementRect rect;
};

struct ButtonLines {
    std::vector<LineRecord> lines;  // in children order
    size_t styleSource = 0;         // index of the record that gave the first line
};

bool isIndicatorButtonClass(const std::wstring& className);

// Drops the zero-width and directional marks U+200B..U+200F and U+202A..U+202E.
std::wstring removeInvisibleMarks(const std::wstring& name);

// Private-use glyphs (U+E000..U+F8FF) are icons, never letters, and are not
// put to the test.
bool hasLetter(const std::wstring& text, LetterTest isLetter);

// The lines of one tray button from its cached subtree in document order:
// its own text blocks (depth 1) when any of them is a line; otherwise the
// text blocks deeper down, where a wrapper element stands between the button
// and its text block. styleSource indexes `subtree`.
ButtonLines findButtonLines(const std::vector<TextChildRecord>& subtree, LetterTest isLetter);

// The text blocks among a tray button's children (depth 1) that qualify as
// indicator lines.
inline ButtonLines collectButtonLines(const std::vector<TextChildRecord>& children, LetterTest isLetter) {
    return findButtonLines(children, isLetter);
}

// Top to bottom; lines with the same top keep their order.
void sortLinesByTop(std::vector<LineRecord>& lines);

// Every text followed by a line feed.
std::wstring joinLineTexts(const std::vector<LineRecord>& lines);

// The text attributes are read live at most once per kStyleRereadMs while the
// texts stay the same.
bool styleReadDue(const std::wstring& cachedText, uint64_t cachedTick, const std::wstring& joinedText, uint64_t now);

uint32_t dpiOrDefault(uint32_t reportedDpi);
