#include "diag/report_text.h"

#include <cstdio>

namespace {
constexpr size_t kMaxTextUnits = 100;

std::wstring Widen(const char* ascii) { return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii)); }
}  // namespace

void DiagnosticsReport::AppendLine(const std::wstring& line) {
    text += line;
    text += L"\r\n";
}

std::wstring FormatRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Width and height in 64 bits: the extreme rectangles of a 32-bit RECT
    // would overflow.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "[%ld,%ld %lldx%lld]", static_cast<long>(left), static_cast<long>(top),
                  static_cast<long long>(right) - left, static_cast<long long>(bottom) - top);
    return Widen(buffer);
}

std::wstring FormatRect(const ReportRect& rect) { return FormatRect(rect.left, rect.top, rect.right, rect.bottom); }

std::wstring FormatHex(uint64_t value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%08llX", static_cast<unsigned long long>(value));
    return Widen(buffer);
}

std::wstring SanitizeReportText(std::wstring text) {
    for (wchar_t& unit : text) {
        if (unit == L'\t' || unit == L'\n' || unit == L'\r') unit = L' ';
    }
    if (text.size() > kMaxTextUnits) {
        text.resize(kMaxTextUnits);
        text += L'\u2026';
    }
    return text;
}
