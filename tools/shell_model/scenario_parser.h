#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/shell_model/model.h"

// Reading of scenario text and of the fake shell's commands. The language is
// described at the top of scenario_parser.cpp, in the file of each statement
// kind (scenario_*_line.cpp) and in tools/fake_shell/README.md.

namespace fakeshell {

// One word of a line: `key`, `key=value`, `key="quoted value"` or `"text"`.
struct Token {
    std::wstring key;
    std::wstring value;
    bool hasValue = false;
    bool quoted = false;
};

bool Tokenize(const std::wstring& line, std::vector<Token>& tokens, std::wstring& error);

// Parses taskbar lines with their indented element lines; the taskbars are
// appended to `out`. Errors name the line (counted from firstLine).
bool ParseScenario(const std::wstring& text, std::vector<Taskbar>& out, std::wstring& error,
                   int firstLine = 1);

// Reads the scenario's `monitor` lines (ParseScenario passes over them).
bool ParseScenarioMonitors(const std::wstring& text, std::vector<Monitor>& out, std::wstring& error);

// Applies one `key=value` element attribute (all but `ref`).
bool ApplyElementAttribute(Element& element, const Token& token, std::wstring& error);

bool ParseRect(const std::wstring& text, RECT& rect);
bool ParseInt(const std::wstring& text, int64_t& value);
// A comma-separated list of connect, search, property, pattern, text, walk,
// all, none.
bool ParseOperations(const std::wstring& text, uint32_t& operations);
// A HRESULT in hex (0x80004005) or decimal, or `none` for 0.
bool ParseHresult(const std::wstring& text, int32_t& hr);

// Text of a scenario file: UTF-8 (with or without byte-order mark) or UTF-16
// with a byte-order mark.
std::wstring DecodeScenarioBytes(const std::vector<uint8_t>& bytes);

}  // namespace fakeshell
