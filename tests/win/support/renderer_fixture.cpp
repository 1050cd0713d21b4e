/*
 * Helpers for the renderer tests, which read pixels either from the renderer's presentations or
 * from the screen. CapturingObserver is hooked into the Renderer and copies each presented bitmap
 * into a Picture; RendererTest::Present hands that copy back. CaptureScreen copies a screen
 * rectangle into the same top-down BGRA Picture. CaptureUntil repeats CaptureScreen until a
 * condition holds, and Crop and FindInk take measures from the result. RendererTest owns a 1×1
 * topmost layered overlay window, plus an optional white backdrop window placed under it.
 */
#include "support/renderer_fixture.h"

#include "support/process.h"

#include "base/gdi_scope.h"

namespace {
constexpr wchar_t kOverlayClass[] = L"Vornik.Kestrola.Test.RenderOverlay";
constexpr wchar_t kBackdropClass[] = L"Vornik.Kestrola.Test.RenderBackdrop";

// Each class gets only a name, DefWindowProcW and an optional background brush. Registering twice
// in one process leaves the first registration in place.
void RegisterClassOnce(const wchar_t* name, HBRUSH background) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);  // fails harmlessly when already registered
}
}  // namespace

// Each 32-bit value is unpacked low byte first as blue, green, red, alpha. For example, 0x80FF0000
// gives b=0, g=0, r=255, a=128. x and y must lie inside the picture, and rows are width values
// apart.
Pixel Picture::at(int x, int y) const {
    const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
    return {static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>((p >> 16) & 0xFF),
            static_cast<int>(p >> 24)};
}

Picture CaptureScreen(const RECT& area) {
    // Wine brings window changes to the screen while the thread handles its
    // messages.
    testsupport::PumpMessages();
    Picture picture;
    picture.width = area.right - area.left;
    picture.height = area.bottom - area.top;
    UniqueScreenDc screen(GetDC(nullptr));
    UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = picture.width;
    // A negative height makes the DIB top-down, so row 0 is the top of `area`, which matches
    // Picture's top-row-first order.
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    UniqueGdiObject bitmap(CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // A failed bitmap or copy returns an empty Picture, which CaptureUntil treats as not yet
    // satisfied.
    if (!bitmap) return {};
    SelectionScope selected(memory.get(), bitmap.get());
    // CAPTUREBLT brings layered windows such as the overlay into the copy.
    if (!BitBlt(memory.get(), 0, 0, picture.width, picture.height, screen.get(), area.left, area.top,
                SRCCOPY | CAPTUREBLT))
        return {};
    // GdiFlush makes sure the batched GDI copy has finished before the DIB's bits are read through
    // the raw pointer.
    GdiFlush();
    const auto* first = static_cast<const uint32_t*>(bits);
    picture.pixels.assign(first, first + static_cast<size_t>(picture.width) * picture.height);
    return picture;
}

bool CaptureUntil(const RECT& area, Picture& shot, const std::function<bool(const Picture&)>& condition,
                  DWORD timeoutMs) {
    return testsupport::WaitUntil(
        [&] {
            shot = CaptureScreen(area);
            // Each attempt overwrites `shot`, so after a time-out it holds the last capture, which
            // may be empty.
            return !shot.empty() && condition(shot);
        },
        timeoutMs);
}

// `area` is in picture coordinates. With a 10×5 picture and area {2,1,5,3}, the result is 3×2 and
// holds columns 2 to 4 of rows 1 and 2.
Picture Crop(const Picture& picture, const RECT& area) {
    Picture part;
    // An empty picture, an area reaching outside it, or an area of zero or negative size all give
    // an empty Picture, never a partial one.
    if (picture.empty() || area.left < 0 || area.top < 0 || area.right > picture.width ||
        area.bottom > picture.height || area.right <= area.left || area.bottom <= area.top)
        return part;
    part.width = area.right - area.left;
    part.height = area.bottom - area.top;
    part.pixels.reserve(static_cast<size_t>(part.width) * part.height);
    for (int y = area.top; y < area.bottom; ++y) {
        // Each row of the picture starts y × width values into the buffer, and only the columns
        // from left up to, but not including, right are appended.
        const auto row = picture.pixels.begin() + static_cast<ptrdiff_t>(y) * picture.width;
        part.pixels.insert(part.pixels.end(), row + area.left, row + area.right);
    }
    return part;
}

RECT WindowRect(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

// Only the family, size and colour are set; every other field keeps PaintStyle's defaults.
PaintStyle TextStyle(float fontSize, ColorF color) {
    PaintStyle style;
    style.fontFamily = L"Segoe UI";
    style.fontSize = fontSize;
    style.textColor = color;
    return style;
}

// Passes EndDraw's real result through unless ReplaceNextEndDraw has armed a replacement. That
// replacement is used once, and the flag is then cleared.
HRESULT CapturingObserver::OnEndDraw(HRESULT result) {
    if (!replaceNext_) return result;
    replaceNext_ = false;
    return replacement_;
}

// Each presentation that reaches this callback replaces the previous picture and raises the count,
// so `presentations` counts successful hand-overs.
void CapturingObserver::OnPixels(HWND, const RECT&, const uint32_t* pixels, int width, int height) {
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(pixels, pixels + static_cast<size_t>(width) * height);
    ++presentations;
}

// The observer is attached before any Present, so every presentation of the test is seen. The
// order is factories, then observer, then window.
void RendererTest::SetUp() {
    ASSERT_TRUE(renderer.CreateFactories());
    renderer.SetPresentObserver(&observer);
    RegisterClassOnce(kOverlayClass, nullptr);
    // The overlay is topmost and not activating, and its 1×1 size at 0,0 is only a starting point,
    // because each Present passes its own rectangle.
    overlay.reset(CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kOverlayClass,
                                  L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    ASSERT_TRUE(overlay);
    // A layered window shows nothing before its first update, so it can be
    // shown at once.
    ShowWindow(overlay.get(), SW_SHOWNOACTIVATE);
}

Picture RendererTest::Present(const RECT& rect, const std::vector<TextRun>& runs, const PaintStyle& style) {
    // The picture is cleared first, so a Present that fails, or that succeeds without handing over
    // pixels, returns an empty Picture rather than the one from the previous call.
    observer.picture = {};
    if (!renderer.Present(overlay.get(), rect, runs, style)) return {};
    return observer.picture;
}

// The class brush is the stock white brush, so default painting fills the window white. The
// backdrop is not topmost, so the topmost overlay stays above it.
void RendererTest::ShowBackdrop(const RECT& area) {
    RegisterClassOnce(kBackdropClass, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    backdrop.reset(CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kBackdropClass, L"", WS_POPUP, area.left,
                                   area.top, area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr));
    ShowWindow(backdrop.get(), SW_SHOWNOACTIVATE);
    // UpdateWindow paints the backdrop at once instead of waiting until messages are next handled,
    // so a capture that follows sees it white.
    UpdateWindow(backdrop.get());
}
