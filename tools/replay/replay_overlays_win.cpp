/*
 * Lists the program's visible overlay windows, each with a hash of the screen pixels under it, so
 * two overlays compare equal only when both place and look match; also measures how much two
 * rectangles overlap.
 */
#include "tools/replay/replay_overlays_win.h"

#include <algorithm>

#include "overlay/overlay.h"
#include "support/process.h"
#include "tools/desktop/screen_pixels.h"

using namespace testsupport;

namespace replay {

uint32_t Fnv(const std::vector<uint32_t>& pixels) {
    uint32_t hash = 2166136261u;
    for (uint32_t p : pixels)
        for (int i = 0; i < 4; ++i) hash = (hash ^ ((p >> (8 * i)) & 0xFF)) * 16777619u;
    return hash;
}

std::vector<OverlayView> Overlays(DWORD programId) {
    std::vector<OverlayView> views;
    for (HWND window : FindTopLevelWindows(programId, kOverlayWindowClass)) {
        RECT r;
        if (!IsWindowVisible(window) || !GetWindowRect(window, &r)) continue;
        views.push_back({r, Fnv(desktop::CaptureScreen(r))});
    }
    std::sort(views.begin(), views.end(), [](const OverlayView& a, const OverlayView& b) {
        // Sorted by top edge, then by left edge for overlays on the same row.
        return a.rect.top != b.rect.top ? a.rect.top < b.rect.top : a.rect.left < b.rect.left;
    });
    return views;
}

LONG Overlap(const RECT& a, const RECT& b) {
    RECT meet;
    // Zero for rectangles that do not meet; (0,0,10,10) and (5,5,20,20) share a 5 by 5 area,
    // giving 25.
    return IntersectRect(&meet, &a, &b) ? (meet.right - meet.left) * (meet.bottom - meet.top) : 0;
}

}  // namespace replay
