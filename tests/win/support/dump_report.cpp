/*
 * Helpers shared by the report tests. They format handles and rectangles as the report prints
 * them, handle files and folders in the scratch APPDATA, and decode and split the report into
 * lines. They also cut out a taskbar's section, its UI Automation lines or its tail, and compare
 * lines with ExpectLines, which takes exact text or a whole-line regex.
 */
#include "support/dump_report.h"

#include <algorithm>
#include <regex>

namespace dumptest {

std::wstring Hex(const void* handle) {
    wchar_t text[24];
    // At least eight uppercase hex digits, zero-padded: a handle of 0x1A2B prints as "00001A2B",
    // and wider values print in full.
    swprintf(text, 24, L"%08llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
    return text;
}

// Left and top, then width x height: {10,20,110,70} gives "[10,20 100x50]".
std::wstring Rect(const RECT& r) {
    return L"[" + std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L" " + std::to_wstring(r.right - r.left) +
           L"x" + std::to_wstring(r.bottom - r.top) + L"]";
}

std::wstring MonitorRectOf(HWND window) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    // MONITOR_DEFAULTTONEAREST means a window lying off every monitor still yields the nearest
    // monitor's rectangle.
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    return Rect(info.rcMonitor);
}

// Deletes files and recurses into subfolders, ignoring each failure. Only the removal of `path`
// itself decides the result, and that fails if anything inside was left behind or the folder did
// not exist.
bool DeleteTree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring full = path + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteTree(full);
            } else {
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return RemoveDirectoryW(path.c_str()) != FALSE;
}
std::wstring ReportPathIn(const std::wstring& appData) { return appData + L"\\" + kReportFolder + L"\\" + kReportName; }

std::optional<std::string> ReadBytes(const std::wstring& path) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    const UniqueKernelHandle owned(file);
    // The buffer is sized from the file's size at open time, and then cut down to what ReadFile
    // actually delivered.
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    // An empty file skips ReadFile and comes back as an empty string, not nullopt.
    if (!bytes.empty() && !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
        return std::nullopt;
    bytes.resize(read);
    return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const UniqueKernelHandle owned(file);
    DWORD written = 0;
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != FALSE;
}

std::wstring FromUtf8(const std::string& bytes) {
    const int units =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    // MB_ERR_INVALID_CHARS makes any invalid UTF-8 return 0 units, so a malformed report decodes
    // to an empty string.
    std::wstring text(static_cast<size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0) {
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                            units);
    }
    return text;
}
std::vector<std::wstring> SplitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    // Each CR LF closes one line. "a\r\nb\r\n" gives "a" and "b" and leaves start at 6, the text's
    // size. Text after the last CR LF is dropped and makes the check below fail.
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "the report ends with CR LF";
    return lines;
}

UniqueWindow CreateChild(HWND parent, int x, int y, int width, int height, bool visible) {
    return UniqueWindow(CreateWindowExW(0, kChildClass, L"", WS_CHILD | (visible ? WS_VISIBLE : 0), x, y, width, height,
                                        parent, nullptr, GetModuleHandleW(nullptr), nullptr));
}

std::vector<HWND> SecondaryTaskbarsInSearchOrder() {
    std::vector<HWND> found;
    // Passing the previous match as the start continues the search after it among top-level
    // windows, so each window is visited once.
    for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, L"Shell_SecondaryTrayWnd", nullptr)) != nullptr;) {
        found.push_back(w);
    }
    return found;
}

// Two spaces per level plus two: depth 0 is indented 2 spaces, depth 2 is indented 6.
std::wstring Line(int depth, const std::wstring& rest) { return std::wstring(2 * (depth + 1), L' ') + rest; }
void ExpectLines(const std::vector<std::wstring>& actual, const std::vector<Expected>& expected) {
    // Pairs are compared only up to the shorter list. A length mismatch is then reported once by
    // the size check below.
    for (size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
        if (expected[i].pattern) {
            EXPECT_TRUE(std::regex_match(actual[i], std::wregex(expected[i].text)))
                << "line " << i + 1 << ": " << testing::PrintToString(actual[i]);
        } else {
            EXPECT_EQ(actual[i], expected[i].text) << "line " << i + 1;
        }
    }
    EXPECT_EQ(actual.size(), expected.size());
}
std::vector<std::wstring> SectionOf(const std::vector<std::wstring>& report, HWND taskbar) {
    // A header is a line starting "== Shell_" that holds the handle as " <hex> [". The section
    // includes the blank line that ends it, runs to the end of the report if there is none, and is
    // empty when no header matches.
    const std::wstring mark = L" " + Hex(taskbar) + L" [";
    for (size_t i = 0; i < report.size(); ++i) {
        if (report[i].rfind(L"== Shell_", 0) == 0 && report[i].find(mark) != std::wstring::npos) {
            std::vector<std::wstring> section;
            for (size_t j = i; j < report.size(); ++j) {
                section.push_back(report[j]);
                if (report[j].empty()) break;
            }
            return section;
        }
    }
    return {};
}

std::vector<std::wstring> ElementLines(const std::vector<std::wstring>& section) {
    std::vector<std::wstring> lines;
    bool inTree = false;
    for (const std::wstring& line : section) {
        // Lines after the "-- UI Automation --" marker, without the marker and without blank
        // lines.
        if (line == L"-- UI Automation --") {
            inTree = true;
        } else if (inTree && !line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<std::wstring> LastLines(const std::vector<std::wstring>& section, size_t count) {
    // Clamping with min keeps the start iterator from going before begin when the section is
    // shorter than count.
    return {section.end() - static_cast<std::ptrdiff_t>(std::min(section.size(), count)), section.end()};
}

}  // namespace dumptest
