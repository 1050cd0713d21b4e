#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>

#include "reader/taskbar_snapshot.h"

// The test desktop runs every monitor at one DPI. Where the report's taskbars
// differ, the overlay the user saw is the one the program's own content and
// placement rules give for the report's DPIs over what its reader reads here.
namespace replay {

// Nothing when the program would show its own label (its width depends on
// a measurement) or when the overlay would not fit.
std::optional<RECT> PlaceAtReportDpi(const PrimaryIndicator& indicator, uint32_t primaryDpi,
                                     const SecondaryTaskbarInfo& entry, const RECT& taskbar, uint32_t taskbarDpi);

}  // namespace replay
