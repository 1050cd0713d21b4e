#pragma once
#include <cstdint>
#include <vector>

// Keyboard layout decisions over plain values: a layout handle is its whole
// pointer-sized value, a tick a GetTickCount64 reading in milliseconds.

// Clicks closer together than this continue from the layout the previous
// click asked for instead of reading the foreground window again.
constexpr uint64_t kClickChainWindowMs = 500;

// The layout after `current` in `installed`, wrapping to the first entry when
// `current` is the last one or absent; 0 when fewer than two are installed.
uintptr_t ChooseNextLayout(uintptr_t current, const std::vector<uintptr_t>& installed);

// Whether a click at `now` continues from `lastSwitched`, requested at
// `lastSwitchTick`, rather than from the foreground window's layout.
bool ClickContinuesChain(uintptr_t lastSwitched, uint64_t lastSwitchTick, uint64_t now);

// The language half of a layout handle, which alone names its label.
uint16_t LayoutLanguageId(uintptr_t layout);
