#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/shell_model/scenario_parser.h"

// The program's overlays as the screen shows them.
namespace replay {

struct OverlayView {
    RECT rect{};
    uint32_t pixels = 0;  // FNV-1a of the screen pixels under it
    bool operator==(const OverlayView& o) const { return EqualRect(&rect, &o.rect) && pixels == o.pixels; }
};
// The visible overlays of the program, from the top down, left to right.
std::vector<OverlayView> Overlays(DWORD programId);
// The area two rectangles share.
LONG Overlap(const RECT& a, const RECT& b);

}  // namespace replay
