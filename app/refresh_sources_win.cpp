/*
 * Gives the refresh cycle's system calls their default bodies: the tick clock, the theme registry
 * value, the foreground window and its thread's layout, the secondary-taskbar walk, and the
 * reader's wake and snapshot calls. SystemRefreshSources hands out one shared static instance that
 * overrides nothing.
 */
#include "app/refresh_sources.h"

#include "reader/taskbar_reader.h"

namespace {
constexpr wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"SystemUsesLightTheme";
constexpr wchar_t kSecondaryTaskbarClass[] = L"Shell_SecondaryTrayWnd";

// A concrete subclass is needed because the base destructor is protected.
class SystemSources final : public RefreshSources {};
}  // namespace

uint64_t RefreshSources::TickCount() { return GetTickCount64(); }

bool RefreshSources::ReadLightTheme(DWORD& value) {
    DWORD size = sizeof(value);
    // RRF_RT_REG_DWORD makes a value of any other type fail.
    return RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kLightThemeValue, RRF_RT_REG_DWORD, nullptr, &value, &size) ==
           ERROR_SUCCESS;
}

HWND RefreshSources::ForegroundWindow() { return GetForegroundWindow(); }

HKL RefreshSources::LayoutOfThread(DWORD threadId) { return GetKeyboardLayout(threadId); }

HWND RefreshSources::NextSecondaryTaskbar(HWND after) {
    return FindWindowExW(nullptr, after, kSecondaryTaskbarClass, nullptr);
}

void RefreshSources::WakeReader(TaskbarReader& reader) { reader.wake(); }

bool RefreshSources::TakeSnapshot(TaskbarReader& reader, TaskbarSnapshot& into) { return reader.takeSnapshot(into); }

RefreshSources& SystemRefreshSources() {
    static SystemSources sources;
    return sources;
}
