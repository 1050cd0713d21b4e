/*
 * Decides where an overlay stands against its taskbar through a caller-given step, "the window
 * above this one", so the walk can run on the live z-order or on a table. It first checks the
 * taskbar's immediate neighbour, then walks up from the overlay for at most kMaxZOrderSteps steps.
 */
#include "diag/zorder_walk.h"

OverlayOrder OrderAgainstTaskbar(uint64_t overlay, uint64_t taskbar,
                                 const std::function<WindowAbove(uint64_t)>& windowAbove) {
    const WindowAbove overTaskbar = windowAbove(taskbar);
    if (overTaskbar.kind == WindowAbove::Kind::Failed) return OverlayOrder::Unknown;
    if (overTaskbar.kind == WindowAbove::Kind::Window && overTaskbar.window == overlay) {
        return OverlayOrder::DirectlyAbove;
    }
    uint64_t window = overlay;
    for (int step = 0; step < kMaxZOrderSteps; ++step) {
        const WindowAbove above = windowAbove(window);
        if (above.kind == WindowAbove::Kind::Failed) return OverlayOrder::Unknown;
        if (above.kind == WindowAbove::Kind::Top) return OverlayOrder::Above;
        // Meeting the taskbar on the way up means it stands higher than the overlay.
        if (above.window == taskbar) return OverlayOrder::Below;
        window = above.window;
    }
    return OverlayOrder::Unknown;
}
