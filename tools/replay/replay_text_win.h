#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// Text in and out of the replay runner: files as the fake shell reads them,
// lines for a person's terminal.
namespace replay {

std::string Utf8(const std::wstring& text);
// One line on standard output, in UTF-8.
void Print(const std::wstring& line);
std::optional<std::wstring> ReadText(const std::wstring& path);
// The lines of a text, without their LF or CR LF.
std::vector<std::wstring> Lines(const std::wstring& text);
// "[left,top widthxheight]", as the report writes rectangles.
std::wstring ReportRect(const RECT& r);
// A string for a person's terminal: quoted, in its own letters, with control
// and direction characters (which could rewrite the terminal or the line)
// escaped.
std::wstring DisplayQuote(const std::wstring& text);
// "replay: " and the message on standard error; 1.
int Fail(const std::wstring& message);

}  // namespace replay
