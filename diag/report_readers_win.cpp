/*
 * Turns registry values and BSTRs into report strings, with kMissingValue wherever a value cannot
 * be read as expected.
 */
#include "diag/report_readers_win.h"

#include "diag/report_text.h"

namespace {
constexpr DWORD kRegistryTextBytes = 1024;
}

std::wstring ReadRegistryString(HKEY root, const wchar_t* subkey, const wchar_t* valueName) {
    // 512 units: RegGetValueW fails on a longer string, and the value then reads as missing.
    wchar_t buffer[kRegistryTextBytes / sizeof(wchar_t)] = {};
    DWORD size = sizeof buffer;
    DWORD type = REG_NONE;
    // Unexpanded, so that an expandable string is seen as the other type it is.
    if (RegGetValueW(root, subkey, valueName, RRF_RT_ANY | RRF_NOEXPAND, &type, buffer, &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return kMissingValue;
    }
    // Ends the last unit with a terminator in case the stored string lacks one.
    buffer[kRegistryTextBytes / sizeof(wchar_t) - 1] = L'\0';
    return buffer;
}

std::wstring ReadRegistryDword(HKEY root, const wchar_t* subkey, const wchar_t* valueName) {
    DWORD value = 0;
    DWORD size = sizeof value;
    // RRF_RT_REG_DWORD makes any other type fail, so such a value prints as missing too.
    if (RegGetValueW(root, subkey, valueName, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
        return kMissingValue;
    }
    return std::to_wstring(value);
}

std::wstring TakeBstr(BSTR value) {
    if (!value) return {};
    std::wstring text(value, SysStringLen(value));
    SysFreeString(value);
    return text;
}
