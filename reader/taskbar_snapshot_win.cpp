/*
 * Compares two snapshots field by field and returns at the first difference; counts of lines and
 * taskbars are checked before the loops, so indexing both sides stays in range.
 */
#include "reader/taskbar_snapshot.h"

#include "base/same_rect.h"

bool SameSnapshot(const TaskbarSnapshot& a, const TaskbarSnapshot& b) {
    const PrimaryIndicator& x = a.indicator;
    const PrimaryIndicator& y = b.indicator;
    if (x.found != y.found || x.fresh != y.fresh || !SameRect(x.buttonRect, y.buttonRect) || x.dpi != y.dpi ||
        x.lines.size() != y.lines.size() || x.style.fontName != y.style.fontName ||
        x.style.fontSize != y.style.fontSize || x.style.textColor != y.style.textColor ||
        x.style.hasTextColor != y.style.hasTextColor || a.taskbars.size() != b.taskbars.size())
        return false;
    for (size_t i = 0; i < x.lines.size(); ++i)
        if (x.lines[i].text != y.lines[i].text || !SameRect(x.lines[i].rect, y.lines[i].rect)) return false;
    // Taskbars compare by position, so the same windows found in another order count as different.
    for (size_t i = 0; i < a.taskbars.size(); ++i) {
        const SecondaryTaskbarInfo& p = a.taskbars[i];
        const SecondaryTaskbarInfo& q = b.taskbars[i];
        if (p.hwnd != q.hwnd || p.valid != q.valid || p.vertical != q.vertical || p.trayStart != q.trayStart ||
            p.farEdge != q.farEdge || p.contentEnd != q.contentEnd || p.hasContentEnd != q.hasContentEnd)
            return false;
    }
    return true;
}
