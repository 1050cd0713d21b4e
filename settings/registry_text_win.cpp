/*
 * Reads a REG_SZ value by asking its size, then reading into a buffer one unit larger, trying
 * again up to three times when the value grows between the two calls.
 */
#include "settings/registry_text_win.h"

#include <vector>

#include "settings/registry_text.h"

namespace {
constexpr int kSizeChangeRetries = 3;
}

std::optional<std::wstring> ReadRegistryText(HKEY root, const wchar_t* subkey, const wchar_t* name) {
    constexpr DWORD kFlags = RRF_RT_ANY | RRF_NOEXPAND;
    for (int attempt = 0; attempt < kSizeChangeRetries; ++attempt) {
        DWORD type = 0, size = 0;
        if (RegGetValueW(root, subkey, name, kFlags, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
        // The type is checked on the size query, so an expandable or other value is never read.
        if (type != REG_SZ) return std::nullopt;
        // The extra unit keeps a null at the end even when the stored data has none.
        std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        const LSTATUS status = RegGetValueW(root, subkey, name, kFlags, &type, data.data(), &size);
        if (status == ERROR_MORE_DATA) continue;  // the value grew meanwhile
        if (status != ERROR_SUCCESS) return std::nullopt;
        return StringValueText(type, data.data(), size);
    }
    return std::nullopt;
}
