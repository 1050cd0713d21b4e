/*
 * Draws one frame of the indicator. It first computes a rounded plate from the target size and the
 * style's scale. It may fill that plate with a backplate colour and then paint a highlight colour
 * over it. Last, it draws each text run in its own box. One brush slot, owned by the caller, is
 * recreated for every fill and again for the text, so no colour carries over from one fill to the
 * next.
 */
#include "render/renderer.h"

#include "render/plate_paint.h"

namespace {
D2D1_COLOR_F ToColor(const PlateColor& color) { return {color.r, color.g, color.b, color.a}; }

// When the brush cannot be created, this plate fill is skipped without any error.
// ReleaseAndGetAddressOf releases the previous brush before the slot is reused.
void FillPlate(ID2D1RenderTarget* renderTarget, const D2D1_ROUNDED_RECT& plate, const PlateColor& color,
               Microsoft::WRL::ComPtr<ID2D1SolidColorBrush>& brush) {
    const D2D1_COLOR_F fill = ToColor(color);
    if (FAILED(renderTarget->CreateSolidColorBrush(&fill, nullptr, brush.ReleaseAndGetAddressOf()))) return;
    renderTarget->FillRoundedRectangle(&plate, brush.Get());
}
}  // namespace

void Renderer::DrawScene(ID2D1RenderTarget* renderTarget, UINT32 width, UINT32 height,
                         const std::vector<TextRun>& runs, const PaintStyle& style,
                         Microsoft::WRL::ComPtr<ID2D1SolidColorBrush>& brush) {
    const PlateShape shape =
        ComputePlateShape(static_cast<float>(width), static_cast<float>(height), style.scale);
    const D2D1_ROUNDED_RECT plate = {{shape.left, shape.top, shape.right, shape.bottom}, shape.radius, shape.radius};
    // The order matters: the backplate goes down first and the highlight is painted over it on the
    // same plate.
    if (style.backplate) FillPlate(renderTarget, plate, BackplateColor(style.dark), brush);
    if (const auto highlight = HighlightColor(style.hot, style.pressed, style.dark))
        FillPlate(renderTarget, plate, *highlight, brush);

    IDWriteTextFormat* format = GetTextFormat(style.fontFamily, style.fontSize);
    // Without a text format the plates are still drawn, but no text is drawn.
    if (!format) return;
    const D2D1_COLOR_F textColor = {style.textColor.r, style.textColor.g, style.textColor.b, style.textColor.a};
    // The same brush slot now takes the text colour. If that fails, the plates remain but no run
    // is drawn.
    if (FAILED(renderTarget->CreateSolidColorBrush(&textColor, nullptr, brush.ReleaseAndGetAddressOf()))) return;
    for (const TextRun& run : runs) {
        const D2D1_RECT_F box = {run.rect.left, run.rect.top, run.rect.right, run.rect.bottom};
        // Alignment, non-wrapping and the top anchor all come from the format set up in
        // GetTextFormat, applied within each run's box.
        renderTarget->DrawText(run.text.c_str(), static_cast<UINT32>(run.text.size()), format, &box, brush.Get(),
                               D2D1_DRAW_TEXT_OPTIONS_NONE, DWRITE_MEASURING_MODE_NATURAL);
    }
}
