/*
 * Picks the run mode by searching the whole command line for each switch in a fixed order.
 */
#include "app/run_mode.h"

RunMode SelectRunMode(std::wstring_view commandLine) {
    if (commandLine.find(L"--dump") != std::wstring_view::npos) return RunMode::Diagnostics;
    if (commandLine.find(L"--uninstall") != std::wstring_view::npos) return RunMode::Uninstall;
    if (commandLine.find(L"--quit") != std::wstring_view::npos) return RunMode::Quit;
    return RunMode::Normal;
}
