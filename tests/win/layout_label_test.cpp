#include <gtest/gtest.h>
#include <windows.h>

#include "layout/layout_choice.h"
#include "layout/layout_label.h"

TEST(MakeLayoutLabel, TakesTheNativeNameElseTheHexLanguageId) {
    struct Case {
        uint16_t languageId;
        const wchar_t* label;
    };
    const Case cases[] = {
        {0x0409, L"ENG"},                 // English
        {0x0419, L"\u0420\u0423\u0421"},  // русский -> РУС
        {0x0422, L"\u0423\u041A\u0420"},  // українська -> УКР
        // Language ids without a locale name (Wine names 0x0000 and 0x1000
        // "en-US", so those cannot show the fallback).
        {0x0BFF, L"0BFF"},
        {0x00FF, L"00FF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeLayoutLabel(c.languageId), c.label) << std::hex << "language 0x" << c.languageId;
}

TEST(MakeLayoutLabel, IsTheSameForLayoutsOfOneLanguage) {
    const uintptr_t pairs[][2] = {
        {0x04090409, 0xF0020409},  // US and US Dvorak
        {0x04190419, 0xF0080419},  // Russian and Russian typewriter
    };
    for (const auto& pair : pairs) {
        const std::wstring first = MakeLayoutLabel(LayoutLanguageId(pair[0]));
        EXPECT_EQ(first, MakeLayoutLabel(LayoutLanguageId(pair[1])));
        EXPECT_EQ(first.size(), 3u);
    }
}
