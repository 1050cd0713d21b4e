#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "support/fake_shell.h"
#include "tools/shell_model/model.h"
#include "tools/replay/replay_desktop_win.h"
#include "tools/replay/replay_indicator_win.h"
#include "tools/replay/replay_overlays_win.h"

// What the replay prints at the end of a run: one line per overlay, with the
// overlay the user saw beside it when the report has one; for each secondary
// taskbar without an overlay, why; nothing as a result that depends on a
// part of the report that was cut.
namespace replay {

struct RunResult {
    std::vector<OverlayView> overlays;
    std::wstring texts;   // " \"line\"" per text line, escaped
    std::wstring source;  // where the text comes from
    UINT dpi = 0;         // the DPI of every window of the test desktop
    const IndicatorReading* reading = nullptr;  // secondaries in the order of the desktop's taskbars
    const std::vector<fakeshell::Taskbar>* model = nullptr;  // the scenario the desktop serves
};

// Why nothing drawn from the primary taskbar's section is a result, or empty
// when it is whole: the indicator read from it is drawn on every overlay.
std::wstring PrimaryNotReproduced(const DesktopFile& desktop);

void PrintOverlayLines(const DesktopFile& desktop, const fakeshell::FakeShell& shell, const RunResult& result);

// The places the picture marks, one "KIND NAME LEFT TOP RIGHT BOTTOM" line
// each in screen coordinates: the monitors, the taskbars, the primary
// indicator's button and the overlays. False when the file cannot be written.
bool WritePlaces(const std::wstring& path, const std::vector<fakeshell::Monitor>& monitors,
                 const DesktopFile& desktop, const fakeshell::FakeShell& shell, const RunResult& result);

}  // namespace replay
