/*
 * Copies a screen rectangle through a 32-bit top-down DIB section into a vector of 0x00RRGGBB
 * pixels, and counts light pixels in such a vector. Each GDI object it obtains is released whether
 * or not the copy succeeds.
 */
#include "tools/desktop/screen_pixels.h"

#include <algorithm>

namespace desktop {

std::vector<uint32_t> CaptureScreen(const RECT& rect) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return {};
    std::vector<uint32_t> pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (screen && memory && bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY)) {
            // Makes sure GDI has finished writing the copied pixels into the section before they
            // are read.
            GdiFlush();
            const auto* first = static_cast<const uint32_t*>(bits);
            pixels.assign(first, first + static_cast<size_t>(width) * height);
            // The top byte is no colour channel; clearing it lets two captures of the same picture
            // compare equal with ==.
            for (uint32_t& p : pixels) p &= 0x00FFFFFF;
        }
        SelectObject(memory, old);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    if (screen) ReleaseDC(nullptr, screen);
    return pixels;
}

size_t CountBrightPixels(const std::vector<uint32_t>& pixels, uint8_t threshold) {
    return static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), [threshold](uint32_t p) {
        const uint8_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // Only the brightest channel counts: with threshold 0xC0, white text 0xFFFFFF passes while
        // a dark bar pixel 0x202020 does not.
        return std::max({r, g, b}) >= threshold;
    }));
}

}  // namespace desktop
