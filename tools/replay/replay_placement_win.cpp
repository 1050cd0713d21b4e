/*
 * Recomputes where the program would place the primary indicator's overlay on a secondary taskbar
 * if the primary and that taskbar ran at the report's DPIs, using the program's own view, content
 * and placement rules.
 */
#include "tools/replay/replay_placement_win.h"

#include "overlay/overlay_update.h"
#include "overlay/snapshot_views_win.h"

namespace replay {

std::optional<RECT> PlaceAtReportDpi(const PrimaryIndicator& indicator, uint32_t primaryDpi,
                                     const SecondaryTaskbarInfo& entry, const RECT& taskbar, uint32_t taskbarDpi) {
    PrimaryIndicator atReportDpi = indicator;
    // Marked found and fresh at the primary's report DPI, so the view is built as if the reader
    // had just read it there.
    atReportDpi.found = atReportDpi.fresh = true;
    atReportDpi.dpi = primaryDpi;
    const IndicatorView view = IndicatorViewOf(atReportDpi);
    if (UsesOwnLabel(view) || !entry.valid) return std::nullopt;
    // Scale and content follow the taskbar's own DPI and height, not the primary's.
    const float scale = ScaleForDpi(taskbarDpi);
    const TaskbarView taskbarView = ViewOf(entry);
    const OverlayContent content =
        ComputeContent(view, taskbarView.vertical, taskbar.bottom - taskbar.top, scale, L"", 0.0f, true);
    const Placement placement = PlaceOverlay({taskbar.left, taskbar.top, taskbar.right, taskbar.bottom}, taskbarView,
                                             scale, content.widthDip, content.heightDip);
    if (!placement.fits) return std::nullopt;
    return RECT{placement.rect.left, placement.rect.top, placement.rect.right, placement.rect.bottom};
}

}  // namespace replay
