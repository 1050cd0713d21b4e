#pragma once
#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

#include "tools/shell_model/model.h"
#include "tools/shell_model/shared_state.h"

// The double's view of the fake shell: the last published desktop, read from
// the shared state when it changes, plus the per-call bookkeeping (counters,
// slowness, failures, time-outs) that every provider call goes through.

namespace uiadouble {

struct Snapshot {
    fakeshell::Desktop desktop;
    DWORD shellPid = 0;
    // The elements with a delay of their own: window, uid, delay.
    struct SlowElement {
        uint64_t hwnd;
        uint32_t uid;
        uint32_t slowMs;
    };
    std::vector<SlowElement> slowElements;
};

// Time-outs of one automation object, shared by everything created through it.
struct Session {
    std::atomic<DWORD> connectionTimeoutMs{2000};
    std::atomic<DWORD> transactionTimeoutMs{20000};
    std::atomic<BOOL> autoSetFocus{TRUE};
};

// Names an element: the taskbar window and the element's uid there. uid 0 is
// the element of a window that is not one of the fake shell's taskbars.
struct ElementKey {
    uint64_t hwnd = 0;
    uint32_t uid = 0;
    bool operator==(const ElementKey& o) const { return hwnd == o.hwnd && uid == o.uid; }
};

// An element resolved against a snapshot. `path` runs from the taskbar's
// root to the element itself; for a window that is not a taskbar it holds the
// one element made from the window.
struct Located {
    std::shared_ptr<const Snapshot> snapshot;
    uint64_t hwnd = 0;
    const fakeshell::Taskbar* taskbar = nullptr;
    std::vector<const fakeshell::Element*> path;
    std::shared_ptr<fakeshell::Element> bare;  // owns the window's element when not a taskbar
    DWORD processId = 0;

    const fakeshell::Element& element() const { return *path.back(); }
    bool isRoot() const { return path.size() == 1; }
};

// What the property and condition code needs to know about one element.
struct ElementView {
    const fakeshell::Element* element = nullptr;
    uint64_t hwnd = 0;
    bool isRoot = false;
    DWORD processId = 0;
};

class LiveTree {
public:
    static LiveTree& Instance();

    std::shared_ptr<const Snapshot> Current();
    HRESULT Locate(const ElementKey& key, Located& out);

    // Counts a call made on an element of `hwnd` (0: on no window) and
    // gives the failure the tests asked for calls of its kind, S_OK when none.
    HRESULT Record(uint64_t hwnd, fakeshell::Call call);
    // Records the call, then applies the taskbar's slowness for the operation
    // group, or that of element `uid` when it is slower, bounded by the
    // session's time-out, and the taskbar's failure: S_OK, UIA_E_TIMEOUT or
    // the failure.
    HRESULT Enter(const Session& session, uint64_t hwnd, fakeshell::Call call, uint32_t operation,
                  uint32_t uid = 0);

    // The slowness a test gave reads of property `id` on elements of `hwnd`,
    // bounded by the session's transaction time-out: S_OK or UIA_E_TIMEOUT.
    HRESULT EnterProperty(const Session& session, uint64_t hwnd, LONG id);

    HRESULT CreationFailure();
    void AddLiveObjects(LONG delta);

private:
    LiveTree() = default;
    bool OpenMapping();
    fakeshell::shared::ProcessSlot* ProcessSlot();

    std::atomic<bool> opened_{false};
    fakeshell::shared::Mapping mapping_;
    SRWLOCK lock_ = SRWLOCK_INIT;  // guards snapshot_ and generation_
    std::shared_ptr<const Snapshot> snapshot_;
    LONG generation_ = -1;
    fakeshell::shared::ProcessSlot* processSlot_ = nullptr;
};

ElementView ViewOf(const Located& located);

}  // namespace uiadouble
