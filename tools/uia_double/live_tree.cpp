#include "tools/uia_double/live_tree.h"

#include "tools/uia_double/uia_errors.h"

#include <mutex>

#include "tools/shell_model/model_codec.h"

namespace uiadouble {
namespace {

using fakeshell::Element;
using fakeshell::Taskbar;
namespace shared = fakeshell::shared;

std::mutex g_openMutex;
std::mutex g_slotMutex;

bool FindPath(const Element& element, uint32_t uid, std::vector<const Element*>& path) {
    path.push_back(&element);
    if (element.uid == uid) return true;
    for (const Element& child : element.children) {
        if (FindPath(child, uid, path)) return true;
    }
    path.pop_back();
    return false;
}

// The element of a window that is not a taskbar, made from the window as it
// is now.
std::shared_ptr<Element> ElementOfWindow(HWND hwnd) {
    auto element = std::make_shared<Element>();
    wchar_t buffer[256] = {};
    GetClassNameW(hwnd, buffer, 256);
    element->className.text = buffer;
    buffer[0] = L'\0';
    GetWindowTextW(hwnd, buffer, 256);
    element->name.text = buffer;
    element->frameworkId.text = L"Win32";
    element->controlType = fakeshell::kPaneControlType;
    GetWindowRect(hwnd, &element->rect);
    element->offscreen = !IsWindowVisible(hwnd);
    return element;
}

void CollectSlowElements(uint64_t hwnd, const Element& element, Snapshot& snapshot) {
    if (element.slowMs > 0) snapshot.slowElements.push_back({hwnd, element.uid, element.slowMs});
    for (const Element& child : element.children) CollectSlowElements(hwnd, child, snapshot);
}

// The counter slot of a window, claimed when the window has none yet, without
// a lock: slots are claimed in order by an interlocked exchange of their
// window and only ever freed all together (a reset), so the first slot that
// is free or holds the window is the window's. Null when every slot is used.
shared::CounterSlot* ClaimCounterSlot(shared::State& state, uint64_t hwnd) {
    if (hwnd == 0) return &state.counters[0];
    const LONG64 wanted = static_cast<LONG64>(hwnd);
    for (uint32_t i = 1; i < shared::kMaxCounterSlots; ++i) {
        auto* owner = reinterpret_cast<volatile LONG64*>(&state.counters[i].hwnd);
        const LONG64 seen = InterlockedCompareExchange64(owner, wanted, 0);
        if (seen == 0 || seen == wanted) return &state.counters[i];
    }
    return nullptr;
}

}  // namespace

LiveTree& LiveTree::Instance() {
    static LiveTree* tree = new LiveTree();  // lives until the process ends
    return *tree;
}

bool LiveTree::OpenMapping() {
    if (opened_.load()) return true;
    std::lock_guard<std::mutex> guard(g_openMutex);
    if (opened_.load()) return true;
    if (!mapping_.Open()) return false;
    opened_.store(true);
    return true;
}

std::shared_ptr<const Snapshot> LiveTree::Current() {
    static const std::shared_ptr<const Snapshot> empty = std::make_shared<Snapshot>();
    if (!OpenMapping()) return empty;
    shared::State* state = mapping_.get();
    const LONG generation = InterlockedCompareExchange(&state->treeGeneration, 0, 0);
    AcquireSRWLockShared(&lock_);
    std::shared_ptr<const Snapshot> current = generation == generation_ ? snapshot_ : nullptr;
    ReleaseSRWLockShared(&lock_);
    if (current) return current;

    AcquireSRWLockExclusive(&lock_);
    std::vector<uint8_t> bytes;
    auto next = std::make_shared<Snapshot>();
    LONG readGeneration = generation;
    {
        shared::LockScope lock(mapping_);
        if (lock.held()) {
            const uint32_t size = state->treeBytes <= shared::kTreeCapacity ? state->treeBytes : 0;
            bytes.assign(state->tree, state->tree + size);
            next->shellPid = state->shellPid;
            readGeneration = state->treeGeneration;
        }
    }
    if (bytes.empty() || !fakeshell::DeserializeDesktop(bytes.data(), bytes.size(), next->desktop))
        next->desktop = fakeshell::Desktop{};
    for (const Taskbar& taskbar : next->desktop.taskbars) CollectSlowElements(taskbar.hwnd, taskbar.root, *next);
    snapshot_ = next;
    generation_ = readGeneration;
    ReleaseSRWLockExclusive(&lock_);
    return next;
}

HRESULT LiveTree::Locate(const ElementKey& key, Located& out) {
    out = Located{};
    out.snapshot = Current();
    out.hwnd = key.hwnd;
    for (const Taskbar& taskbar : out.snapshot->desktop.taskbars) {
        if (taskbar.hwnd != key.hwnd) continue;
        if (key.uid == 0 || !FindPath(taskbar.root, key.uid, out.path)) return kElementNotAvailable;
        out.taskbar = &taskbar;
        out.processId = out.snapshot->shellPid;
        return S_OK;
    }
    HWND hwnd = reinterpret_cast<HWND>(key.hwnd);
    if (key.uid != 0 || !hwnd || !IsWindow(hwnd)) return kElementNotAvailable;
    out.bare = ElementOfWindow(hwnd);
    out.path.push_back(out.bare.get());
    GetWindowThreadProcessId(hwnd, &out.processId);
    return S_OK;
}

HRESULT LiveTree::Record(uint64_t hwnd, fakeshell::Call call) {
    if (!OpenMapping()) return S_OK;
    shared::State& state = *mapping_.get();
    const uint32_t kind = static_cast<uint32_t>(call);
    // Counting takes no lock, so that a client measured through the double
    // pays for its own calls and not for the double's bookkeeping.
    if (shared::CounterSlot* slot = ClaimCounterSlot(state, hwnd)) InterlockedIncrement(&slot->counts[kind]);
    shared::CallFailure& failure = state.callFailures[kind];
    if (InterlockedCompareExchange(&failure.hr, 0, 0) == 0) return S_OK;
    // Only calls a test made to fail take the lock.
    shared::LockScope lock(mapping_);
    if (!lock.held()) return S_OK;
    if (failure.hr == 0 || failure.count == 0) return S_OK;
    if (failure.skip > 0) {
        --failure.skip;
        return S_OK;
    }
    if (failure.count > 0) --failure.count;
    return failure.hr;
}

HRESULT LiveTree::Enter(const Session& session, uint64_t hwnd, fakeshell::Call call, uint32_t operation,
                        uint32_t uid) {
    const HRESULT injected = Record(hwnd, call);
    if (FAILED(injected)) return injected;
    const std::shared_ptr<const Snapshot> snapshot = Current();
    for (const Taskbar& taskbar : snapshot->desktop.taskbars) {
        if (taskbar.hwnd != hwnd) continue;
        DWORD delay = (taskbar.slowOperations & operation) ? taskbar.slowMs : 0;
        if (operation != fakeshell::kOpConnect) {
            for (const Snapshot::SlowElement& slow : snapshot->slowElements) {
                if (slow.hwnd == hwnd && slow.uid == uid && slow.slowMs > delay) delay = slow.slowMs;
            }
        }
        if (delay > 0) {
            const DWORD limit = operation == fakeshell::kOpConnect ? session.connectionTimeoutMs.load()
                                                                   : session.transactionTimeoutMs.load();
            // A provider slower than the time-out is given up on when the
            // time-out has passed, as UI Automation does.
            if (delay > limit) {
                Sleep(limit);
                return kTimeout;
            }
            Sleep(delay);
        }
        if (taskbar.failure != 0 && (taskbar.failOperations & operation)) return taskbar.failure;
        return S_OK;
    }
    return S_OK;
}

HRESULT LiveTree::EnterProperty(const Session& session, uint64_t hwnd, LONG id) {
    if (!OpenMapping()) return S_OK;
    const fakeshell::shared::SlowProperty& slow = mapping_.get()->slowProperty;
    if (InterlockedCompareExchange(const_cast<LONG*>(&slow.propertyId), 0, 0) != id || slow.hwnd != hwnd) return S_OK;
    const DWORD limit = session.transactionTimeoutMs.load();
    if (slow.ms > limit) {
        Sleep(limit);
        return kTimeout;
    }
    Sleep(slow.ms);
    return S_OK;
}

HRESULT LiveTree::CreationFailure() {
    if (!OpenMapping()) return S_OK;
    return InterlockedCompareExchange(&mapping_.get()->creationFailure, 0, 0);
}

shared::ProcessSlot* LiveTree::ProcessSlot() {
    if (processSlot_) return processSlot_;
    if (!OpenMapping()) return nullptr;
    shared::LockScope lock(mapping_);
    if (!lock.held()) return nullptr;
    const DWORD pid = GetCurrentProcessId();
    shared::ProcessSlot* free = nullptr;
    for (shared::ProcessSlot& slot : mapping_.get()->processes) {
        if (slot.pid == pid) {
            free = &slot;
            break;
        }
        if (!free && slot.pid == 0) free = &slot;
    }
    // When every slot is taken, one of an ended process that left nothing
    // behind is reused; slots showing leaks stay for the tests to read.
    for (shared::ProcessSlot& slot : mapping_.get()->processes) {
        if (free) break;
        if (slot.liveObjects != 0) continue;
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, slot.pid);
        const bool ended = !process || WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        if (process) CloseHandle(process);
        if (ended) free = &slot;
    }
    if (!free) return nullptr;
    // A slot left by an ended process with the same id starts over.
    free->pid = pid;
    free->liveObjects = 0;
    processSlot_ = free;
    return processSlot_;
}

void LiveTree::AddLiveObjects(LONG delta) {
    std::lock_guard<std::mutex> guard(g_slotMutex);
    if (shared::ProcessSlot* slot = ProcessSlot()) InterlockedExchangeAdd(&slot->liveObjects, delta);
}

ElementView ViewOf(const Located& located) {
    ElementView view;
    view.element = &located.element();
    view.hwnd = located.hwnd;
    view.isRoot = located.isRoot();
    view.processId = located.processId;
    return view;
}

}  // namespace uiadouble
