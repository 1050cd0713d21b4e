#include "reader/taskbar_reader.h"

#include <objbase.h>

#include <utility>

namespace {
constexpr DWORD kIdlePeriodMs = 500;
constexpr DWORD kBurstPeriodMs = 50;
constexpr int kBurstPasses = 6;
constexpr DWORD kStopWaitMs = 3000;
}  // namespace

TaskbarReader::~TaskbarReader() { stop(); }

bool TaskbarReader::start(HWND window, UINT message) {
    notifyWindow = window;
    notifyMessage = message;
    wakeEvent.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    stopEvent.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!wakeEvent || !stopEvent) return false;
    thread.reset(CreateThread(nullptr, 0, &TaskbarReader::ThreadProc, this, 0, nullptr));
    return static_cast<bool>(thread);
}

void TaskbarReader::wake() {
    if (wakeEvent) SetEvent(wakeEvent.get());
}

void TaskbarReader::stop() {
    if (thread) {
        SetEvent(stopEvent.get());
        // A worker stuck in a cross-process call must not hold the user's logoff.
        if (WaitForSingleObject(thread.get(), kStopWaitMs) != WAIT_OBJECT_0) TerminateProcess(GetCurrentProcess(), 0);
        thread.reset();
    }
    wakeEvent.reset();
    stopEvent.reset();
}

TaskbarSnapshot TaskbarReader::copySnapshot() const {
    AcquireSRWLockShared(&snapshotLock);
    TaskbarSnapshot copy = published;
    ReleaseSRWLockShared(&snapshotLock);
    return copy;
}

DWORD WINAPI TaskbarReader::ThreadProc(void* self) {
    static_cast<TaskbarReader*>(self)->runWorker();
    return 0;
}

void TaskbarReader::runWorker() {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    runPass();
    PostMessageW(notifyWindow, notifyMessage, 0, 0);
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
        runPass();
        PostMessageW(notifyWindow, notifyMessage, 0, 0);
        timeout = burst > 0 ? kBurstPeriodMs : kIdlePeriodMs;
    }
    CoUninitialize();
}

// The scans come with the UI Automation client; until then a pass publishes
// the empty snapshot.
void TaskbarReader::runPass() {
    TaskbarSnapshot next;
    if (stopRequested()) return;
    publish(std::move(next));
}

bool TaskbarReader::stopRequested() const { return WaitForSingleObject(stopEvent.get(), 0) == WAIT_OBJECT_0; }

void TaskbarReader::publish(TaskbarSnapshot&& next) {
    AcquireSRWLockExclusive(&snapshotLock);
    published = std::move(next);
    ReleaseSRWLockExclusive(&snapshotLock);
}
