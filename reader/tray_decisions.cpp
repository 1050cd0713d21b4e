#include "reader/tray_decisions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
int32_t nearEdge(const ElementRect& r, bool vertical) { return vertical ? r.top : r.left; }
int32_t farEdgeOf(const ElementRect& r, bool vertical) { return vertical ? r.bottom : r.right; }

// Window rectangles are far from the limits, but a wild previous entry must
// not overflow.
int32_t clampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
}  // namespace

int32_t trayMargin(uint32_t dpi) {
    if (dpi == 0) return static_cast<int32_t>(kTrayMarginAt96Dpi);
    return static_cast<int32_t>(std::lround(kTrayMarginAt96Dpi * dpi / 96.0));
}

TrayLayout computeTrayLayout(const ElementRect& window, const std::vector<TaskbarElementRecord>& elements,
                             const PreviousTray* previous, uint32_t dpi) {
    TrayLayout layout;
    const int64_t width = int64_t{window.right} - window.left;
    const int64_t height = int64_t{window.bottom} - window.top;
    layout.vertical = height > width;
    layout.trayStart = kNoTrayStart;

    std::vector<ElementRect> others;
    const std::wstring prefix = kTrayClassPrefix;
    for (const TaskbarElementRecord& element : elements) {
        if (!hasArea(element.rect) || element.offscreen) continue;
        if (element.className.compare(0, prefix.size(), prefix) == 0) {
            layout.trayStart = std::min(layout.trayStart, nearEdge(element.rect, layout.vertical));
        } else {
            others.push_back(element.rect);
        }
    }

    layout.farEdge = farEdgeOf(window, layout.vertical);
    if (layout.trayStart == kNoTrayStart) {
        if (previous && previous->valid && previous->vertical == layout.vertical) {
            layout.trayStart =
                clampToInt32(int64_t{layout.farEdge} - previous->farEdge + previous->trayStart);
        } else {
            layout.trayStart = clampToInt32(int64_t{layout.farEdge} - trayMargin(dpi));
        }
    }

    for (const ElementRect& other : others) {
        const int32_t start = nearEdge(other, layout.vertical);
        if (start >= layout.trayStart) continue;
        // Buttons stand before the tray, never across it: an element that
        // claims to reach past the tray start (the last application button
        // has been seen stretched to the screen's edge) is known to begin
        // where it says, not to end there.
        const int32_t far = farEdgeOf(other, layout.vertical);
        const int32_t end = far > layout.trayStart ? start : far;
        layout.contentEnd = layout.hasContentEnd ? std::max(layout.contentEnd, end) : end;
        layout.hasContentEnd = true;
    }
    return layout;
}
