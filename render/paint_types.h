#pragma once
#include <string>

// What one presentation draws, in plain floats so the overlay's decisions
// build without the graphics headers; the renderer converts.

// Left, top, right, bottom in bitmap pixels.
struct RectF {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// Straight (not premultiplied) red, green, blue, alpha.
struct ColorF {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};

// One line of label text and its layout box, in bitmap pixels with the
// origin at the overlay's top-left corner.
struct TextRun {
    std::wstring text;
    RectF rect;
};

// How one presentation looks.
struct PaintStyle {
    std::wstring fontFamily;       // may be empty or not installed
    float fontSize = 12.0f;        // bitmap pixels
    float scale = 1.0f;            // monitor DPI / 96; sizes the plates
    ColorF textColor;              // straight alpha
    bool dark = false;             // dark taskbar, light text
    bool backplate = false;        // opaque plate under the text
    bool hot = false;              // mouse over the overlay
    bool pressed = false;          // left button down on the overlay
};
