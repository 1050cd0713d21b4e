#pragma once
#include <windows.h>

#include <string>

// The desktop the demo, the benchmarks and the soak run on: two monitors side
// by side (960 x 1080 each, set up by tools/desktop/two-monitor-session.sh),
// the primary taskbar along the bottom of the left one, a horizontal secondary
// taskbar along the bottom of the right one and a vertical secondary taskbar
// along its right edge, all in the shape of the standard test desktop
// (Windows 11 24H2: the secondary taskbars carry only their clock). The primary
// indicator reads "ENG" in Segoe UI 9 pt, white on the dark bar.
namespace desktop {

constexpr RECT kPrimaryTaskbar = {0, 1032, 960, 1080};
constexpr RECT kHorizontalTaskbar = {960, 1032, 1920, 1080};
constexpr RECT kVerticalTaskbar = {1848, 0, 1920, 1032};

// Scenario text for the fake shell; refs "indicator" and "indicator-text" on
// the primary taskbar, taskbar names "primary", "horizontal", "vertical".
std::wstring TwoMonitorScenario();

// The secondary taskbars' scenario lines alone, to add them back after a test
// removed them.
std::wstring HorizontalTaskbarLines();
std::wstring VerticalTaskbarLines();

}  // namespace desktop
