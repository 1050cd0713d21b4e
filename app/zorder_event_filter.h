#pragma once
#include <cstdint>

constexpr uint32_t kEventObjectReorder = 0x8004;
constexpr int32_t kObjIdWindow = 0;
constexpr int32_t kObjIdClient = -4;
constexpr int32_t kChildIdSelf = 0;

// Which window a WinEvent names, as far as the z-order filter cares.
enum class EventWindow { NoneOrDesktop, RootWindow, ChildWindow };

// Capture events always start a z-order burst; reorder events only for a whole
// top-level window (or no particular window), since children reorder all the time.
bool ShouldStartZOrderBurst(uint32_t event, int32_t objectId, int32_t childId, EventWindow window);
