#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "reader/element_rect.h"

// Decisions of the secondary taskbar scan, over values read from the UI
// Automation cache. Coordinates are on the taskbar's long axis: x for a
// horizontal taskbar, y for a vertical one.

inline constexpr wchar_t kTrayClassPrefix[] = L"SystemTray.";
inline constexpr int32_t kNoTrayStart = 2147483647;
inline constexpr double kTrayMarginAt96Dpi = 8.0;

struct TaskbarElementRecord {
    ElementRect rect;
    bool offscreen = false;
    std::wstring className;
};

// What the last completed pass found for the same window.
struct PreviousTray {
    bool valid = false;
    bool vertical = false;
    int32_t trayStart = 0;
    int32_t farEdge = 0;
};

struct TrayLayout {
    bool vertical = false;
    int32_t trayStart = 0;
    int32_t farEdge = 0;
    int32_t contentEnd = 0;
    bool hasContentEnd = false;
};

// 8 px at 96 DPI, scaled and rounded half away from zero; 8 when the DPI is unknown (0).
int32_t trayMargin(uint32_t dpi);

// previous is null when the window was not seen by the last completed pass.
// contentEnd is the far edge of the content before the tray start; an element
// reaching past the tray start counts with its near edge only.
TrayLayout computeTrayLayout(const ElementRect& window, const std::vector<TaskbarElementRecord>& elements,
                             const PreviousTray* previous, uint32_t dpi);
