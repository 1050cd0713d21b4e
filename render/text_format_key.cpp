/*
 * Turns a font family and a size into the text format cache key, keeping the size within what a
 * 32-bit long holds.
 */
#include "render/text_format_key.h"

#include <cmath>
#include <cstdint>

namespace {
// The size part is a Windows "%ld": a 32-bit long.
constexpr double kLongMin = static_cast<double>(INT32_MIN);
constexpr double kLongMax = static_cast<double>(INT32_MAX);
}  // namespace

std::wstring TextFormatKey(const std::wstring& family, float size) {
    // For example, 12.345 becomes 1234.5 and rounds to 1235. NaN becomes 0, and values beyond the
    // 32-bit range are clamped so that the cast below is defined.
    double hundredths = std::round(static_cast<double>(size) * 100.0);
    if (std::isnan(hundredths)) hundredths = 0.0;
    if (hundredths < kLongMin) hundredths = kLongMin;
    if (hundredths > kLongMax) hundredths = kLongMax;
    return family + L"|" + std::to_wstring(static_cast<int32_t>(hundredths));
}
