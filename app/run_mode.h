#pragma once
#include <string_view>

enum class RunMode { Normal, Diagnostics, Uninstall };

// Case-sensitive substring search: "--dump" wins over "--uninstall", and a
// switch inside a longer word still counts.
RunMode SelectRunMode(std::wstring_view commandLine);
