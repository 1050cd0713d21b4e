#pragma once
#include <cstdint>

// A screen rectangle as UI Automation and Win32 report it (same layout as
// RECT), kept free of Windows headers so the decisions build anywhere.
struct ElementRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

inline bool operator==(const ElementRect& a, const ElementRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline bool hasArea(const ElementRect& r) { return r.left < r.right && r.top < r.bottom; }
