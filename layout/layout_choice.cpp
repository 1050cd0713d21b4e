/*
 * Picks the next installed layout in cyclic order, tells whether a click falls within the chain
 * window of the last switch, and takes a handle's low 16 bits as its language id.
 */
#include "layout/layout_choice.h"

#include <algorithm>

uintptr_t ChooseNextLayout(uintptr_t current, const std::vector<uintptr_t>& installed) {
    if (installed.size() < 2) return 0;
    const auto found = std::find(installed.begin(), installed.end(), current);
    // For installed {A, B, C}, current C or an absent value gives A, and B gives C.
    if (found == installed.end() || found + 1 == installed.end()) return installed.front();
    return *(found + 1);
}

bool ClickContinuesChain(uintptr_t lastSwitched, uint64_t lastSwitchTick, uint64_t now) {
    // Unsigned difference: a tick from the future counts as long ago.
    return lastSwitched != 0 && now - lastSwitchTick < kClickChainWindowMs;
}

uint16_t LayoutLanguageId(uintptr_t layout) { return static_cast<uint16_t>(layout & 0xFFFF); }
