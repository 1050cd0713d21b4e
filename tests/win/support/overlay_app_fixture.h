#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "base/same_rect.h"
#include "layout/layout_choice.h"
#include "layout/layout_label.h"
#include "support/app_in_process.h"
#include "support/process.h"
#include "support/program_fixture.h"
#include "support/renderer_fixture.h"
#include "support/taskbar_shapes.h"

// The overlay tests' fixture: the program in this process against the fake
// shell, with every presentation logged.

// What the program's overlay of `window` holds: its first line, theme and mouse state.
std::string OverlayState(HWND window);

// Every presentation that reached a window: which window, where, and what
// its overlay held then (for the message of a test that sees one too many).
class PresentationLog : public PresentObserver {
public:
    void OnPixels(HWND window, const RECT& rect, const uint32_t* pixels, int width, int height) override;
    size_t CountFor(HWND window) const {
        size_t count = 0;
        for (const auto& p : presented) count += p.window == window;
        return count;
    }
    struct Presentation {
        HWND window;
        RECT rect;
        double opaqueShare;  // of its pixels, those with alpha 200 or more
        std::string state;
    };
    // The presentations of `window` after the first `skip` of them, a line each.
    std::string DescribeFor(HWND window, size_t skip) const;
    const Presentation* LastFor(HWND window) const {
        for (auto p = presented.rbegin(); p != presented.rend(); ++p)
            if (p->window == window) return &*p;
        return nullptr;
    }
    std::vector<Presentation> presented;
};

class OverlayAppTest : public AppInProcess {
protected:
    void StartApp() { AppInProcess::StartApp(&log); }
    // With the standard indicator button (48 wide at DPI 96, gap 4), a
    // horizontal taskbar with its tray where the standard secondary taskbar's
    // clock starts carries the overlay at (clock - 4 - 48, top, clock - 4, bottom).
    static RECT BeforeTheClock(const RECT& bar) {
        return {fakeshell::kSecondaryClockLeft - 4 - 48, bar.top, fakeshell::kSecondaryClockLeft - 4, bar.bottom};
    }
    bool ShownBeforeTheTray(HWND taskbar) {
        if (!Shown(taskbar)) return false;
        return SameRect(WindowRect(OverlayOf(taskbar)->hwnd), BeforeTheClock(WindowRect(taskbar)));
    }
    // Lets a reader pass and a few refreshes run.
    void PumpAWhile(DWORD ms) { testsupport::PumpUntil([] { return false; }, ms); }
    std::vector<HWND> OverlayWindows() {
        return testsupport::FindTopLevelWindows(GetCurrentProcessId(), kOverlayWindowClass);
    }
    std::wstring OwnLabel() const {
        return MakeLayoutLabel(LayoutLanguageId(reinterpret_cast<uintptr_t>(app.currentLayout)));
    }

    PresentationLog log;
};
