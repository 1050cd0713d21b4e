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
    TaskbarSnapshot copySnapshot() const;

private:
    static DWORD WINAPI ThreadProc(void* self);
    void runWorker();
    void runPasses(TaskbarScanner& scanner);
    void runPass(TaskbarScanner& scanner);
    void notify(WPARAM what) const;
    void publish(TaskbarSnapshot&& next);

    UniqueKernelHandle thread;
    UniqueKernelHandle wakeEvent;
    UniqueKernelHandle stopEvent;
    HWND notifyWindow = nullptr;
    UINT notifyMessage = 0;
    mutable SRWLOCK snapshotLock = SRWLOCK_INIT;
    TaskbarSnapshot published;
};
