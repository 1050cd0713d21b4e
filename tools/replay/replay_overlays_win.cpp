#include "tools/replay/replay_overlays_win.h"

#include <algorithm>

#include "overlay/overlay.h"
#include "support/process.h"
#include "tools/desktop/screen_pixels.h"

using namespace testsupport;

namespace replay {

std::vector<std::wstring> IndicatorLines(const std::vector<fakeshell::Taskbar>& taskbars) {
    std::vector<const fakeshell::Element*> stack;
    for (const fakeshell::Taskbar& taskbar : taskbars)
        if (taskbar.kind == fakeshell::TaskbarKind::Primary) {
            stack.push_back(&taskbar.root);
            break;
        }
    std::vector<const fakeshell::Element*> order;
    while (!stack.empty()) {
        const fakeshell::Element* e = stack.back();
        stack.pop_back();
        order.push_back(e);
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) stack.push_back(&*it);
    }
    for (const fakeshell::Element* button : order) {
        if (button->controlType != fakeshell::kButtonControlType || button->automationId.text != L"SystemTrayIcon" ||
            button->className.text != L"SystemTray.NormalButton")
            continue;
        std::vector<std::pair<LONG, std::wstring>> lines;
        for (const fakeshell::Element& child : button->children) {
            if (child.automationId.text != L"InnerTextBlock" || child.rect.left >= child.rect.right ||
                child.rect.top >= child.rect.bottom)
                continue;
            const bool letter = std::any_of(child.name.text.begin(), child.name.text.end(),
                                            [](wchar_t c) { return (c < 0xE000 || c > 0xF8FF) && IsCharAlphaW(c); });
            if (letter) lines.emplace_back(child.rect.top, child.name.text);
        }
        std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (lines.empty()) continue;
        std::vector<std::wstring> texts;
        for (auto& line : lines) texts.push_back(line.second);
        return texts;
    }
    return {};
}
uint32_t Fnv(const std::vector<uint32_t>& pixels) {
    uint32_t hash = 2166136261u;
    for (uint32_t p : pixels)
        for (int i = 0; i < 4; ++i) hash = (hash ^ ((p >> (8 * i)) & 0xFF)) * 16777619u;
    return hash;
}

std::vector<OverlayView> Overlays(DWORD programId) {
    std::vector<OverlayView> views;
    for (HWND window : FindTopLevelWindows(programId, kOverlayWindowClass)) {
        RECT r;
        if (!IsWindowVisible(window) || !GetWindowRect(window, &r)) continue;
        views.push_back({r, Fnv(desktop::CaptureScreen(r))});
    }
    std::sort(views.begin(), views.end(), [](const OverlayView& a, const OverlayView& b) {
        return a.rect.top != b.rect.top ? a.rect.top < b.rect.top : a.rect.left < b.rect.left;
    });
    return views;
}

LONG Overlap(const RECT& a, const RECT& b) {
    RECT meet;
    return IntersectRect(&meet, &a, &b) ? (meet.right - meet.left) * (meet.bottom - meet.top) : 0;
}

}  // namespace replay
