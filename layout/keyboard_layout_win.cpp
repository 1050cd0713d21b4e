/*
 * Finds the window whose keyboard layout the user sees, reads that layout and asks the window to
 * switch to the next installed one. A click runs SwitchLayoutForClick, which starts from either
 * the chained last request or GetForegroundLayout and then calls SwitchToNextLayout.
 * SwitchToNextLayout lets ChooseNextLayout pick the successor and posts WM_INPUTLANGCHANGEREQUEST
 * to the target. Layouts pass to the choosing code as uintptr_t values and come back as HKL. The
 * caller owns the chain state, the last requested layout and its tick, and passes it by reference.
 */
#include "layout/keyboard_layout.h"

#include <cwchar>

#include "layout/layout_choice.h"

namespace {
constexpr wchar_t kStoreFrameClass[] = L"ApplicationFrameWindow";
constexpr wchar_t kStoreCoreClass[] = L"Windows.UI.Core.CoreWindow";
constexpr int kClassNameUnits = 64;

uintptr_t ToValue(HKL layout) { return reinterpret_cast<uintptr_t>(layout); }
HKL ToLayout(uintptr_t value) { return reinterpret_cast<HKL>(value); }
}  // namespace

bool IsStoreAppFrameClass(const wchar_t* className) { return std::wcscmp(className, kStoreFrameClass) == 0; }

HWND FindStoreCoreWindow(HWND frame) { return FindWindowExW(frame, nullptr, kStoreCoreClass, nullptr); }

HWND FindLayoutTargetWindow() {
    const HWND foreground = GetForegroundWindow();
    if (!foreground) return nullptr;
    wchar_t className[kClassNameUnits] = {};
    // A class name that cannot be read makes the window count as an ordinary one.
    if (GetClassNameW(foreground, className, kClassNameUnits) == 0) return foreground;
    if (!IsStoreAppFrameClass(className)) return foreground;
    const HWND core = FindStoreCoreWindow(foreground);
    // A frame whose core window has not appeared yet is its own target.
    return core ? core : foreground;
}

HKL GetForegroundLayout(HKL fallback) {
    const HWND target = FindLayoutTargetWindow();
    if (!target) return fallback;
    DWORD processId = 0;
    const DWORD threadId = GetWindowThreadProcessId(target, &processId);
    if (threadId == 0) return fallback;
    // Our own overlays and menu owner take the foreground now and then; the
    // user's layout is the one last seen elsewhere.
    if (processId == GetCurrentProcessId()) return fallback;
    const HKL layout = GetKeyboardLayout(threadId);
    return layout ? layout : fallback;
}

std::vector<HKL> GetInstalledLayouts() {
    // The first call, with no buffer, only counts the layouts. The list can change before the
    // second call, so that call's count is what is kept.
    const int count = GetKeyboardLayoutList(0, nullptr);
    if (count <= 0) return {};
    std::vector<HKL> layouts(static_cast<size_t>(count), nullptr);
    const int filled = GetKeyboardLayoutList(count, layouts.data());
    if (filled <= 0) return {};
    layouts.resize(static_cast<size_t>(filled), nullptr);
    return layouts;
}

HKL SwitchToNextLayout(HKL current) { return SwitchToNextLayout(current, GetInstalledLayouts()); }

HKL SwitchToNextLayout(HKL current, const std::vector<HKL>& installed) {
    const HWND target = FindLayoutTargetWindow();
    if (!target) return nullptr;
    std::vector<uintptr_t> values;
    values.reserve(installed.size());
    for (HKL layout : installed) values.push_back(ToValue(layout));
    const uintptr_t next = ChooseNextLayout(ToValue(current), values);
    // Zero from ChooseNextLayout means there is no layout to move to, so nothing is posted.
    if (next == 0) return nullptr;
    // Posted, not sent, so this never waits on the target's thread. The layout changes only when
    // the target handles the request.
    PostMessageW(target, WM_INPUTLANGCHANGEREQUEST, 0, static_cast<LPARAM>(next));
    return ToLayout(next);
}

HKL SwitchLayoutForClick(HKL& lastSwitchedLayout, uint64_t& lastSwitchTick, HKL fallback, uint64_t now,
                         const std::vector<HKL>& installed) {
    // Quick clicks step on from the previous request even while the target
    // application has not acted on it yet.
    const HKL from = ClickContinuesChain(ToValue(lastSwitchedLayout), lastSwitchTick, now)
                         ? lastSwitchedLayout
                         : GetForegroundLayout(fallback);
    const HKL requested = SwitchToNextLayout(from, installed);
    // Only a posted request moves the chain; a click with no request keeps the previous layout and
    // tick.
    if (requested) {
        lastSwitchedLayout = requested;
        lastSwitchTick = now;
    }
    return requested;
}
