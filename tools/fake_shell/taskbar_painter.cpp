/*
 * Paints one taskbar window with Direct2D, through a DC render target bound to the paint DC. It
 * clears the bar to the theme's background, then walks the root's descendants in tree order, so
 * children are drawn over their parents. Elements without text get a one-pixel outline. Elements
 * with text get their name centred on a single clipped line, using the element's font, size,
 * weight and colour where set and defaults otherwise. Font sizes follow the window's DPI, and
 * positions are window pixels.
 */
#include "tools/fake_shell/taskbar_painter.h"

#include <wrl/client.h>

namespace fakeshell {
namespace {

using Microsoft::WRL::ComPtr;

// E.g. the default 9 pt becomes 12 DIPs, or 18 at 144 DPI.
constexpr float kPointsToDips = 96.0f / 72.0f;
constexpr wchar_t kDefaultFont[] = L"Segoe UI";
constexpr float kDefaultSizePt = 9.0f;

// Reads COLORREF order, with red in the low byte: 0x0000FF is pure red and 0x202020 a dark grey.
D2D1_COLOR_F FromColorRef(uint32_t color) {
    return D2D1::ColorF((color & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                        ((color >> 16) & 0xFF) / 255.0f);
}

class Painter {
public:
    Painter(ID2D1RenderTarget* target, IDWriteFactory* dwrite, const Taskbar& taskbar, float scale)
        : target_(target), dwrite_(dwrite), taskbar_(taskbar), scale_(scale) {
        const uint32_t text = taskbar.light ? 0x000000 : 0xFFFFFF;
        const uint32_t outline = taskbar.light ? 0xC8C8C8 : 0x505050;
        target_->CreateSolidColorBrush(FromColorRef(text), &defaultText_);
        target_->CreateSolidColorBrush(FromColorRef(outline), &outline_);
    }

    void Children(const Element& parent) {
        for (const Element& child : parent.children) {
            One(child);
            Children(child);
        }
    }

private:
    void One(const Element& e) {
        // Offscreen elements and rects with zero width or height draw nothing, though Children
        // still visits their descendants.
        if (e.offscreen || e.rect.left >= e.rect.right || e.rect.top >= e.rect.bottom) return;
        // Screen coordinates become window coordinates, e.g. a left edge of 980 on a taskbar
        // starting at 960 gives 20.
        const D2D1_RECT_F box = D2D1::RectF(
            static_cast<float>(e.rect.left - taskbar_.rect.left), static_cast<float>(e.rect.top - taskbar_.rect.top),
            static_cast<float>(e.rect.right - taskbar_.rect.left),
            static_cast<float>(e.rect.bottom - taskbar_.rect.top));
        if (!e.hasText) {
            // Inset by half a pixel so the one-pixel stroke falls on pixel centres inside the
            // rect.
            if (outline_) target_->DrawRectangle(D2D1::RectF(box.left + 0.5f, box.top + 0.5f, box.right - 0.5f, box.bottom - 0.5f), outline_.Get());
            return;
        }
        if (e.name.text.empty()) return;
        const TextStyle& s = e.text;
        const wchar_t* font = s.fontNameKind == AttributeKind::Value && !s.fontName.empty() ? s.fontName.c_str() : kDefaultFont;
        const float sizePt = s.sizeKind == AttributeKind::Value && s.size > 0 ? static_cast<float>(s.size) : kDefaultSizePt;
        // Weights outside 1 to 999, the range DirectWrite accepts, fall back to 400, the normal
        // weight.
        const int weight = s.weightKind == AttributeKind::Value && s.weight >= 1 && s.weight <= 999 ? s.weight : 400;
        ComPtr<IDWriteTextFormat> format;
        if (FAILED(dwrite_->CreateTextFormat(font, nullptr, static_cast<DWRITE_FONT_WEIGHT>(weight),
                                             DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
                                             sizePt * kPointsToDips * scale_, L"", &format)))
            return;
        format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER);
        // As the taskbar does: centred across the element, from its top, one line.
        format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_NEAR);
        format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
        ComPtr<ID2D1SolidColorBrush> brush;
        // A colour attribute gets its own brush; otherwise the theme's default text brush is used.
        if (s.colorKind == AttributeKind::Value) target_->CreateSolidColorBrush(FromColorRef(s.color), &brush);
        ID2D1Brush* paint = brush ? brush.Get() : defaultText_.Get();
        if (!paint) return;
        target_->DrawText(e.name.text.c_str(), static_cast<UINT32>(e.name.text.size()), format.Get(), box,
                          paint, D2D1_DRAW_TEXT_OPTIONS_CLIP);
    }

    ID2D1RenderTarget* target_;
    IDWriteFactory* dwrite_;
    const Taskbar& taskbar_;
    float scale_;  // the window's DPI / 96: point sizes grow with it, as on the taskbar
    ComPtr<ID2D1SolidColorBrush> defaultText_;
    ComPtr<ID2D1SolidColorBrush> outline_;
};

}  // namespace

void PaintTaskbar(HDC dc, const Taskbar& taskbar, ID2D1Factory* d2d, IDWriteFactory* dwrite) {
    if (!d2d || !dwrite) return;
    // At 96 DPI, DIPs equal pixels, so rects need no scaling and only font sizes get the DPI
    // factor.
    const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE),
        96.0f, 96.0f);
    ComPtr<ID2D1DCRenderTarget> target;
    if (FAILED(d2d->CreateDCRenderTarget(&props, &target))) return;
    // The window's own size, taken from the taskbar's rect.
    const RECT bounds{0, 0, taskbar.rect.right - taskbar.rect.left, taskbar.rect.bottom - taskbar.rect.top};
    if (FAILED(target->BindDC(dc, &bounds))) return;
    target->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
    target->BeginDraw();
    target->Clear(FromColorRef(taskbar.light ? 0xF3F3F3 : 0x202020));
    // GetDpiForWindow gives 0 for an invalid window, and that falls back to a scale of 1.
    const UINT dpi = GetDpiForWindow(WindowFromDC(dc));
    Painter painter(target.Get(), dwrite, taskbar, dpi ? static_cast<float>(dpi) / 96.0f : 1.0f);
    painter.Children(taskbar.root);
    target->EndDraw();
}

}  // namespace fakeshell
