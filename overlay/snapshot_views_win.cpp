/*
 * Converts the reader's snapshot entries into the views the overlay rules take. Each RECT becomes
 * an ElementRect, and the indicator lines are copied in their order together with the style
 * fields.
 */
#include "overlay/snapshot_views_win.h"

namespace {
ElementRect ToElementRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
}  // namespace

IndicatorView IndicatorViewOf(const PrimaryIndicator& indicator) {
    IndicatorView view;
    view.found = indicator.found;
    view.fresh = indicator.fresh;
    view.buttonRect = ToElementRect(indicator.buttonRect);
    view.dpi = indicator.dpi;
    for (const IndicatorLine& line : indicator.lines) view.lines.push_back({line.text, ToElementRect(line.rect)});
    view.fontName = indicator.style.fontName;
    view.fontSize = indicator.style.fontSize;
    view.textColor = indicator.style.textColor;
    view.hasTextColor = indicator.style.hasTextColor;
    return view;
}

// Only the orientation and the tray and content edges are carried over; the handle, the validity
// flag and the far edge are left behind.
TaskbarView ViewOf(const SecondaryTaskbarInfo& entry) {
    return {entry.vertical, entry.trayStart, entry.contentEnd, entry.hasContentEnd};
}
