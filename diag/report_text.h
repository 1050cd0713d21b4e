#pragma once
#include <cstdint>
#include <string>

// The report's missing-value mark (EM DASH), put in place of any value that
// could not be read.
inline constexpr wchar_t kMissingValue[] = L"\u2014";

// The diagnostics report while it is built: its text and the element budget
// of the tree dump in progress.
struct DiagnosticsReport {
    std::wstring text;
    int32_t elementCount = 0;

    // Appends the line and its CR LF; the only way the text grows.
    void AppendLine(const std::wstring& line);
};

// A screen rectangle (left, top, right, bottom), as RECT holds it.
struct ReportRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// "[left,top widthxheight]", all signed decimal.
std::wstring FormatRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
std::wstring FormatRect(const ReportRect& rect);

// Upper-case hexadecimal, at least eight digits, all significant ones beyond.
std::wstring FormatHex(uint64_t value);

// TAB, CR and LF become spaces; a text longer than 100 units keeps its first
// 100 and gets "…".
std::wstring SanitizeReportText(std::wstring text);
