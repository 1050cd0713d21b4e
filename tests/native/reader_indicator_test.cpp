/*
 * Tests the pure decisions used to read the text lines, such as ENG or РУС, of the taskbar's
 * indicator button. Children or a cached subtree come in as records of automation id, name,
 * rectangle and depth. Lines are kept only from text blocks that have a letter and a positive-size
 * rectangle, cleaned of invisible marks, then sorted by top and joined. Separate checks say when
 * the style is due to be read again and fill in an unknown DPI. The letter test is passed in, so
 * the tests supply their own.
 */
#include "reader/indicator_decisions.h"

#include <gtest/gtest.h>

namespace {
// Stand-in for the system's character table: Latin and Cyrillic letters.
bool latinOrCyrillic(wchar_t c) {
    // The range 0x0410 to 0x044F spans А through я; Ё and ё lie outside it and would count as no
    // letter.
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= 0x0410 && c <= 0x044F);
}

// Says yes to everything, so that only the private-use rule can refuse.
bool anything(wchar_t) { return true; }

// The automation id must equal kIndicatorTextBlockId exactly, as the RejectsBlocksThatAreNotLines
// cases show.
TextChildRecord textBlock(std::wstring name, ElementRect rect) {
    return {kIndicatorTextBlockId, std::move(name), rect};
}

const ElementRect kLineRect{1700, 1040, 1730, 1060};
}  // namespace

TEST(IndicatorButtonClass, MatchesExactlyOnly) {
    // Only the exact, case-sensitive class name matches; longer, shorter, lowercased and empty
    // names do not.
    EXPECT_TRUE(isIndicatorButtonClass(L"SystemTray.NormalButton"));
    EXPECT_FALSE(isIndicatorButtonClass(L"SystemTray.NormalButton2"));
    EXPECT_FALSE(isIndicatorButtonClass(L"SystemTray.NormalButto"));
    EXPECT_FALSE(isIndicatorButtonClass(L"systemtray.normalbutton"));
    EXPECT_FALSE(isIndicatorButtonClass(L""));
}

TEST(RemoveInvisibleMarks, DropsZeroWidthAndDirectionalMarksOnly) {
    struct Case { std::wstring name; std::wstring text; };
    // The marks removed are U+200B to U+200F and U+202A to U+202E. The neighbours U+200A, U+2010,
    // U+2029 and U+202F, as well as spaces and a private-use glyph, stay.
    const Case cases[] = {
        {L"\x200E" L"ENG", L"ENG"},
        {L"\x200B\x200C\x200D\x200E\x200F", L""},
        {L"\x202A\x202B" L"РУС\x202C\x202D\x202E", L"РУС"},
        // Neighbours of both ranges, spaces and icon glyphs stay.
        {L"\x200A\x2010\x2029\x202F", L"\x200A\x2010\x2029\x202F"},
        {L" EN G \xE001", L" EN G \xE001"},
    };
    for (const Case& c : cases) EXPECT_EQ(removeInvisibleMarks(c.name), c.text) << testing::PrintToString(c.name);
}

TEST(HasLetter, SkipsPrivateUseGlyphs) {
    EXPECT_TRUE(hasLetter(L"ENG", latinOrCyrillic));
    EXPECT_TRUE(hasLetter(L"12 ру", latinOrCyrillic));
    EXPECT_FALSE(hasLetter(L"12:45", latinOrCyrillic));
    EXPECT_FALSE(hasLetter(L"", latinOrCyrillic));
    // U+E000 to U+F8FF is the private-use area; its glyphs never count as letters even when the
    // classifier accepts them. U+F900, just past that area, does count, and so does the lone
    // U+DFFF.
    EXPECT_FALSE(hasLetter(L"\xE000\xE7E8\xF8FF", anything));
    EXPECT_TRUE(hasLetter(L"\xE000\xF900", anything));
    EXPECT_TRUE(hasLetter(L"\xDFFF", anything));
}

TEST(CollectButtonLines, KeepsQualifyingTextBlocksInChildrenOrder) {
    // Of the five children, only INTL and ENG survive: Icon is no text block, the glyph has no
    // letter and US has no width. Survivors keep their order in the list, not their top order.
    const std::vector<TextChildRecord> children = {
        {L"Icon", L"ENG", kLineRect},                          // not a text block
        textBlock(L"\xE88A", {1700, 1020, 1730, 1035}),        // icon glyph only
        textBlock(L"INTL", {1700, 1060, 1730, 1080}),
        textBlock(L"ENG", {1700, 1040, 1730, 1060}),
        textBlock(L"US", {1700, 1080, 1700, 1090}),            // no width
    };
    const ButtonLines result = collectButtonLines(children, latinOrCyrillic);
    ASSERT_EQ(result.lines.size(), 2u);
    EXPECT_EQ(result.lines[0].text, L"INTL");
    EXPECT_EQ(result.lines[1].text, L"ENG");
    EXPECT_EQ(result.lines[1].rect, (ElementRect{1700, 1040, 1730, 1060}));
    // styleSource is the input index of the first kept line, and INTL sits at index 2.
    EXPECT_EQ(result.styleSource, 2u);
}

// Each child on its own must yield no line. The reasons are: no letter once marks are removed, an
// empty name, an empty, inverted or zero-height rectangle, or an id that differs.
TEST(CollectButtonLines, RejectsBlocksThatAreNotLines) {
    struct Case { const char* what; TextChildRecord child; };
    const Case cases[] = {
        {"digits and punctuation", textBlock(L"12:45", kLineRect)},
        {"private-use glyphs", textBlock(L"\xE000\xF8FF", kLineRect)},
        {"marks only", textBlock(L"\x200E\x202C", kLineRect)},
        {"empty name", textBlock(L"", kLineRect)},
        {"empty rectangle", textBlock(L"ENG", {})},
        {"inverted horizontally", textBlock(L"ENG", {1730, 1040, 1700, 1060})},
        {"inverted vertically", textBlock(L"ENG", {1700, 1060, 1730, 1040})},
        {"no height", textBlock(L"ENG", {1700, 1040, 1730, 1040})},
        {"automation id differs in case", {L"innerTextBlock", L"ENG", kLineRect}},
        {"automation id with more", {L"InnerTextBlock2", L"ENG", kLineRect}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(collectButtonLines({c.child}, latinOrCyrillic).lines.empty()) << c.what;
    }
}

TEST(CollectButtonLines, PublishesTextWithoutMarks) {
    // The marks are stripped from the published text, and styleSource 0 points at the only child.
    const ButtonLines result = collectButtonLines({textBlock(L"\x200E" L"РУС\x200F", kLineRect)}, latinOrCyrillic);
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_EQ(result.lines[0].text, L"РУС");
    EXPECT_EQ(result.styleSource, 0u);
}

TEST(FindButtonLines, OwnTextBlocksFirstThenDeeperOnes) {
    const auto block = [](int depth, std::wstring name, ElementRect rect) {
        // Depth counts levels below the button, so 1 is a direct child.
        return TextChildRecord{kIndicatorTextBlockId, std::move(name), rect, depth};
    };
    const auto wrapper = [](int depth) { return TextChildRecord{L"LanguageInnerTextBlock", L"", {}, depth}; };
    const ElementRect upper{1700, 1036, 1730, 1054};
    const ElementRect lower{1700, 1056, 1730, 1074};
    struct Case {
        const char* what;
        std::vector<TextChildRecord> subtree;
        std::vector<std::wstring> texts;  // in subtree order
        size_t styleSource;
    };
    // The cases require that if any direct child is a line, only direct-child lines are returned;
    // otherwise every qualifying deeper block is returned, in subtree order. A text with a line
    // feed inside stays one line, and styleSource is the subtree index of the first returned line.
    const Case cases[] = {
        {"one block, the button's child", {block(1, L"ENG", upper)}, {L"ENG"}, 0},
        {"one block below a wrapper", {wrapper(1), block(2, L"ENG\nUS", upper)}, {L"ENG\nUS"}, 1},
        {"two levels of wrappers", {wrapper(1), wrapper(2), block(3, L"\x200E" L"РУС", lower)}, {L"РУС"}, 2},
        // A line among the children wins: deeper blocks are not looked at.
        {"a child line hides deeper blocks", {wrapper(1), block(2, L"DEU", upper), block(1, L"ENG", lower)},
         {L"ENG"}, 2},
        // A child that is no line (an icon glyph) does not stop the deeper search.
        {"glyph child, line below the wrapper", {block(1, L"\xE986", upper), wrapper(1), block(2, L"ENG", lower)},
         {L"ENG"}, 2},
        {"two deeper lines keep their order", {wrapper(1), block(2, L"US", lower), wrapper(1), block(2, L"ENG", upper)},
         {L"US", L"ENG"}, 1},
        {"image only", {TextChildRecord{L"Image", L"", upper, 1}, wrapper(2)}, {}, 0},
        {"deeper block that is no line", {wrapper(1), block(2, L"12:45", upper), block(3, L"ENG", {})}, {}, 0},
        {"nothing cached", {}, {}, 0},
    };
    for (const Case& c : cases) {
        const ButtonLines found = findButtonLines(c.subtree, latinOrCyrillic);
        std::vector<std::wstring> texts;
        for (const LineRecord& line : found.lines) texts.push_back(line.text);
        EXPECT_EQ(texts, c.texts) << c.what;
        // When no line is found, styleSource is not checked.
        if (!c.texts.empty()) {
            EXPECT_EQ(found.styleSource, c.styleSource) << c.what;
        }
    }
}

TEST(SortLinesByTop, IsStableForEqualTops) {
    // b1, b2 and b3 share top 20 and differ only in left or bottom. Only the top orders them, and
    // ties keep their input order.
    std::vector<LineRecord> lines = {
        {L"c", {0, 30, 10, 40}}, {L"a", {0, 10, 10, 20}}, {L"b1", {0, 20, 10, 30}}, {L"b2", {5, 20, 10, 30}},
        {L"b3", {0, 20, 10, 25}},
    };
    sortLinesByTop(lines);
    std::vector<std::wstring> order;
    for (const LineRecord& line : lines) order.push_back(line.text);
    EXPECT_EQ(order, (std::vector<std::wstring>{L"a", L"b1", L"b2", L"b3", L"c"}));
}

TEST(JoinLineTexts, EndsEveryLineWithLineFeed) {
    EXPECT_EQ(joinLineTexts({{L"ENG", kLineRect}}), L"ENG\n");
    // Every line, the last one too, ends with a line feed. So the two lines EN and G give EN, LF,
    // G, LF, which differs from ENG, LF.
    EXPECT_EQ(joinLineTexts({{L"ENG", kLineRect}, {L"US", kLineRect}}), L"ENG\nUS\n");
    // Splitting a text into lines changes it.
    EXPECT_NE(joinLineTexts({{L"EN", kLineRect}, {L"G", kLineRect}}), joinLineTexts({{L"ENG", kLineRect}}));
}

TEST(StyleReadDue, OncePerPeriodWhileTextsStayTheSame) {
    struct Case { const wchar_t* cachedText; uint64_t cachedTick; const wchar_t* joined; uint64_t now; bool due; };
    // A read is due when the joined text differs from the cached one, or once 3000 ticks have
    // passed since the cached tick. For example, with the text cached at 1000, now 3999 is not due
    // and 4000 is. An empty cache differs from any text, so it is due at once.
    const Case cases[] = {
        {L"", 0, L"ENG\n", 0, true},              // nothing read yet
        {L"", 0, L"ENG\n", 2999, true},
        {L"ENG\n", 1000, L"ENG\n", 1000, false},
        {L"ENG\n", 1000, L"ENG\n", 3999, false},
        {L"ENG\n", 1000, L"ENG\n", 4000, true},
        {L"ENG\n", 1000, L"РУС\n", 1001, true},   // changed text: at once
        {L"ENG\n", 1000, L"ENG\nUS\n", 1001, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(styleReadDue(c.cachedText, c.cachedTick, c.joined, c.now), c.due)
            << testing::PrintToString(std::wstring(c.joined)) << " at " << c.now;
    }
}

TEST(DpiOrDefault, ZeroMeans96) {
    // 0 becomes 96, and any other value passes through.
    EXPECT_EQ(dpiOrDefault(0), 96u);
    EXPECT_EQ(dpiOrDefault(144), 144u);
}
