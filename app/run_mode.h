#pragma once
#include <string_view>

enum class RunMode { Normal, Diagnostics, Uninstall, Quit };

// Case-sensitive substring search: "--dump" wins over "--uninstall", which
// wins over "--quit", and a switch inside a longer word still counts.
RunMode SelectRunMode(std::wstring_view commandLine);
