#include "app/app.h"

#include "layout/keyboard_layout.h"

void App::OnOverlayLeftClick() {
    SwitchLayoutForClick(lastSwitchedLayout, lastSwitchTick, currentLayout, GetTickCount64(), GetInstalledLayouts());
    // Whatever happened, the indicator is worth reading again soon.
    reader.wake();
}
