#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

// Pixels of the screen as a person sees them (layered windows included while
// a compositor runs), read through the screen DC.
namespace desktop {

// 0x00RRGGBB values, row by row; empty when the rectangle cannot be read.
std::vector<uint32_t> CaptureScreen(const RECT& rect);

// Pixels whose brightest channel is at least `threshold`: on a dark taskbar,
// the light text drawn on it.
size_t CountBrightPixels(const std::vector<uint32_t>& pixels, uint8_t threshold);

}  // namespace desktop
