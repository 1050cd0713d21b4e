#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/registry_text.h"

namespace {

TEST(RegistryText, OnlyPlainStringsCountAndTheTextEndsAtItsFirstNull) {
    const wchar_t data[] = L"C:\\Tools\\%USERNAME%\0rest";
    EXPECT_EQ(StringValueText(kRegistryString, data, sizeof(data)), std::optional<std::wstring>(L"C:\\Tools\\%USERNAME%"));
    // An expandable string is another type, not a string to expand.
    EXPECT_EQ(StringValueText(kRegistryExpandString, data, sizeof(data)), std::nullopt);
    EXPECT_EQ(StringValueText(4 /* REG_DWORD */, data, 4), std::nullopt);
    EXPECT_EQ(StringValueText(7 /* REG_MULTI_SZ */, data, sizeof(data)), std::nullopt);
    // Stored without its terminator, or with an odd byte at the end.
    constexpr size_t kTwoUnits = 2 * sizeof(wchar_t);
    EXPECT_EQ(StringValueText(kRegistryString, L"enru", kTwoUnits), std::optional<std::wstring>(L"en"));
    EXPECT_EQ(StringValueText(kRegistryString, L"enru", kTwoUnits + 1), std::optional<std::wstring>(L"en"));
    EXPECT_EQ(StringValueText(kRegistryString, nullptr, 0), std::optional<std::wstring>(L""));
}

}  // namespace
