#pragma once
#include <cstdint>

// What an overlay asks of the object that owns it: the two clicks it turns
// into actions, and the clock. UI thread only.
class OverlayOwner {
public:
    // Milliseconds since the system started (GetTickCount64): the clock of the
    // z-order correction limit.
    virtual uint64_t TickCount() = 0;
    // A left press and release inside the overlay.
    virtual void OnOverlayLeftClick() = 0;
    // A right-button release on the overlay.
    virtual void OnOverlayRightClick() = 0;

protected:
    ~OverlayOwner() = default;
};
