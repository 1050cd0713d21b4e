/*
 * Runs one overlay update. It first gathers the facts that decide whether to hide, and skips all
 * computation when the content inputs match those last presented. Otherwise it builds the label,
 * content and placement, presents only what differs from what is stored, and keeps the window
 * above its taskbar. Redraw presents the stored runs with the live hover and press state and
 * records whether that failed.
 */
#include "layout/layout_choice.h"
#include "layout/layout_label.h"
#include "overlay/overlay.h"
#include "overlay/overlay_rules.h"
#include "overlay/overlay_update.h"
#include "overlay/snapshot_views_win.h"
#include "render/renderer.h"

namespace {
ElementRect ToElementRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT ToRect(const ElementRect& r) { return {r.left, r.top, r.right, r.bottom}; }

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
}  // namespace

void Overlay::Update(const RefreshInputs& inputs, const SecondaryTaskbarInfo* entry) {
    if (!hwnd) return;
    RECT tb = {};
    UINT dpi = 0;
    const MonitorFacts* monitor = nullptr;
    HideFacts facts;
    facts.hasValidEntry = entry && entry->valid;
    // The rectangle of a window that is gone cannot be read.
    facts.rectRead = facts.hasValidEntry && GetWindowRect(taskbar, &tb);
    facts.taskbarExists = facts.rectRead;
    // A hidden taskbar gets no DPI or monitor, so onScreen stays false and the overlay hides.
    if (facts.rectRead && (GetWindowLongW(taskbar, GWL_STYLE) & WS_VISIBLE)) {
        dpi = GetDpiForWindow(taskbar);
        monitor = TaskbarMonitor(tb, dpi, inputs.monitors);
    }
    facts.onScreen = monitor && IsTaskbarOnScreen(tb, *monitor);
    facts.fullScreenApp = facts.onScreen && IsFullScreenAppActive(inputs.foreground, *monitor, inputs.monitors);
    if (FirstHideReason(facts) != HideReason::None) {
        Hide();
        return;
    }

    const ContentInputs contentInputs{inputs.snapshotNumber, ToElementRect(tb), dpi,
                                      reinterpret_cast<uintptr_t>(inputs.layout), inputs.darkTaskbar};
    // Hover or press state, a failed presentation or an unsettled update forces the full path even
    // when the inputs are unchanged.
    if (settled && drawn && !stale && !hot && !pressed && SameContentInputs(contentInputs, lastInputs)) {
        // The same content in the same place: it is presented already.
        SetShown(true);
        KeepAboveTaskbar();
        return;
    }
    settled = false;
    ++contentComputations;

    const float scale = ScaleForDpi(dpi);
    const IndicatorView& indicator = inputs.indicator;
    std::wstring label;
    float labelWidth = measuredWidth;
    bool labelMeasured = true;
    if (UsesOwnLabel(indicator)) {
        label = MakeLayoutLabel(LayoutLanguageId(reinterpret_cast<uintptr_t>(inputs.layout)));
        // Only a missing indicator needs the measured width, and only a label that differs from
        // the one last measured is measured again; otherwise the kept width is used.
        if (!indicator.found && label != measuredLabel) {
            // Only a successful measurement is kept; a failed one is tried
            // again on the next update.
            labelWidth = 0.0f;
            labelMeasured = renderer->TryMeasureTextWidth(label, kDefaultFontFamily, kDefaultFontSize, labelWidth);
            if (labelMeasured) {
                measuredLabel = label;
                measuredWidth = labelWidth;
            }
        }
    }
    // The entry is non-null here, because a null entry leaves hasValidEntry false and the overlay
    // has already hidden.
    const TaskbarView taskbarView = ViewOf(*entry);
    OverlayContent content = ComputeContent(indicator, taskbarView.vertical, tb.bottom - tb.top, scale, label,
                                            labelWidth, inputs.darkTaskbar);
    const Placement placement =
        PlaceOverlay(contentInputs.taskbarRect, taskbarView, scale, content.widthDip, content.heightDip);
    if (!placement.fits) {
        Hide();
        return;
    }
    content.style.backplate = NeedsBackplate(taskbarView, placement.rect, placement.gap);

    bool changed = true;
    POINT cursor = {};
    const RECT newRect = ToRect(placement.rect);
    if (hot && !pressed && GetCursorPos(&cursor) && !Contains(newRect, cursor)) {
        // The overlay moved away from under a resting cursor, which sends no leave notice.
        hot = false;
    } else if (drawn && !stale) {
        // The comparison runs only against a drawn window that is not stale; otherwise the content
        // is always presented.
        changed = !SamePresentation(placement.rect, content.runs, content.style, ToElementRect(rect), runs, style);
    }
    // Stored even when nothing is presented, so that Redraw and the later cursor test use the new
    // place.
    rect = newRect;
    if (changed) {
        runs.swap(content.runs);
        style = content.style;
        Redraw();
    }
    // A window never presented has nothing to show.
    if (!shown && drawn) SetShown(true);
    lastInputs = contentInputs;
    // An update whose measurement failed stays unsettled, so the next update computes everything
    // again.
    settled = labelMeasured;
    KeepAboveTaskbar();
}

void Overlay::Redraw() {
    if (!hwnd || rect.right <= rect.left) return;
    PaintStyle live = style;
    live.hot = hot;
    live.pressed = pressed;
    // A failure marks the content stale but leaves drawn as it was, so the next update skips the
    // comparison and presents again.
    stale = !renderer->Present(hwnd, rect, runs, live);
    if (!stale) drawn = true;
}
