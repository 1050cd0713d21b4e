#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "base/same_rect.h"
#include "base/unique_handle.h"
#include "render/renderer.h"

// What the renderer tests share: pixels read back from a presentation or
// from the screen, and a renderer with one overlay-like layered window.

struct Pixel {
    int b, g, r, a;
};

// A 32-bit BGRA image, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    bool empty() const { return pixels.empty(); }
    Pixel at(int x, int y) const;
};

// The bounding box of pixels that `isInk` accepts; right < 0 when none.
struct Ink {
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    bool any() const { return right >= 0; }
    double centreX() const { return (left + right + 1) / 2.0; }
    int height() const { return bottom - top + 1; }
};

template <typename IsInk>
Ink FindInk(const Picture& picture, IsInk isInk, int fromX = 0, int toX = -1) {
    Ink ink;
    if (toX < 0) toX = picture.width;
    for (int y = 0; y < picture.height; ++y)
        for (int x = fromX; x < toX; ++x)
            if (isInk(picture.at(x, y))) {
                if (x < ink.left) ink.left = x;
                if (x > ink.right) ink.right = x;
                if (y < ink.top) ink.top = y;
                if (y > ink.bottom) ink.bottom = y;
            }
    return ink;
}

// In a presented bitmap: clearly more than the cleared background.
inline bool DrawnInk(const Pixel& p) { return p.a > 40; }

// What the screen shows in `area`, read with GetDC(nullptr) and BitBlt after
// handling this thread's pending messages.
Picture CaptureScreen(const RECT& area);

// Captures `area` until a capture satisfies `condition` or `timeoutMs` runs
// out; `shot` keeps that capture (the last one on a time-out). A screen that
// is still catching up shows old frames now and then: measure on `shot`,
// never on a later capture.
bool CaptureUntil(const RECT& area, Picture& shot, const std::function<bool(const Picture&)>& condition,
                  DWORD timeoutMs = 30000);

// The part of `picture` inside `area` (picture coordinates).
Picture Crop(const Picture& picture, const RECT& area);

RECT WindowRect(HWND window);

// "Segoe UI" at `fontSize` in `color`, no plates.
PaintStyle TextStyle(float fontSize = 24.0f, ColorF color = {1.0f, 0.0f, 0.0f, 1.0f});

// Keeps the pixels of the last successful presentation and can replace the
// result of the next EndDraw.
class CapturingObserver : public PresentObserver {
public:
    HRESULT OnEndDraw(HRESULT result) override;
    void OnPixels(HWND window, const RECT& rect, const uint32_t* pixels, int width, int height) override;
    void ReplaceNextEndDraw(HRESULT result) {
        replaceNext_ = true;
        replacement_ = result;
    }

    Picture picture;
    int presentations = 0;

private:
    bool replaceNext_ = false;
    HRESULT replacement_ = S_OK;
};

class RendererTest : public testing::Test {
protected:
    void SetUp() override;

    // Presents into the overlay and returns the pixels handed to it, empty
    // when the presentation did not reach the window.
    Picture Present(const RECT& rect, const std::vector<TextRun>& runs, const PaintStyle& style);

    // An opaque white window under the overlay, so that the screen shows what
    // the overlay adds.
    void ShowBackdrop(const RECT& area);

    CapturingObserver observer;
    Renderer renderer;
    UniqueWindow backdrop;
    UniqueWindow overlay;
};
