/*
 * Extracts a plain registry string from raw value data, refusing every other type and cutting the
 * text at its first null.
 */
#include "settings/registry_text.h"

#include <algorithm>

std::optional<std::wstring> StringValueText(uint32_t type, const wchar_t* data, size_t bytes) {
    if (type != kRegistryString) return std::nullopt;
    const size_t units = data ? bytes / sizeof(wchar_t) : 0;
    return std::wstring(data, std::find(data, data + units, L'\0'));
}
