#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Registry value types, as the registry API numbers them.
constexpr uint32_t kRegistryString = 1;          // REG_SZ
constexpr uint32_t kRegistryExpandString = 2;    // REG_EXPAND_SZ

// The text of a value read without expansion: only a plain string counts
// (an expandable string reads as missing, as any other type); the text ends
// at its first null or at the data's end.
std::optional<std::wstring> StringValueText(uint32_t type, const wchar_t* data, size_t bytes);
