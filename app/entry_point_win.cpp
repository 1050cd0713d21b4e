#include "app/entry_point.h"

#include "app/run_mode.h"

int RunEntryPoint(HINSTANCE, const wchar_t* commandLine) {
    switch (SelectRunMode(commandLine ? commandLine : L"")) {
    case RunMode::Diagnostics: return 0;
    case RunMode::Uninstall: return 0;
    case RunMode::Normal: break;
    }
    return 0;
}
