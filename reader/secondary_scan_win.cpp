/*
 * Reads a secondary taskbar's visible elements through one cached UI Automation search. It hands
 * them, with the window rectangle, the DPI and what the previous pass found, to computeTrayLayout.
 * The result is always marked valid, even when the rectangle or the search failed; the layout then
 * works from an empty rectangle or an empty element list.
 */
#include "reader/taskbar_scanner_win.h"

#include "reader/cached_properties_win.h"
#include "reader/tray_decisions.h"

using Microsoft::WRL::ComPtr;

namespace {
// Class names are read only for elements that count.
void readTaskbarElements(IUIAutomationElementArray* array, std::vector<TaskbarElementRecord>& elements) {
    int count = 0;
    // An unreadable length adds no elements.
    if (FAILED(array->get_Length(&count))) return;
    for (int i = 0; i < count; ++i) {
        ComPtr<IUIAutomationElement> element;
        if (FAILED(array->GetElement(i, &element)) || !element) continue;
        TaskbarElementRecord record;
        record.rect = cachedBoundingRect(element.Get());
        record.offscreen = cachedIsOffscreen(element.Get());
        // Zero-area and offscreen elements are dropped before their class name is read, which
        // saves that read.
        if (!hasArea(record.rect) || record.offscreen) continue;
        record.className = cachedClassName(element.Get());
        elements.push_back(std::move(record));
    }
}
}  // namespace

SecondaryTaskbarInfo TaskbarScanner::scanSecondaryTaskbar(HWND taskbar, const SecondaryTaskbarInfo* previous) {
    RECT windowRect{};
    // A failed read resets the rectangle to all zeros, whatever GetWindowRect left in it.
    if (!GetWindowRect(taskbar, &windowRect)) windowRect = RECT{};

    std::vector<TaskbarElementRecord> elements;
    ComPtr<IUIAutomationElement> root;
    if (SUCCEEDED(client.automation->ElementFromHandle(taskbar, &root)) && root) {
        ComPtr<IUIAutomationElementArray> found;
        if (SUCCEEDED(root->FindAllBuildCache(TreeScope_Descendants, client.taskbarItemCondition.Get(),
                                              client.secondaryCacheRequest.Get(), &found)) &&
            found) {
            readTaskbarElements(found.Get(), elements);
        }
    }

    PreviousTray memory;
    // Only validity, orientation, tray start and far edge carry over; with no previous pass, no
    // memory is passed at all.
    if (previous) memory = {previous->valid, previous->vertical, previous->trayStart, previous->farEdge};
    const TrayLayout layout =
        computeTrayLayout(toElementRect(windowRect), elements, previous ? &memory : nullptr, GetDpiForWindow(taskbar));

    SecondaryTaskbarInfo info;
    info.hwnd = taskbar;
    info.valid = true;
    info.vertical = layout.vertical;
    info.trayStart = layout.trayStart;
    info.farEdge = layout.farEdge;
    info.contentEnd = layout.contentEnd;
    info.hasContentEnd = layout.hasContentEnd;
    return info;
}
