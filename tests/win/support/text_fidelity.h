#pragma once
#include <cstdlib>

#include "support/renderer_fixture.h"

// How closely two captures of the same box show the same text: the pixels
// that are text in either picture (far from that picture's own background,
// its top-left pixel), and how many of them match within 8 levels.
struct Fidelity {
    int text = 0;
    int matching = 0;
    double share() const { return text ? static_cast<double>(matching) / text : 0.0; }
};

inline Fidelity CompareText(const Picture& a, const Picture& b) {
    Fidelity result;
    const Pixel backA = a.at(0, 0);
    const Pixel backB = b.at(0, 0);
    const auto distinct = [](const Pixel& p, const Pixel& q) {
        return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 48;
    };
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Pixel p = a.at(x, y);
            const Pixel q = b.at(x, y);
            if (!distinct(p, backA) && !distinct(q, backB)) continue;
            ++result.text;
            if (std::abs(p.r - q.r) <= 8 && std::abs(p.g - q.g) <= 8 && std::abs(p.b - q.b) <= 8) ++result.matching;
        }
    return result;
}
