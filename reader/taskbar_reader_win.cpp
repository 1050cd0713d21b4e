#include "reader/taskbar_reader.h"

#include <objbase.h>

#include <utility>

#include "reader/taskbar_scanner_win.h"

namespace {
constexpr DWORD kIdlePeriodMs = 500;
constexpr DWORD kBurstPeriodMs = 50;
constexpr int kBurstPasses = 6;
constexpr DWORD kStopWaitMs = 3000;
constexpr WPARAM kSnapshotChanged = 0;
constexpr WPARAM kAutomationUnavailable = 1;
}  // namespace

// The events live as long as the reader: wake may come from any thread at any
// time, also during or after stop.
TaskbarReader::TaskbarReader()
    : wakeEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)), stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

TaskbarReader::~TaskbarReader() { stop(); }

bool TaskbarReader::start(HWND window, UINT message) {
    notifyWindow = window;
    notifyMessage = message;
    if (!wakeEvent || !stopEvent) return false;
    ResetEvent(stopEvent.get());
    ResetEvent(wakeEvent.get());
    thread.reset(CreateThread(nullptr, 0, &TaskbarReader::ThreadProc, this, 0, nullptr));
    return static_cast<bool>(thread);
}

void TaskbarReader::wake() {
    if (wakeEvent) SetEvent(wakeEvent.get());
}

void TaskbarReader::stop() {
    if (thread) {
        SetEvent(stopEvent.get());
        // A worker stuck in a cross-process call must not hold up the user's logoff.
        if (WaitForSingleObject(thread.get(), kStopWaitMs) != WAIT_OBJECT_0) TerminateProcess(GetCurrentProcess(), 0);
        thread.reset();
    }
}

TaskbarSnapshot TaskbarReader::copySnapshot() const {
    AcquireSRWLockShared(&snapshotLock);
    TaskbarSnapshot copy = published;
    ReleaseSRWLockShared(&snapshotLock);
    return copy;
}

bool TaskbarReader::takeSnapshot(TaskbarSnapshot& into) {
    AcquireSRWLockExclusive(&snapshotLock);
    const bool taken = handoverReady;
    if (taken) {
        // The UI thread's old snapshot goes back to the worker, which frees it.
        std::swap(into, handover);
        handoverReady = false;
    }
    ReleaseSRWLockExclusive(&snapshotLock);
    return taken;
}

bool TaskbarReader::hasNewSnapshot() const {
    AcquireSRWLockShared(&snapshotLock);
    const bool ready = handoverReady;
    ReleaseSRWLockShared(&snapshotLock);
    return ready;
}

DWORD WINAPI TaskbarReader::ThreadProc(void* self) {
    static_cast<TaskbarReader*>(self)->runWorker();
    return 0;
}

void TaskbarReader::runWorker() {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        // Every UI Automation object lives in this scope, released before the
        // apartment is left.
        TaskbarScanner scanner;
        if (scanner.openAutomation()) {
            runPasses(scanner);
        } else {
            notify(kAutomationUnavailable);
        }
    }
    CoUninitialize();
}

void TaskbarReader::runPasses(TaskbarScanner& scanner) {
    runPass(scanner);
    int burst = 0;
    DWORD timeout = kIdlePeriodMs;
    const HANDLE events[] = {stopEvent.get(), wakeEvent.get()};
    for (;;) {
        const DWORD wait = WaitForMultipleObjects(2, events, FALSE, timeout);
        if (wait == WAIT_OBJECT_0 || wait == WAIT_FAILED) break;
        if (wait == WAIT_OBJECT_0 + 1) {
            burst = kBurstPasses;
        } else if (burst > 0) {
            --burst;
        }
        runPass(scanner);
        timeout = burst > 0 ? kBurstPeriodMs : kIdlePeriodMs;
    }
}

void TaskbarReader::runPass(TaskbarScanner& scanner) {
    TaskbarSnapshot next;
    // Only a new snapshot is worth waking the UI thread for.
    if (scanner.runPass(stopEvent.get(), next) && publish(std::move(next))) notify(kSnapshotChanged);
}

void TaskbarReader::notify(WPARAM what) const { PostMessageW(notifyWindow, notifyMessage, what, 0); }

bool TaskbarReader::publish(TaskbarSnapshot&& next) {
    // Only this thread writes `published`: the shared lock suffices to compare.
    AcquireSRWLockShared(&snapshotLock);
    const bool same = SameSnapshot(next, published);
    ReleaseSRWLockShared(&snapshotLock);
    if (same) return false;
    // The UI thread's copy is made here, outside the lock, so that its
    // refresh only swaps it in.
    TaskbarSnapshot copy = next;
    AcquireSRWLockExclusive(&snapshotLock);
    published = std::move(next);
    std::swap(handover, copy);
    handoverReady = true;
    ReleaseSRWLockExclusive(&snapshotLock);
    // `copy` now holds what the UI thread gave back, or an untaken copy: freed here.
    return true;
}
