/*
 * Computes what an overlay shows and where it stands, from plain snapshot values. ComputeContent
 * either copies the primary indicator's lines, rescaled from the primary taskbar's DPI to this
 * taskbar's, or builds a box for the program's own label. PlaceOverlay then puts that box just
 * before the tray area, and NeedsBackplate decides the backing. SamePresentation and
 * SameContentInputs let the caller skip work when nothing changed.
 */
#include "overlay/overlay_update.h"

#include <cmath>

namespace {
constexpr float kLabelMargin = 8.0f;        // unscaled, each side of the own label
constexpr float kLabelLineHeight = 16.0f;   // unscaled
constexpr float kVerticalLabelHeight = 32.0f;
constexpr float kGap = 4.0f;                // unscaled, between the overlay and the tray area
constexpr float kDarkTextAlpha = 0.894f;

// Moves a line into the button's coordinates and rescales it: a button at left 1000 and a line at
// 1010 give left 15 with factor 1.5.
RectF ScaledOffset(const ElementRect& line, const ElementRect& button, float factor) {
    return {static_cast<float>(line.left - button.left) * factor, static_cast<float>(line.top - button.top) * factor,
            static_cast<float>(line.right - button.left) * factor,
            static_cast<float>(line.bottom - button.top) * factor};
}

// Lines of a text as the renderer breaks it: LF, CR and CR LF each end one.
size_t LineCount(const std::wstring& text) {
    size_t lines = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        // A CR followed by LF skips past its CR, so the pair counts once: "a\r\nb" gives 2 lines
        // and "a\r\rb" gives 3.
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        if (text[i] == L'\r' || text[i] == L'\n') ++lines;
    }
    return lines;
}

// The one run that replaces stale indicator lines: where the old ones were,
// one line high, centred on their middle. The renderer draws from the top of
// a run's box, so a box as tall as a text block of two lines would put the
// label on the upper line; a block counts as that many lines of equal height,
// and one block of two lines gives the label the place two blocks give it.
RectF OwnLabelBox(const std::vector<TextRun>& lines, float widthDip, float heightDip, float scale) {
    if (lines.empty()) return {0.0f, 0.0f, widthDip * scale, heightDip * scale};
    const TextRun& first = lines.front();
    const size_t firstLines = LineCount(first.text);
    if (lines.size() == 1 && firstLines == 1) return first.rect;
    RectF box = first.rect;
    for (const TextRun& line : lines) {
        box.left = std::fmin(box.left, line.rect.left);
        box.right = std::fmax(box.right, line.rect.right);
        box.top = std::fmin(box.top, line.rect.top);
        box.bottom = std::fmax(box.bottom, line.rect.bottom);
    }
    const float middle = (box.top + box.bottom) / 2.0f;
    // For a first run that is a two-line block from 0 to 40 and a second run from 40 to 60, the
    // union spans 0 to 60. That gives middle 30 and line height 20, so the box runs from 20 to 40.
    const float lineHeight = (first.rect.bottom - first.rect.top) / static_cast<float>(firstLines);
    return {box.left, middle - lineHeight / 2.0f, box.right, middle + lineHeight / 2.0f};
}

bool SameRect(const RectF& a, const RectF& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
}  // namespace

// std::lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
int32_t RoundHalfAway(float value) { return static_cast<int32_t>(std::lround(value)); }

float ScaleForDpi(uint32_t dpi) { return dpi == 0 ? 1.0f : static_cast<float>(dpi) / 96.0f; }

float PointsToPixels96(float points) { return points * 96.0f / 72.0f; }

TextColour IndicatorTextColour(uint32_t colorRef) {
    const float red = static_cast<float>(colorRef & 0xFFu) / 255.0f;
    const float green = static_cast<float>((colorRef >> 8) & 0xFFu) / 255.0f;
    const float blue = static_cast<float>((colorRef >> 16) & 0xFFu) / 255.0f;
    // The flag is set for light text, and dark text gets the reduced alpha. Pure green 0x0000FF00
    // has luminance 0.7152 and counts as light.
    const bool light = 0.2126f * red + 0.7152f * green + 0.0722f * blue > 0.5f;
    return {{red, green, blue, light ? 1.0f : kDarkTextAlpha}, light};
}

TextColour ThemeTextColour(bool darkTaskbar) {
    // A dark taskbar gets opaque white text with the flag set; a light taskbar gets black text at
    // reduced alpha.
    const float x = darkTaskbar ? 1.0f : 0.0f;
    return {{x, x, x, darkTaskbar ? 1.0f : kDarkTextAlpha}, darkTaskbar};
}

OverlayContent ComputeContent(const IndicatorView& indicator, bool vertical, int32_t taskbarHeight, float scale,
                              const std::wstring& label, float measuredWidth, bool darkTaskbar) {
    OverlayContent content;
    content.style.scale = scale;
    TextColour colour = ThemeTextColour(darkTaskbar);
    if (indicator.found) {
        const float primaryScale = ScaleForDpi(indicator.dpi);
        const ElementRect& button = indicator.buttonRect;
        // The button size returns to unscaled pixels through the primary taskbar's DPI, while this
        // taskbar's height uses this taskbar's scale.
        content.widthDip = static_cast<float>(button.right - button.left) / primaryScale;
        content.heightDip = vertical ? static_cast<float>(button.bottom - button.top) / primaryScale
                                     : static_cast<float>(taskbarHeight) / scale;
        // A line read at 96 DPI and shown on a 144 DPI taskbar grows by 1.5.
        const float factor = scale / primaryScale;
        for (const IndicatorLineView& line : indicator.lines)
            content.runs.push_back({line.text, ScaledOffset(line.rect, button, factor)});
        // An indicator missed in the latest pass has its lines replaced by one run of the own
        // label, placed by OwnLabelBox.
        if (!indicator.fresh) {
            const RectF box = OwnLabelBox(content.runs, content.widthDip, content.heightDip, scale);
            content.runs.assign(1, TextRun{label, box});
        }
        content.style.fontFamily = indicator.fontName.empty() ? kDefaultFontFamily : indicator.fontName;
        // 9 pt gives 12 unscaled pixels, which is 18 at scale 1.5.
        const float size = indicator.fontSize > 0.0f ? PointsToPixels96(indicator.fontSize) : kDefaultFontSize;
        content.style.fontSize = size * scale;
        if (indicator.hasTextColor) colour = IndicatorTextColour(indicator.textColor);
    } else {
        // The measured width is rounded up and gets a margin on each side: 20.3 gives 37 unscaled
        // pixels.
        content.widthDip = std::ceil(measuredWidth) + 2.0f * kLabelMargin;
        float top;
        if (vertical) {
            content.heightDip = kVerticalLabelHeight;
            top = kLabelMargin;
        } else {
            content.heightDip = static_cast<float>(taskbarHeight) / scale;
            // A 48-pixel horizontal taskbar at scale 1 gives top 16.
            top = (content.heightDip - kLabelLineHeight) / 2.0f;
        }
        content.runs.push_back({label,
                                {kLabelMargin * scale, top * scale, (measuredWidth + kLabelMargin) * scale,
                                 (top + kLabelLineHeight) * scale}});
        content.style.fontFamily = kDefaultFontFamily;
        content.style.fontSize = kDefaultFontSize * scale;
    }
    content.style.textColor = colour.color;
    content.style.dark = colour.dark;
    return content;
}

Placement PlaceOverlay(const ElementRect& taskbar, const TaskbarView& entry, float scale, float widthDip,
                       float heightDip) {
    Placement placement;
    const int32_t width = RoundHalfAway(widthDip * scale);
    placement.gap = RoundHalfAway(kGap * scale);
    // With the tray at 1800 and scale 1.25, the gap is 5 and the overlay ends at 1795.
    const int32_t end = entry.trayStart - placement.gap;
    if (!entry.vertical) {
        placement.rect = {end - width, taskbar.top, end, taskbar.bottom};
        // The overlay fits only with a positive size and a start not before the taskbar's start; a
        // box wider than the room left does not fit.
        placement.fits = width >= 1 && taskbar.bottom - taskbar.top >= 1 && placement.rect.left >= taskbar.left;
    } else {
        const int32_t height = RoundHalfAway(heightDip * scale);
        // A taskbar 60 wide with an overlay 40 wide gives x = left + 10.
        const int32_t x = taskbar.left + (taskbar.right - taskbar.left - width) / 2;
        placement.rect = {x, end - height, x + width, end};
        placement.fits = width >= 1 && height >= 1 && placement.rect.top >= taskbar.top;
    }
    return placement;
}

bool NeedsBackplate(const TaskbarView& entry, const ElementRect& rect, int32_t gap) {
    const int32_t start = entry.vertical ? rect.top : rect.left;
    // With a gap of 5 and the overlay starting at 1795, content ending at 1792 needs a backplate
    // and content ending at 1790 does not.
    return entry.hasContentEnd && entry.contentEnd + gap > start;
}

bool SamePresentation(const ElementRect& rectA, const std::vector<TextRun>& runsA, const PaintStyle& styleA,
                      const ElementRect& rectB, const std::vector<TextRun>& runsB, const PaintStyle& styleB) {
    // Floats compare exactly, so any tiny change in position or scale counts as a difference and
    // leads to a new presentation.
    if (!(rectA == rectB) || runsA.size() != runsB.size()) return false;
    for (size_t i = 0; i < runsA.size(); ++i)
        if (runsA[i].text != runsB[i].text || !SameRect(runsA[i].rect, runsB[i].rect)) return false;
    const ColorF& a = styleA.textColor;
    const ColorF& b = styleB.textColor;
    return styleA.fontFamily == styleB.fontFamily && styleA.fontSize == styleB.fontSize &&
           styleA.scale == styleB.scale && styleA.dark == styleB.dark && styleA.backplate == styleB.backplate &&
           a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool SameContentInputs(const ContentInputs& a, const ContentInputs& b) {
    return a.snapshotNumber == b.snapshotNumber && a.taskbarRect == b.taskbarRect && a.dpi == b.dpi &&
           a.layout == b.layout && a.darkTaskbar == b.darkTaskbar;
}
