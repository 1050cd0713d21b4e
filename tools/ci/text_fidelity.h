#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>

// How faithfully one picture of text repeats another of the same size: a
// pixel is text when it stands far from its own picture's background (the
// top-left pixel) in either picture, and it matches when the two pictures
// agree on it within 8 levels in each channel.
namespace probe {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // rows top to bottom
    const Rgb& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct Fidelity {
    int text = 0;
    int matching = 0;
    double share() const { return text ? static_cast<double>(matching) / text : 0.0; }
};

inline constexpr int kMatchLevels = 8;
inline constexpr double kFaithfulShare = 0.95;
inline constexpr int kFewestTextPixels = 40;

// Any picture type with width, height and at(x, y) giving r, g and b serves:
// the Wine tests' captures and the probe's screenshots are judged alike.
template <typename AnyPicture>
Fidelity CompareText(const AnyPicture& a, const AnyPicture& b) {
    Fidelity result;
    if (a.width != b.width || a.height != b.height || a.width <= 0 || a.height <= 0) return result;
    const auto backA = a.at(0, 0);
    const auto backB = b.at(0, 0);
    const auto distinct = [](const auto& p, const auto& q) {
        return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 48;
    };
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const auto& p = a.at(x, y);
            const auto& q = b.at(x, y);
            if (!distinct(p, backA) && !distinct(q, backB)) continue;
            ++result.text;
            if (std::abs(p.r - q.r) <= kMatchLevels && std::abs(p.g - q.g) <= kMatchLevels &&
                std::abs(p.b - q.b) <= kMatchLevels)
                ++result.matching;
        }
    return result;
}

inline bool Faithful(const Fidelity& f) { return f.text > kFewestTextPixels && f.share() >= kFaithfulShare; }

}  // namespace probe
