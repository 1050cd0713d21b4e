/*
 * Creates and caches DirectWrite text formats, one per family-and-size key, and measures text
 * width with them. When the requested family is not in the system collection, GetTextFormat builds
 * the format with a fallback family. It still caches the result under the requested family's key,
 * so a later lookup with that family skips the collection query. Measuring reuses the cached
 * format and lets an optional observer replace the HRESULT.
 */
#include "render/renderer.h"

#include "render/text_format_key.h"

namespace {
constexpr wchar_t kFallbackFamily[] = L"Segoe UI";
// The indicator's labels are Cyrillic as often as Latin.
constexpr wchar_t kFormatLocale[] = L"ru-ru";
// The layout box is only a bound for the measurement; with wrapping off, text is never broken to
// fit it.
constexpr float kMeasureExtent = 10000.0f;
}  // namespace

// The returned pointer is owned by the textFormats entry and stays valid as long as that entry
// does.
IDWriteTextFormat* Renderer::GetTextFormat(const std::wstring& family, float size) {
    if (!writeFactory) return nullptr;
    const std::wstring key = TextFormatKey(family, size);
    const auto cached = textFormats.find(key);
    if (cached != textFormats.end()) return cached->second.Get();

    const wchar_t* chosen = kFallbackFamily;
    Microsoft::WRL::ComPtr<IDWriteFontCollection> fonts;
    if (SUCCEEDED(writeFactory->GetSystemFontCollection(fonts.GetAddressOf(), FALSE))) {
        UINT32 index = 0;
        BOOL exists = FALSE;
        // If the collection query fails or the family is absent, chosen stays the fallback. It
        // points into family only for the length of this call.
        if (SUCCEEDED(fonts->FindFamilyName(family.c_str(), &index, &exists)) && exists) chosen = family.c_str();
    }
    Microsoft::WRL::ComPtr<IDWriteTextFormat> format;
    // The format is built with the exact requested size, not the rounded key. So 12.004 and 12.001
    // both key to 1200 and share whichever format was created first.
    if (FAILED(writeFactory->CreateTextFormat(chosen, nullptr, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STYLE_NORMAL,
                                              DWRITE_FONT_STRETCH_NORMAL, size, kFormatLocale,
                                              format.GetAddressOf())))
        return nullptr;
    // Centred across the box, from its top, on one line, never clipped.
    format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER);
    format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_NEAR);
    format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    IDWriteTextFormat* result = format.Get();
    textFormats.emplace(key, std::move(format));
    return result;
}

bool Renderer::TryMeasureTextWidth(const std::wstring& text, const std::wstring& family, float size, float& width) {
    IDWriteTextFormat* format = GetTextFormat(family, size);
    if (!format) return false;
    Microsoft::WRL::ComPtr<IDWriteTextLayout> layout;
    HRESULT result = writeFactory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()), format,
                                                    kMeasureExtent, kMeasureExtent, layout.GetAddressOf());
    DWRITE_TEXT_METRICS metrics = {};
    if (SUCCEEDED(result)) result = layout->GetMetrics(&metrics);
    // The observer sees the outcome and may replace it; its returned HRESULT decides success.
    if (presentObserver) result = presentObserver->OnMeasure(result);
    if (FAILED(result)) return false;
    // Trailing whitespace counts, so "ab " measures wider than "ab".
    width = metrics.widthIncludingTrailingWhitespace;
    return true;
}

float Renderer::MeasureTextWidth(const std::wstring& text, const std::wstring& family, float size) {
    float width = 0.0f;
    // Failure yields 0, which cannot be told apart from empty text.
    return TryMeasureTextWidth(text, family, size, width) ? width : 0.0f;
}
