#pragma once
#include <windows.h>

#include <vector>

// The program's overlays as another process sees them, and a mouse click
// through the system's input queue, as a person's.
namespace desktop {

constexpr wchar_t kOverlayClass[] = L"Vornik.Kestrola.Overlay";

std::vector<HWND> VisibleOverlays(DWORD programId);

// Moves the cursor to the point (screen pixels), presses and releases the
// left button there.
void ClickAt(POINT point);
void ClickOn(HWND window);  // in its middle

}  // namespace desktop
