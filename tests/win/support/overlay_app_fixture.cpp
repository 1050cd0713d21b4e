/*
 * Turns each presentation reported to this observer into a logged record: the share of nearly
 * opaque pixels, plus a text of what the matching overlay held at that moment. A window's records
 * can be printed for a test's failure message.
 */
#include "support/overlay_app_fixture.h"

std::string OverlayState(HWND window) {
    // Empty when no app is up or no overlay owns the window. The first run's text goes through
    // gtest's printer, so it reads as a quoted string, and theme and mouse flags follow, e.g.
    // `"Abc" dark hot`.
    if (!g_app) return {};
    for (const auto& overlay : g_app->overlays) {
        if (overlay->hwnd != window) continue;
        std::string text = testing::PrintToString(overlay->runs.empty() ? std::wstring() : overlay->runs[0].text);
        const PaintStyle& style = overlay->style;
        text += style.dark ? " dark" : " light";
        if (style.backplate) text += " backplate";
        if (overlay->hot) text += " hot";
        if (overlay->pressed) text += " pressed";
        return text;
    }
    return {};
}

void PresentationLog::OnPixels(HWND window, const RECT& rect, const uint32_t* pixels, int width, int height) {
    // Premultiplied BGRA: alpha in the top byte.
    size_t opaque = 0;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // A pixel counts as opaque when its alpha is 200 or more; e.g. a 48x40 rect with 960 such
    // pixels logs 0.5.
    for (size_t i = 0; i < count; ++i) opaque += (pixels[i] >> 24) >= 200;
    // A zero-sized rect logs a share of 0 instead of dividing by zero.
    presented.push_back({window, rect, count ? static_cast<double>(opaque) / static_cast<double>(count) : 0.0,
                         OverlayState(window)});
}

std::string PresentationLog::DescribeFor(HWND window, size_t skip) const {
    std::string text;
    size_t seen = 0;
    for (const auto& p : presented) {
        // `seen` counts only this window's presentations, so `skip` 2 drops its first two,
        // whatever other windows logged in between.
        if (p.window != window || seen++ < skip) continue;
        text += "  [" + std::to_string(p.rect.left) + "," + std::to_string(p.rect.top) + " " +
                std::to_string(p.rect.right - p.rect.left) + "x" + std::to_string(p.rect.bottom - p.rect.top) +
                "] " + p.state + "\n";
    }
    return text;
}
