#pragma once
#include <windows.h>
#include <d2d1.h>
#include <dwrite.h>

#include "tools/shell_model/model.h"

namespace fakeshell {

// Draws a taskbar into a window's DC so that a screenshot looks like one: the
// bar in its theme, every visible element as a rectangle, and text elements'
// names in their own font, size, weight and colour.
void PaintTaskbar(HDC dc, const Taskbar& taskbar, ID2D1Factory* d2d, IDWriteFactory* dwrite);

}  // namespace fakeshell
