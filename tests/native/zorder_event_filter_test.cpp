/*
 * Tests the filter that decides whether a WinEvent starts a z-order correction burst. It is one
 * table-driven test over the event, object id, child id and the kind of window the event came
 * from.
 */
#include "app/zorder_event_filter.h"

#include <gtest/gtest.h>

TEST(ZOrderEventFilter, ReorderOnlyForWholeTopLevelWindows) {
    constexpr uint32_t kCaptureStart = 8, kCaptureEnd = 9;
    struct Case { uint32_t event; int32_t objectId; int32_t childId; EventWindow window; bool burst; };
    // A reorder bursts only for the window or client object, with the child id kSelf and a root,
    // absent or desktop window. The capture rows burst whatever the other fields are.
    const Case cases[] = {
        {kEventObjectReorder, kObjIdWindow, kChildIdSelf, EventWindow::RootWindow, true},
        {kEventObjectReorder, kObjIdClient, kChildIdSelf, EventWindow::RootWindow, true},
        {kEventObjectReorder, kObjIdWindow, kChildIdSelf, EventWindow::NoneOrDesktop, true},
        {kEventObjectReorder, kObjIdWindow, kChildIdSelf, EventWindow::ChildWindow, false},
        {kEventObjectReorder, kObjIdWindow, 3, EventWindow::RootWindow, false},
        {kEventObjectReorder, -1 /* title bar */, kChildIdSelf, EventWindow::RootWindow, false},
        {kEventObjectReorder, -9 /* cursor */, kChildIdSelf, EventWindow::NoneOrDesktop, false},
        // Capture start and end are never filtered.
        {kCaptureStart, -9, 5, EventWindow::ChildWindow, true},
        {kCaptureEnd, kObjIdWindow, kChildIdSelf, EventWindow::ChildWindow, true},
    };
    // The message names the event and ids, so a failing row can be found.
    for (const Case& c : cases)
        EXPECT_EQ(ShouldStartZOrderBurst(c.event, c.objectId, c.childId, c.window), c.burst)
            << "event " << c.event << " object " << c.objectId << " child " << c.childId;
}
