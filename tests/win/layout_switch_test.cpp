/*
 * Tests which window receives a keyboard-layout request, which layout is requested, and how
 * overlay clicks chain their requests. A helper process from LayoutTargetProcess holds the
 * foreground and records the requests posted to it; WaitForRequests returns them in arrival order,
 * and the tests compare each request's lParam with the HKL the call returned. SwitchLayoutForClick
 * takes the last requested layout and its tick by reference and updates both only when it posts. A
 * click shortly after the previous one continues from that request, while a later click starts
 * from the foreground layout. When a window of this process is in front, that foreground layout is
 * the fallback the caller passes in.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "app/app.h"
#include "base/unique_handle.h"
#include "layout/keyboard_layout.h"
#include "reader_test_support.h"
#include "support/fake_shell.h"
#include "support/installed_layout_key.h"
#include "support/layout_target_process.h"

namespace {
// HKL values are built from plain numbers so that the tests can name layouts without loading them.
HKL Layout(uintptr_t value) { return reinterpret_cast<HKL>(value); }

const HKL kEnglish = Layout(0x04090409);
const HKL kRussian = Layout(0x04190419);
const HKL kDvorak = Layout(0xF0020409);
// Passed as the fallback where the test must be able to tell whether GetForegroundLayout fell back
// to it or read a real thread's layout.
const HKL kNotALayout = Layout(0x7777AAAA);

// The layout the foreground helper reports. (Wine answers any thread's
// layout with the caller's own, so this is not necessarily the helper's.)
HKL ForegroundLayoutOf(const LayoutTargetProcess& target) { return GetKeyboardLayout(target.threadId()); }

// A window of this process in the foreground.
class OwnForegroundWindow {
public:
    // A STATIC popup needs no registered class; being visible lets SetForegroundWindow bring it to
    // the front, and callers still wait until it is really there.
    OwnForegroundWindow() {
        window_.reset(CreateWindowExW(0, L"STATIC", L"own", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                      nullptr, nullptr));
        SetForegroundWindow(window_.get());
    }
    HWND get() const { return window_.get(); }

private:
    UniqueWindow window_;
};

}  // namespace

TEST(LayoutTargetWindow, IsTheCoreWindowInsideAStoreFrameAndReceivesTheRequest) {
    struct Case {
        const wchar_t* frameClass;
        const wchar_t* childClass;
        bool targetIsChild;
        const char* what;
    };
    const Case cases[] = {
        {L"", L"", false, "ordinary window"},
        {L"ApplicationFrameWindow", L"Windows.UI.Core.CoreWindow", true, "Store frame with its core window"},
        {L"ApplicationFrameWindow", L"", false, "Store frame without a child"},
        {L"ApplicationFrameWindow", L"Vornik.Kestrola.Test.OtherChild", false, "Store frame with another child"},
        {L"applicationframewindow", L"Windows.UI.Core.CoreWindow", false, "frame class differs in case"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutTargetProcess target;
        ASSERT_TRUE(target.Start(c.frameClass, c.childClass));
        // Only the exact, case-sensitive pair of frame class and core window child redirects the
        // request to the child; each other case expects the top-level window.
        const HWND expected = c.targetIsChild ? target.child() : target.top();
        EXPECT_EQ(FindLayoutTargetWindow(), expected);

        EXPECT_EQ(SwitchToNextLayout(kEnglish, {kEnglish, kRussian}), kRussian);
        // One successful switch must deliver exactly one request, posted to the same window that
        // FindLayoutTargetWindow chose.
        const auto requests = target.WaitForRequests(1);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].window, expected);
        EXPECT_EQ(requests[0].wParam, 0u);
        EXPECT_EQ(requests[0].lParam, reinterpret_cast<LPARAM>(kRussian));
    }
}

TEST(ForegroundLayout, IsTheTargetThreadsLayoutUnlessTheWindowIsOurOwn) {
    {
        LayoutTargetProcess target;
        ASSERT_TRUE(target.Start());
        // The fallback must not come back when the foreground belongs to another process: the
        // result is whatever GetKeyboardLayout reports for the helper's thread.
        EXPECT_EQ(GetForegroundLayout(kNotALayout), ForegroundLayoutOf(target));
        EXPECT_NE(GetForegroundLayout(kNotALayout), kNotALayout);
    }
    OwnForegroundWindow own;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return GetForegroundWindow() == own.get(); }));
    // With this process's own window in front, the fallback comes back unchanged, whichever value
    // is passed.
    EXPECT_EQ(GetForegroundLayout(kNotALayout), kNotALayout);
    EXPECT_EQ(GetForegroundLayout(kDvorak), kDvorak);
}

TEST(SwitchToNextLayout, PostsNothingWithOneLayout) {
    LayoutTargetProcess target;
    ASSERT_TRUE(target.Start());
    // With fewer than two layouts there is nothing to switch to, even when the current layout is
    // not in the list, so the result is nullptr.
    EXPECT_EQ(SwitchToNextLayout(kEnglish, {kEnglish}), nullptr);
    EXPECT_EQ(SwitchToNextLayout(kRussian, {kEnglish}), nullptr);
    EXPECT_EQ(SwitchToNextLayout(kRussian, {}), nullptr);
    // Requests from one thread arrive in order: if the calls above had posted
    // anything, it would come before this one.
    ASSERT_EQ(SwitchToNextLayout(kDvorak, {kEnglish, kRussian}), kEnglish);
    const auto requests = target.WaitForRequests(1);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].lParam, reinterpret_cast<LPARAM>(kEnglish));
}

TEST(SwitchToNextLayout, UsesTheSystemsInstalledList) {
    // Wine lists only the US layout until a second one is registered.
    InstalledLayoutKey russian(L"04190419", L"KBDRU.DLL");
    ASSERT_TRUE(russian.ok());
    // The one-argument overload below reads this list: English, then the newly registered Russian.
    EXPECT_EQ(GetInstalledLayouts(), (std::vector<HKL>{kEnglish, kRussian}));

    LayoutTargetProcess target;
    ASSERT_TRUE(target.Start());
    EXPECT_EQ(SwitchToNextLayout(kEnglish), kRussian);
    EXPECT_EQ(SwitchToNextLayout(kRussian), kEnglish);
    // Dvorak is not installed here, so the switch starts the list over and requests its first
    // entry, English.
    EXPECT_EQ(SwitchToNextLayout(kDvorak), kEnglish);
    const auto requests = target.WaitForRequests(3);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].lParam, reinterpret_cast<LPARAM>(kRussian));
    EXPECT_EQ(requests[1].lParam, reinterpret_cast<LPARAM>(kEnglish));
    EXPECT_EQ(requests[2].lParam, reinterpret_cast<LPARAM>(kEnglish));
}

TEST(LayoutClick, QuickClicksChainFromTheLastRequestSlowOnesFromTheWindow) {
    LayoutTargetProcess target;
    ASSERT_TRUE(target.Start());
    // The helper's layout is A; it must differ from B and C so that every step in the table can be
    // told apart.
    const HKL a = ForegroundLayoutOf(target);
    ASSERT_NE(a, kRussian);
    ASSERT_NE(a, kDvorak);
    const std::vector<HKL> abc = {a, kRussian, kDvorak};

    HKL lastSwitched = nullptr;
    // A recent tick must not matter before the first successful click.
    uint64_t lastTick = 10'000;
    struct Click {
        uint64_t now;
        HKL requested;
        const char* what;
    };
    // The helper's layout stays A throughout. Gaps of 300 and 200 ms continue from the last
    // request, while a gap of 500 ms reads the window again.
    const Click clicks[] = {
        {10'000, kRussian, "first click reads the window: A -> B"},
        {10'300, kDvorak, "300 ms later: B -> C although the window still has A"},
        {10'800, kRussian, "500 ms later: from the window's A again, where the chain gives C -> A"},
        {11'000, kDvorak, "200 ms later: B -> C, where the window gives A -> B"},
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.what);
        // lastSwitched and lastTick are updated only by a click that posts a request, so each row
        // continues from the row before.
        EXPECT_EQ(SwitchLayoutForClick(lastSwitched, lastTick, kNotALayout, click.now, abc), click.requested);
        EXPECT_EQ(lastSwitched, click.requested);
        EXPECT_EQ(lastTick, click.now);
    }
    const auto requests = target.WaitForRequests(4);
    ASSERT_EQ(requests.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(requests[i].lParam, reinterpret_cast<LPARAM>(clicks[i].requested)) << i;
}

TEST(LayoutClick, WithOneLayoutKeepsTheChainAndPostsNothing) {
    LayoutTargetProcess target;
    ASSERT_TRUE(target.Start());
    HKL lastSwitched = kRussian;
    uint64_t lastTick = 5'000;
    // With one layout no request is posted, and both references keep their values.
    EXPECT_EQ(SwitchLayoutForClick(lastSwitched, lastTick, kNotALayout, 5'100, {kEnglish}), nullptr);
    EXPECT_EQ(lastSwitched, kRussian);
    EXPECT_EQ(lastTick, 5'000u);
    // The failed click left the chain alone, so this one continues from B.
    EXPECT_EQ(SwitchLayoutForClick(lastSwitched, lastTick, kNotALayout, 5'200, {kEnglish, kRussian, kDvorak}), kDvorak);
    const auto requests = target.WaitForRequests(1);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].lParam, reinterpret_cast<LPARAM>(kDvorak));
}

TEST(LayoutClick, FromOurOwnWindowStepsFromTheFallback) {
    OwnForegroundWindow own;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return GetForegroundWindow() == own.get(); }));
    // Our own window in front: its layout is not the user's, the fallback is.
    HKL lastSwitched = nullptr;
    uint64_t lastTick = 0;
    MSG drained;
    // Any request left in the queue from earlier is removed first, so the peek after the click can
    // only find the one the click posted.
    while (PeekMessageW(&drained, own.get(), WM_INPUTLANGCHANGEREQUEST, WM_INPUTLANGCHANGEREQUEST, PM_REMOVE)) {}
    // Dvorak comes after the fallback, Russian; the window itself reports a layout of this
    // process, which is ignored.
    EXPECT_EQ(SwitchLayoutForClick(lastSwitched, lastTick, kRussian, 1'000, {kEnglish, kRussian, kDvorak}), kDvorak);
    MSG posted = {};
    ASSERT_TRUE(PeekMessageW(&posted, own.get(), WM_INPUTLANGCHANGEREQUEST, WM_INPUTLANGCHANGEREQUEST, PM_REMOVE));
    EXPECT_EQ(posted.lParam, reinterpret_cast<LPARAM>(kDvorak));
}

TEST(LayoutClick, AppClickRequestsTheNextInstalledLayoutAndRemembersIt) {
    InstalledLayoutKey russian(L"04190419", L"KBDRU.DLL");
    ASSERT_TRUE(russian.ok());
    LayoutTargetProcess target;
    ASSERT_TRUE(target.Start());
    const HKL first = ForegroundLayoutOf(target);
    const std::vector<HKL> installed = GetInstalledLayouts();
    ASSERT_EQ(installed.size(), 2u);
    // With two installed layouts, the first click requests whichever one the helper is not using.
    const HKL second = installed[0] == first ? installed[1] : installed[0];

    App app;
    app.OnOverlayLeftClick();
    EXPECT_EQ(app.lastSwitchedLayout, second);
    // A tick of zero would mean no switch has been made yet, so a successful click must store its
    // own time.
    EXPECT_NE(app.lastSwitchTick, 0u);
    // At once again: the chain continues from the request, not the window.
    app.OnOverlayLeftClick();
    // A second click right away chains from the stored request; with two layouts it wraps around
    // to the helper's layout.
    EXPECT_EQ(app.lastSwitchedLayout, first);

    const auto requests = target.WaitForRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].lParam, reinterpret_cast<LPARAM>(second));
    EXPECT_EQ(requests[1].lParam, reinterpret_cast<LPARAM>(first));
}

TEST(LayoutClick, WithoutAForegroundWindowPostsNothingAndStillWakesTheReader) {
    fakeshell::DoubleRegistration registration;
    ASSERT_TRUE(registration.ok());
    fakeshell::DoubleControl control;
    ASSERT_TRUE(control.ok());
    readertest::NotifySink sink;
    App app;
    ASSERT_TRUE(app.reader.start(sink.window(), readertest::kNotifyMessage));
    // Nothing changes on this desktop, so the reader sends no notice: its
    // passes are told by its look-ups of the desktop's own primary taskbar
    // window, one a pass, each timed when first seen.
    std::vector<ULONGLONG> passStarts;
    LONG seen = 0;
    // Each new ElementFromHandle call on the double marks one reader pass and is timed when the
    // pump first sees it, so a time can trail the real pass start by one pump step.
    const auto passes = [&] {
        for (const LONG now = control.TotalCount(fakeshell::Call::ElementFromHandle); seen < now; ++seen)
            passStarts.push_back(GetTickCount64());
        return passStarts.size();
    };
    ASSERT_TRUE(testsupport::PumpUntil([&] { return passes() >= 2; }, 10000));

    {
        // The window lives only inside this block; once it is gone, the test waits until the
        // desktop has no foreground window at all.
        OwnForegroundWindow own;
        ASSERT_TRUE(testsupport::WaitUntil([&] { return GetForegroundWindow() == own.get(); }));
    }
    ASSERT_TRUE(testsupport::WaitUntil([] { return GetForegroundWindow() == nullptr; }))
        << "this desktop keeps a foreground window";
    EXPECT_EQ(FindLayoutTargetWindow(), nullptr);
    EXPECT_EQ(GetForegroundLayout(kDvorak), kDvorak);
    HKL lastSwitched = kRussian;
    uint64_t lastTick = 1'000;  // long ago: the click reads the (missing) window
    // The last click was long ago, so this one reads the foreground. There is none, so nothing is
    // posted and both references keep their values.
    EXPECT_EQ(SwitchLayoutForClick(lastSwitched, lastTick, kDvorak, 100'000, {kEnglish, kRussian, kDvorak}), nullptr);
    EXPECT_EQ(lastSwitched, kRussian);
    EXPECT_EQ(lastTick, 1'000u);

    // Right after an idle pass, the click's wake starts a burst: passes 50 ms
    // apart instead of 500.
    const size_t before = passes();
    // The test waits for a fresh pass so that the click comes right after an idle pass, which
    // makes the first gap measured below short only if the click woke the reader.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return passes() > before; }, 10000));
    const size_t clicked = passes();
    app.OnOverlayLeftClick();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return passes() >= clicked + 4; }, 10000));
    for (size_t i = clicked; i < clicked + 4; ++i) {
        // The first gap counted runs from the pass just before the click. Gaps under 300 ms set
        // the burst apart from the idle spacing of 500 ms.
        EXPECT_LT(passStarts[i] - passStarts[i - 1], 300u) << "pass " << i - clicked << " after the click";
    }
    EXPECT_EQ(app.lastSwitchedLayout, nullptr);
    MSG posted;
    // A request posted to no window would land in this thread's queue, so an empty queue shows
    // that nothing was posted.
    EXPECT_FALSE(PeekMessageW(&posted, nullptr, WM_INPUTLANGCHANGEREQUEST, WM_INPUTLANGCHANGEREQUEST, PM_REMOVE));
}
