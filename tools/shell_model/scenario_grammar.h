#pragma once
#include <string>
#include <vector>

#include "tools/shell_model/scenario_parser.h"

// The pieces the statement grammars share (scenario_words.cpp), and the
// grammar of each statement kind: a taskbar line (scenario_taskbar_line.cpp),
// an element line (scenario_element_line.cpp), a monitor line
// (scenario_monitor_line.cpp).

namespace fakeshell {

std::wstring LineError(int line, const std::wstring& message);
// A bare `key` (true) or `key=0|1`.
bool ParseBool(const Token& token, bool& value, std::wstring& error);
// A string value; the bare word null gives a null text.
bool SetText(OptionalText& target, const Token& token, std::wstring& error);

// The words after `taskbar` (tokens[0]); on success `taskbar` holds the
// taskbar and its root element.
bool ParseTaskbarTokens(const std::vector<Token>& tokens, Taskbar& taskbar, std::wstring& error);
// The words after `element` (tokens[0]), `ref` included.
bool ParseElementTokens(const std::vector<Token>& tokens, Element& element, std::wstring& error);
// The words after `monitor` (tokens[0]).
bool ParseMonitorTokens(const std::vector<Token>& tokens, Monitor& monitor, std::wstring& error);

}  // namespace fakeshell
