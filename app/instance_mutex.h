#pragma once

// What a normal start does after creating the single-instance mutex.
enum class InstanceMutexAnswer {
    Start,             // the mutex is ours: this is the only instance
    AlreadyRunning,    // an instance of this session holds it: end at once
    StartUnprotected,  // the mutex could not be had: run without the guard
};

// `created`: the call gave a handle; `lastError`: the error it left.
// A name that exists answers "already exists", or "access denied" when the
// instance holding it runs elevated (its object admits only administrators):
// both are an instance that runs.
InstanceMutexAnswer JudgeInstanceMutex(bool created, unsigned long lastError);
