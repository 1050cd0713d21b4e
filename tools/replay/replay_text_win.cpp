/*
 * Moves text between the runner's wide strings and files or the terminal. ReadText loads a whole
 * file and decodes it as the fake shell decodes scenarios, and Lines splits the result. Print and
 * Fail write UTF-8 lines to standard output and standard error. ReportRect and DisplayQuote format
 * values for those lines.
 */
#include "tools/replay/replay_text_win.h"

#include <cstdio>

#include "tools/shell_model/scenario_parser.h"

namespace replay {

// Two passes: the first call only measures the UTF-8 size, and the second fills the buffer. Empty
// text, or a failed measure, gives an empty string.
std::string Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                            nullptr);
    return bytes;
}

void Print(const std::wstring& line) {
    std::fputs((Utf8(line) + "\n").c_str(), stdout);
    // Flushed after every line so that a process reading the pipe sees each line at once, not when
    // the buffer fills.
    std::fflush(stdout);
}

std::optional<std::wstring> ReadText(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<uint8_t> bytes(GetFileSize(file, nullptr));
    DWORD read = 0;
    // An empty file skips ReadFile and decodes as zero bytes.
    const BOOL ok = bytes.empty() || ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    if (!ok) return std::nullopt;
    // Only the bytes ReadFile actually delivered are decoded.
    bytes.resize(read);
    return fakeshell::DecodeScenarioBytes(bytes);
}

std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        // A final LF adds no empty line. For example, "a\r\n\nb" gives "a", "" and "b".
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::wstring ReportRect(const RECT& r) {
    return L"[" + std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L" " + std::to_wstring(r.right - r.left) +
           L"x" + std::to_wstring(r.bottom - r.top) + L"]";
}

std::wstring DisplayQuote(const std::wstring& text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
                             (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
                             (c >= 0x2066 && c <= 0x2069) || (c >= 0xD800 && c <= 0xDFFF);
        if (c == L'"' || c == L'\\') {
            out += L'\\';
            out += c;
        } else if (control) {
            wchar_t escape[8];
            swprintf(escape, 8, L"\\u%04X", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + L"\"";
}

// Returns 1 so that wmain can end with "return Fail(...)".
int Fail(const std::wstring& message) {
    std::fputs(("replay: " + Utf8(message) + "\n").c_str(), stderr);
    return 1;
}

}  // namespace replay
