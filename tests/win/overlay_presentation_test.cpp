// Overlays whose presentation or measurement failed, and taskbars vanishing
// in the middle of the enumeration: the whole program in this process,
// against the fake shell.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "layout/layout_choice.h"
#include "layout/layout_label.h"
#include "support/app_in_process.h"
#include "support/fake_shell.h"
#include "support/process.h"
#include "support/program_fixture.h"

namespace {

constexpr HRESULT kRecreateTarget = static_cast<HRESULT>(0x8899000CL);

// Fails the next `failDraws` EndDraws (with a lost target) and the next
// `failMeasures` measurements, and counts the presentations that reached a
// window after the failures were used up.
class FailingRenderer : public PresentObserver {
public:
    HRESULT OnEndDraw(HRESULT result) override {
        ++draws;
        if (failDraws > 0) {
            --failDraws;
            return kRecreateTarget;
        }
        return result;
    }
    HRESULT OnMeasure(HRESULT result) override {
        if (failMeasures > 0) {
            --failMeasures;
            return E_FAIL;
        }
        return result;
    }
    void OnPixels(HWND window, const RECT&, const uint32_t*, int, int) override { ++presented[window]; }

    int failDraws = 0;
    int failMeasures = 0;
    int draws = 0;
    std::map<HWND, int> presented;
};

// The secondary taskbar enumeration of the refresh, with a hook that runs
// after each window found.
class EnumerationHook final : public RefreshSources {
public:
    HWND NextSecondaryTaskbar(HWND after) override {
        const HWND found = RefreshSources::NextSecondaryTaskbar(after);
        if (found && onFound) onFound(found);
        return found;
    }
    std::function<void(HWND)> onFound;
};

class OverlayPresentation : public AppInProcess {
protected:
    void StartApp() { AppInProcess::StartApp(&renderer); }

    FailingRenderer renderer;
};

TEST_F(OverlayPresentation, LostTargetDuringALayoutSwitchIsRedrawnOnTheNextRefresh) {
    StartShell();
    StartApp();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary); }));
    Overlay& overlay = *OverlayOf(secondary);
    ASSERT_TRUE(PumpUntil([&] { return renderer.presented[overlay.hwnd] > 0; }));

    // The presentation of the new label loses its target.
    renderer.failDraws = 1;
    const int before = renderer.presented[overlay.hwnd];
    ASSERT_TRUE(shell.SetName(L"indicator-text", L"DEU"));
    ASSERT_TRUE(PumpUntil([&] { return overlay.runs.size() == 1 && overlay.runs[0].text == L"DEU"; }));
    ASSERT_EQ(renderer.failDraws, 0) << "the new label was presented";
    // Nothing changes any more; the next refresh presents the new label.
    EXPECT_TRUE(PumpUntil([&] { return renderer.presented[overlay.hwnd] > before; }, 3000))
        << "the lost presentation was never made again";
    EXPECT_FALSE(overlay.stale);
    EXPECT_TRUE(IsWindowVisible(overlay.hwnd));
}

TEST_F(OverlayPresentation, FailedFirstPresentationShowsTheOverlayOnceItWorks) {
    StartShell();
    renderer.failDraws = 1000000;
    StartApp();
    const HWND secondary = shell.Taskbar(L"secondary");
    // Several refreshes try to present, and every try fails.
    ASSERT_TRUE(PumpUntil([&] { return renderer.draws >= 3; }));
    Overlay* overlay = OverlayOf(secondary);
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->shown) << "an overlay that never got its content is not shown";
    EXPECT_FALSE(IsWindowVisible(overlay->hwnd));

    renderer.failDraws = 0;
    EXPECT_TRUE(PumpUntil([&] { return Shown(secondary) && renderer.presented[OverlayOf(secondary)->hwnd] > 0; },
                          3000));
}

TEST_F(OverlayPresentation, FailedMeasurementIsTriedAgain) {
    StartShell(fakeshell::PrimaryWithoutIndicator() + fakeshell::SecondaryTaskbarScenario(L"wide", {0, 560, 900, 600}, 700));
    renderer.failMeasures = 1;
    StartApp();
    const HWND wide = shell.Taskbar(L"wide");
    ASSERT_TRUE(PumpUntil([&] { return Shown(wide); }));
    ASSERT_EQ(renderer.failMeasures, 0) << "the label was measured";
    const std::wstring label = MakeLayoutLabel(LayoutLanguageId(reinterpret_cast<uintptr_t>(app.currentLayout)));
    const float measured = app.renderer.MeasureTextWidth(label, L"Segoe UI", 12.0f);
    ASSERT_GT(measured, 0.0f);
    const LONG width = static_cast<LONG>(std::ceil(measured)) + 16;
    // The failed measurement gave the narrow fallback box for a moment; the
    // next refresh measures again.
    EXPECT_TRUE(PumpUntil([&] {
        const Overlay* overlay = OverlayOf(wide);
        return overlay->rect.right - overlay->rect.left == width;
    }, 3000)) << "width stayed " << OverlayOf(wide)->rect.right - OverlayOf(wide)->rect.left;
    EXPECT_FLOAT_EQ(OverlayOf(wide)->measuredWidth, measured);
}

TEST_F(OverlayPresentation, TaskbarDestroyedDuringEnumerationLeavesTheOthersUntouched) {
    StartShell(fakeshell::StandardScenario() + fakeshell::SecondaryTaskbarScenario(L"second", {0, 100, 1920, 148}, 900) +
               fakeshell::SecondaryTaskbarScenario(L"third", {0, 200, 1920, 248}, 900));
    EnumerationHook hook;
    app.sources = &hook;
    StartApp();
    const std::map<HWND, std::wstring> names = {{shell.Taskbar(L"secondary"), L"secondary"},
                                                {shell.Taskbar(L"second"), L"second"},
                                                {shell.Taskbar(L"third"), L"third"}};
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& taskbar : names)
            if (!Shown(taskbar.first)) return false;
        return true;
    }));
    std::map<HWND, HWND> overlayWindows;
    for (const auto& overlay : app.overlays) overlayWindows[overlay->taskbar] = overlay->hwnd;
    ASSERT_EQ(overlayWindows.size(), 3u);

    // The second taskbar of the walk is destroyed right after it was found.
    HWND destroyed = nullptr;
    int found = 0;
    hook.onFound = [&](HWND taskbar) {
        if (++found != 2) return;
        destroyed = taskbar;
        ASSERT_TRUE(shell.RemoveTaskbar(names.at(taskbar)));
    };
    app.Refresh();
    hook.onFound = nullptr;
    ASSERT_NE(destroyed, nullptr);
    ASSERT_FALSE(IsWindow(destroyed));

    const auto expectOthersUntouched = [&](const char* when) {
        for (const auto& taskbar : names) {
            if (taskbar.first == destroyed) continue;
            const Overlay* overlay = OverlayOf(taskbar.first);
            ASSERT_NE(overlay, nullptr) << when << ": " << testing::PrintToString(taskbar.second);
            EXPECT_EQ(overlay->hwnd, overlayWindows[taskbar.first]) << when;
            EXPECT_TRUE(overlay->shown && IsWindowVisible(overlay->hwnd)) << when;
        }
    };
    expectOthersUntouched("right after the walk");
    // The vanished taskbar's overlay goes; the others stay as they were.
    ASSERT_TRUE(PumpUntil([&] { return OverlayOf(destroyed) == nullptr; }));
    EXPECT_FALSE(IsWindow(overlayWindows[destroyed]));
    expectOthersUntouched("after its overlay went");
    EXPECT_EQ(app.overlays.size(), 2u);
}

}  // namespace

namespace {

TEST_F(OverlayPresentation, MouseStateThatAlreadyHoldsIsNotPresentedAgain) {
    StartShell();
    StartApp();
    const HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(PumpUntil([&] { return Shown(secondary); }));
    Overlay& overlay = *OverlayOf(secondary);
    struct Step {
        UINT message;
        int presentations;
    };
    // Each change of the hover state is presented once; the same notice
    // again changes nothing, and a lost capture with no press is no change.
    // (A press takes the capture, whose notices Wine delivers its own way.)
    const Step steps[] = {{WM_MOUSEMOVE, 1},  {WM_MOUSEMOVE, 0},       {WM_MOUSELEAVE, 1},
                          {WM_MOUSELEAVE, 0}, {WM_CAPTURECHANGED, 0}};
    for (const Step& step : steps) {
        const int before = renderer.presented[overlay.hwnd];
        overlay.HandleMessage(step.message, 0, 0);
        EXPECT_EQ(renderer.presented[overlay.hwnd] - before, step.presentations) << step.message;
    }
}

}  // namespace
