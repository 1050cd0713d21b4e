#include "render/renderer.h"

#include "base/unique_handle.h"
#include "base/gdi_scope.h"

namespace {
// d2derr.h of some toolchains lacks it.
constexpr HRESULT kRecreateTarget = static_cast<HRESULT>(0x8899000CL);

// Layered windows with per-pixel alpha take every pixel as hit-testable only
// when its alpha is above zero; the lowest non-zero alpha keeps the whole
// overlay clickable while showing nothing.
constexpr D2D1_COLOR_F kClearColor{0.0f, 0.0f, 0.0f, 1.0f / 255.0f};
}  // namespace

Renderer::~Renderer() {
    for (auto& entry : textFormats) entry.second.Reset();
    textFormats.clear();
    target.Reset();
    writeFactory.Reset();
    d2dFactory.Reset();
}

bool Renderer::CreateFactories() {
    d2dFactory.Reset();
    if (FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                                 reinterpret_cast<void**>(d2dFactory.GetAddressOf()))))
        return false;
    writeFactory.Reset();
    return SUCCEEDED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                         reinterpret_cast<IUnknown**>(writeFactory.GetAddressOf())));
}

bool Renderer::EnsureTarget() {
    if (target) return true;
    if (!d2dFactory) return false;
    D2D1_RENDER_TARGET_PROPERTIES properties = {};
    properties.type = D2D1_RENDER_TARGET_TYPE_DEFAULT;
    properties.pixelFormat.format = DXGI_FORMAT_B8G8R8A8_UNORM;
    properties.pixelFormat.alphaMode = D2D1_ALPHA_MODE_PREMULTIPLIED;
    // One device-independent unit is one pixel.
    properties.dpiX = 96.0f;
    properties.dpiY = 96.0f;
    properties.usage = D2D1_RENDER_TARGET_USAGE_NONE;
    properties.minLevel = D2D1_FEATURE_LEVEL_DEFAULT;
    if (FAILED(d2dFactory->CreateDCRenderTarget(&properties, target.ReleaseAndGetAddressOf()))) {
        target.Reset();
        return false;
    }
    target->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
    return true;
}

bool Renderer::Present(HWND window, const RECT& rect, const std::vector<TextRun>& runs, const PaintStyle& style) {
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return false;
    if (!EnsureTarget()) return false;

    // Declared in the order of creation: released in reverse, the bitmap
    // selected out before it and the memory context are deleted.
    UniqueScreenDc screen(GetDC(nullptr));
    UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
    if (!memory) return false;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueGdiObject bitmap(CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap) return false;
    SelectionScope selected(memory.get(), bitmap.get());
    if (!selected.ok()) return false;

    const RECT bound = {0, 0, width, height};
    if (FAILED(target->BindDC(memory.get(), &bound))) return false;
    target->BeginDraw();
    target->Clear(kClearColor);
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> brush;
    DrawScene(target.Get(), static_cast<UINT32>(width), static_cast<UINT32>(height), runs, style, brush);
    HRESULT result = target->EndDraw();
    if (presentObserver) result = presentObserver->OnEndDraw(result);
    if (result == kRecreateTarget) {
        // The device behind the target is gone; the next presentation makes
        // a new one. Text formats do not depend on it and stay.
        target.Reset();
        brush.Reset();
        return false;
    }
    brush.Reset();
    if (FAILED(result)) return false;

    if (presentObserver) {
        GdiFlush();
        presentObserver->OnPixels(window, rect, static_cast<const uint32_t*>(bits), width, height);
    }
    POINT destination = {rect.left, rect.top};
    SIZE size = {width, height};
    POINT source = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return UpdateLayeredWindow(window, screen.get(), &destination, &size, memory.get(), &source, 0, &blend,
                               ULW_ALPHA) != FALSE;
}
