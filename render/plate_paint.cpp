/*
 * Turns the monitor's DPI scale and the taskbar's dark or light look into the plate rectangle and
 * colours; sizes scale with the monitor, colour levels do not.
 */
#include "render/plate_paint.h"

namespace {
constexpr float kPlateInset = 4.0f;
constexpr float kPlateRadius = 4.0f;
constexpr float kDarkBackplateLevel = 0.11f;
constexpr float kLightBackplateLevel = 0.95f;
constexpr float kBackplateAlpha = 0.92f;
constexpr float kPressedDarkAlpha = 0.04f;
constexpr float kHoverDarkAlpha = 0.06f;
constexpr float kPressedLightAlpha = 0.024f;
constexpr float kHoverLightAlpha = 0.037f;
}  // namespace

PlateShape ComputePlateShape(float width, float height, float scale) {
    // Example: a 40 × 30 bitmap at scale 1.5 gives left 0, top 6, right 40, bottom 24 and radius
    // 6.
    return {0.0f, kPlateInset * scale, width, height - kPlateInset * scale, kPlateRadius * scale};
}

PlateColor BackplateColor(bool dark) {
    const float level = dark ? kDarkBackplateLevel : kLightBackplateLevel;
    return {level, level, level, kBackplateAlpha};
}

std::optional<PlateColor> HighlightColor(bool hot, bool pressed, bool dark) {
    if (!hot && !pressed) return std::nullopt;
    // White on a dark taskbar, black on a light one.
    const float level = dark ? 1.0f : 0.0f;
    // Pressed alphas stay below hover ones, so pressing dims the highlight; on a light taskbar
    // both are lower than on a dark one.
    float alpha = 0.0f;
    if (dark)
        alpha = pressed ? kPressedDarkAlpha : kHoverDarkAlpha;
    else
        alpha = pressed ? kPressedLightAlpha : kHoverLightAlpha;
    return PlateColor{level, level, level, alpha};
}
