#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "reader/element_rect.h"
#include "render/paint_types.h"

// Where an overlay stands and what it shows, over plain values taken from the
// reader's snapshot. Lengths called unscaled are pixels at 96 DPI; the
// taskbar's `scale` (its DPI / 96) turns them into physical pixels.

constexpr wchar_t kDefaultFontFamily[] = L"Segoe UI";
constexpr float kDefaultFontSize = 12.0f;  // unscaled pixels

struct IndicatorLineView {
    std::wstring text;
    ElementRect rect;
};

// The primary indicator as the reader last saw it.
struct IndicatorView {
    bool found = false;
    bool fresh = false;
    ElementRect buttonRect;
    uint32_t dpi = 96;
    std::vector<IndicatorLineView> lines;
    std::wstring fontName;
    float fontSize = 0.0f;  // points, 0 when unknown
    uint32_t textColor = 0;  // COLORREF 0x00BBGGRR
    bool hasTextColor = false;
};

// One secondary taskbar's entry; coordinates on its long axis.
struct TaskbarView {
    bool vertical = false;
    int32_t trayStart = 0;
    int32_t contentEnd = 0;
    bool hasContentEnd = false;
};

// A length multiplied out and rounded to the nearest integer, halves away
// from zero.
int32_t RoundHalfAway(float value);

// DPI / 96, or 1 when the system reports DPI 0.
float ScaleForDpi(uint32_t dpi);

// UI Automation gives font sizes in points; drawing takes pixels at 96 DPI.
float PointsToPixels96(float points);

// The overlay shows its own label instead of the indicator's texts: the
// indicator was never read, or not in the latest pass.
inline bool UsesOwnLabel(const IndicatorView& indicator) { return !indicator.found || !indicator.fresh; }

// Text colour and the `dark` flag: the indicator's own colour judged light
// or dark by its Rec. 709 luminance, or the theme's white or black.
struct TextColour {
    ColorF color;
    bool dark = false;
};
TextColour IndicatorTextColour(uint32_t colorRef);
TextColour ThemeTextColour(bool darkTaskbar);

// The content box (unscaled), text runs and style of one update, before placement.
struct OverlayContent {
    float widthDip = 0.0f;
    float heightDip = 0.0f;
    std::vector<TextRun> runs;
    PaintStyle style;
};

// `label` is the program's own label for the current layout and
// `measuredWidth` its width in "Segoe UI" at 12 unscaled pixels (0 when the
// measurement failed); both are used only when UsesOwnLabel.
OverlayContent ComputeContent(const IndicatorView& indicator, bool vertical, int32_t taskbarHeight, float scale,
                              const std::wstring& label, float measuredWidth, bool darkTaskbar);

struct Placement {
    bool fits = false;  // false: no room, the overlay hides
    ElementRect rect;
    int32_t gap = 0;
};

// Just before the tray area: spanning a horizontal taskbar's height, or
// centred across a vertical one.
Placement PlaceOverlay(const ElementRect& taskbar, const TaskbarView& entry, float scale, float widthDip,
                       float heightDip);

// The overlay overlaps the taskbar's other content or comes closer than
// `gap` to it.
bool NeedsBackplate(const TaskbarView& entry, const ElementRect& rect, int32_t gap);

// What an overlay's content and place are computed from, beside the
// snapshot's indicator and taskbar entry, for which `snapshotNumber` stands
// (a new number for each snapshot taken).
struct ContentInputs {
    uint64_t snapshotNumber = 0;
    ElementRect taskbarRect;
    uint32_t dpi = 0;
    uintptr_t layout = 0;
    bool darkTaskbar = false;
};

// The same inputs give the same content in the same place.
bool SameContentInputs(const ContentInputs& a, const ContentInputs& b);

// Whether a presentation of the new values would look the same as the stored
// one (exact comparison; the `hot` and `pressed` members are not compared).
bool SamePresentation(const ElementRect& rectA, const std::vector<TextRun>& runsA, const PaintStyle& styleA,
                      const ElementRect& rectB, const std::vector<TextRun>& runsB, const PaintStyle& styleB);
