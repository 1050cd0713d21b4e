#pragma once
#include <windows.h>

#include <cstdint>

// The memory that the fake shell, the UI Automation double (in every process
// that loads it) and the test support code share: the published element
// trees, the taskbar names, the call counters, the live object counts and the
// creation-failure switch. Header-only, so the test support needs no library.
//
// Whoever opens it first creates it zero-filled, which is a valid empty state:
// no taskbars, no tree, no counts, creation allowed.

namespace fakeshell {

// Calls of the double that are counted, per taskbar window (the window of the
// element the call was made on; ElementFromHandle counts under its argument).
enum class Call : uint32_t {
    ElementFromHandle,
    FindFirst,
    FindFirstBuildCache,
    FindAll,
    FindAllBuildCache,
    BuildUpdatedCache,
    CurrentProperty,  // every get_CurrentXxx and GetCurrentPropertyValue
    GetCurrentPattern,
    GetDocumentRange,
    GetAttributeValue,
    GetText,
    TreeWalk,         // every move of a tree walker
    CreateAutomation, // every attempt to create an automation object; window 0
    CreateCacheRequest,   // window 0
    CreateCondition,      // property, AND, OR, NOT, true, false; window 0
    GetRawViewCondition,  // window 0
    CachedProperty,       // every get_CachedXxx and GetCachedPropertyValue
    GetCachedChildren,
    ElementServed,        // every element object handed out (found, cached child, walked to); not a call
    Count_
};
constexpr uint32_t kCallKinds = static_cast<uint32_t>(Call::Count_);

// Groups of provider calls that a taskbar can be made slow or failing for.
enum Operation : uint32_t {
    kOpConnect = 1u << 0,   // ElementFromHandle (bounded by the connection time-out)
    kOpSearch = 1u << 1,    // FindFirst/FindAll (also BuildCache), BuildUpdatedCache
    kOpProperty = 1u << 2,  // current property getters
    kOpPattern = 1u << 3,   // GetCurrentPattern, get_DocumentRange
    kOpText = 1u << 4,      // GetAttributeValue, GetText
    kOpWalk = 1u << 5,      // tree walker moves
    kOpAll = (1u << 6) - 1,
};

namespace shared {

constexpr wchar_t kMappingName[] = L"Local\\FakeShell.SharedState";
constexpr wchar_t kLockName[] = L"Local\\FakeShell.SharedStateLock";
// WM_COPYDATA tag of a command sent to the fake shell's control window.
constexpr ULONG_PTR kCommandTag = 0x46534331;  // "FSC1"
constexpr DWORD kLockTimeoutMs = 10000;

constexpr uint32_t kMaxTaskbars = 32;
constexpr uint32_t kNameChars = 64;
constexpr uint32_t kMaxCounterSlots = 128;
constexpr uint32_t kMaxProcesses = 64;
constexpr uint32_t kErrorChars = 512;
constexpr uint32_t kTreeCapacity = 4u << 20;

struct TaskbarEntry {
    wchar_t name[kNameChars];
    uint64_t hwnd;
};

struct CounterSlot {
    uint64_t hwnd;  // 0: calls not made on a taskbar
    LONG counts[kCallKinds];
};

// Calls of one kind made to fail: after `skip` more calls go through, the
// next `count` calls (every one when count < 0) fail with `hr`.
struct CallFailure {
    LONG hr;  // 0: no failure
    LONG skip;
    LONG count;
};

// One property of one window's elements made slow: every current read of it
// takes `ms`, bounded by the session's transaction time-out as UI Automation
// bounds a call into a provider. propertyId 0: none.
struct SlowProperty {
    uint64_t hwnd;
    LONG propertyId;
    DWORD ms;
};

struct ProcessSlot {
    DWORD pid;
    LONG liveObjects;  // COM objects of the double alive in that process
};

struct State {
    LONG creationFailure;  // HRESULT the class factory answers with; 0: none
    DWORD shellPid;        // the running fake shell, 0 when none
    uint64_t controlWindow;
    LONG treeGeneration;   // bumped whenever tree changes
    uint32_t treeBytes;
    uint32_t taskbarCount;
    TaskbarEntry taskbars[kMaxTaskbars];
    CounterSlot counters[kMaxCounterSlots];
    CallFailure callFailures[kCallKinds];
    ProcessSlot processes[kMaxProcesses];
    SlowProperty slowProperty;
    wchar_t lastError[kErrorChars];  // why the last command or scenario failed
    uint8_t tree[kTreeCapacity];     // the serialised model (model_codec.h)
};

// One process's view of the shared state; the handles are closed on
// destruction.
class Mapping {
public:
    Mapping() = default;
    ~Mapping() {
        if (state_) UnmapViewOfFile(state_);
        if (section_) CloseHandle(section_);
        if (lock_) CloseHandle(lock_);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    // Opens the state, creating it when no process has it open.
    bool Open() {
        if (state_) return true;
        lock_ = CreateMutexW(nullptr, FALSE, kLockName);
        if (!lock_) return false;
        const uint64_t size = sizeof(State);
        section_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                      static_cast<DWORD>(size >> 32), static_cast<DWORD>(size),
                                      kMappingName);
        if (!section_) return false;
        state_ = static_cast<State*>(MapViewOfFile(section_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        return state_ != nullptr;
    }

    State* get() const { return state_; }
    HANDLE lock() const { return lock_; }

private:
    HANDLE lock_ = nullptr;
    HANDLE section_ = nullptr;
    State* state_ = nullptr;
};

// Holds the cross-process lock for one scope. A holder that died while
// holding it leaves it abandoned; the next owner gets it all the same.
class LockScope {
public:
    explicit LockScope(const Mapping& mapping) : lock_(mapping.lock()) {
        if (!lock_) return;
        const DWORD wait = WaitForSingleObject(lock_, kLockTimeoutMs);
        held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
    ~LockScope() {
        if (held_) ReleaseMutex(lock_);
    }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;
    bool held() const { return held_; }

private:
    HANDLE lock_ = nullptr;
    bool held_ = false;
};

// The counter slot of a window, taken when the window has none yet; null when
// every slot is used. Call with the lock held.
inline CounterSlot* FindCounterSlot(State& state, uint64_t hwnd, bool create) {
    if (hwnd == 0) return &state.counters[0];
    for (uint32_t i = 1; i < kMaxCounterSlots; ++i) {
        if (state.counters[i].hwnd == hwnd) return &state.counters[i];
    }
    if (!create) return nullptr;
    for (uint32_t i = 1; i < kMaxCounterSlots; ++i) {
        if (state.counters[i].hwnd == 0) {
            state.counters[i].hwnd = hwnd;
            return &state.counters[i];
        }
    }
    return nullptr;
}

}  // namespace shared
}  // namespace fakeshell
