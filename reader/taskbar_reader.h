#pragma once
#include <windows.h>

#include "base/unique_handle.h"
#include "reader/taskbar_snapshot.h"

class TaskbarScanner;

// The worker thread that reads the taskbars and publishes a TaskbarSnapshot.
// Everything the worker alone touches (the UI Automation client, the last good
// indicator, the previous pass's taskbars, the style cache) lives in a
// TaskbarScanner on the worker's own stack, inside its COM apartment.
class TaskbarReader {
public:
    TaskbarReader();
    ~TaskbarReader();
    TaskbarReader(const TaskbarReader&) = delete;
    TaskbarReader& operator=(const TaskbarReader&) = delete;

    bool start(HWND notifyWindow, UINT notifyMessage);
    // Any thread, any time while the object exists (before start and after
    // stop it does nothing).
    void wake();
    void stop();
    // A deep copy of the last published snapshot.
    TaskbarSnapshot copySnapshot() const;
    // UI thread: swaps the copy the worker made of its last new snapshot into
    // `into`, once; false (and `into` untouched) when nothing new was published
    // since the last take. Allocates nothing.
    bool takeSnapshot(TaskbarSnapshot& into);
    // Whether a new snapshot waits to be taken.
    bool hasNewSnapshot() const;

private:
    static DWORD WINAPI ThreadProc(void* self);
    void runWorker();
    void runPasses(TaskbarScanner& scanner);
    void runPass(TaskbarScanner& scanner);
    void notify(WPARAM what) const;
    // Publishes `next` when it differs from the published snapshot; false
    // when it is the same.
    bool publish(TaskbarSnapshot&& next);

    UniqueKernelHandle thread;
    UniqueKernelHandle wakeEvent;
    UniqueKernelHandle stopEvent;
    HWND notifyWindow = nullptr;
    UINT notifyMessage = 0;
    // Guards the three fields below. The worker compares each pass with
    // `published` and, when it changed, leaves one copy in `handover` for the
    // UI thread to take.
    mutable SRWLOCK snapshotLock = SRWLOCK_INIT;
    TaskbarSnapshot published;
    TaskbarSnapshot handover;
    bool handoverReady = false;
};
