#pragma once
#include <windows.h>
#include <d2d1.h>
#include <dwrite.h>
#include <wrl/client.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "render/paint_types.h"

// Lets a test look at a presentation's finished pixels and stand in for
// failures that cannot be caused on purpose: a lost render target, a failed
// text measurement.
class PresentObserver {
public:
    // Sees EndDraw's result and returns the one to act on.
    virtual HRESULT OnEndDraw(HRESULT result) { return result; }
    // Sees the result of measuring a text and returns the one to act on.
    virtual HRESULT OnMeasure(HRESULT result) { return result; }
    // Sees the window and screen rectangle of a presentation and its
    // premultiplied BGRA pixels, top row first, just before they go to the
    // window.
    virtual void OnPixels(HWND /*window*/, const RECT& /*rect*/, const uint32_t* /*pixels*/, int /*width*/,
                          int /*height*/) {}

protected:
    ~PresentObserver() = default;
};

// Direct2D and DirectWrite objects shared by every overlay; UI thread only.
class Renderer {
public:
    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool CreateFactories();
    bool EnsureTarget();

    // Draws `runs` in `style` into a bitmap the size of `rect` and makes it
    // the layered window's content, moving and sizing the window to `rect`.
    // A failed presentation leaves the window as it was and gives false.
    bool Present(HWND window, const RECT& rect, const std::vector<TextRun>& runs, const PaintStyle& style);

    // A cached format for the family (or "Segoe UI" when it is not
    // installed) at the size; owned by the cache, null on failure.
    IDWriteTextFormat* GetTextFormat(const std::wstring& family, float size);
    // The text's width in pixels on one line into `width`; false on any
    // failure, leaving `width` as it was.
    bool TryMeasureTextWidth(const std::wstring& text, const std::wstring& family, float size, float& width);
    // The same, 0 on any failure.
    float MeasureTextWidth(const std::wstring& text, const std::wstring& family, float size);
    // Plates and text runs, between BeginDraw and EndDraw; `brush` holds the
    // last brush used, for the caller to release after EndDraw.
    void DrawScene(ID2D1RenderTarget* renderTarget, UINT32 width, UINT32 height, const std::vector<TextRun>& runs,
                   const PaintStyle& style, Microsoft::WRL::ComPtr<ID2D1SolidColorBrush>& brush);

    void SetPresentObserver(PresentObserver* observer) { presentObserver = observer; }
    bool HasTarget() const { return target != nullptr; }
    size_t CachedTextFormatCount() const { return textFormats.size(); }

private:
    Microsoft::WRL::ComPtr<ID2D1Factory> d2dFactory;
    Microsoft::WRL::ComPtr<IDWriteFactory> writeFactory;
    Microsoft::WRL::ComPtr<ID2D1DCRenderTarget> target;
    std::map<std::wstring, Microsoft::WRL::ComPtr<IDWriteTextFormat>> textFormats;
    PresentObserver* presentObserver = nullptr;
};
