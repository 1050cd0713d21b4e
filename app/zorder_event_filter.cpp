/*
 * Decides which WinEvents start a z-order burst; any event other than a reorder passes.
 */
#include "app/zorder_event_filter.h"

bool ShouldStartZOrderBurst(uint32_t event, int32_t objectId, int32_t childId, EventWindow window) {
    if (event != kEventObjectReorder) return true;
    if (childId != kChildIdSelf) return false;
    if (objectId != kObjIdWindow && objectId != kObjIdClient) return false;
    return window != EventWindow::ChildWindow;
}
