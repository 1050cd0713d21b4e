#pragma once
#include <optional>

// Colours (straight red, green, blue, alpha) and shape of the plates drawn
// behind an overlay's text.
struct PlateColor {
    float r, g, b, a;
};

struct PlateShape {
    float left, top, right, bottom;
    float radius;  // both corner radii
};

// The rounded plate inside a bitmap of width × height pixels at `scale`
// (the monitor's DPI / 96): full width, 4 unscaled pixels in from the top
// and bottom, corners of radius 4 unscaled.
PlateShape ComputePlateShape(float width, float height, float scale);

// The nearly opaque plate that keeps text readable over taskbar buttons.
PlateColor BackplateColor(bool dark);

// The faint hover or press highlight, or none when the mouse neither rests
// on the overlay nor presses it. Pressing wins over hovering.
std::optional<PlateColor> HighlightColor(bool hot, bool pressed, bool dark);
