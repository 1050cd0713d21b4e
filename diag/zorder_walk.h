#pragma once
#include <cstdint>
#include <functional>

// Where an overlay stands in the z-order against its taskbar, as far as the
// walk can tell.
enum class OverlayOrder : uint8_t { DirectlyAbove, Above, Below, Unknown, NoTaskbar };

// One step up the z-order from a window: the window above it, none (it is the
// top one), or a call that failed (the window is gone).
struct WindowAbove {
    enum class Kind : uint8_t { Window, Top, Failed };
    Kind kind = Kind::Failed;
    uint64_t window = 0;
};

// Steps up from an overlay before the walk gives up: any program can own
// many windows, and windows reordered during the walk must not make it go on
// for ever.
inline constexpr int kMaxZOrderSteps = 512;

// Directly above when the taskbar's next window up is the overlay; below when
// the taskbar stands somewhere above the overlay; above when the walk up from
// the overlay reaches the top without meeting it. A failed step, or a walk
// that reaches its limit first, gives no answer: Unknown.
OverlayOrder OrderAgainstTaskbar(uint64_t overlay, uint64_t taskbar,
                                 const std::function<WindowAbove(uint64_t)>& windowAbove);
