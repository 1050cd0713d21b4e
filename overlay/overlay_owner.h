#pragma once

// What an overlay asks of the object that owns it: the two clicks it turns
// into actions. UI thread only.
class OverlayOwner {
public:
    // A left press and release inside the overlay.
    virtual void OnOverlayLeftClick() = 0;
    // A right-button release on the overlay.
    virtual void OnOverlayRightClick() = 0;

protected:
    ~OverlayOwner() = default;
};
