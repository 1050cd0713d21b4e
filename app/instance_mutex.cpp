/*
 * Turns the result of creating the single-instance mutex into a start decision.
 */
#include "app/instance_mutex.h"

namespace {
// Win32 error codes (winerror.h).
constexpr unsigned long kErrorAccessDenied = 5;
constexpr unsigned long kErrorAlreadyExists = 183;
}  // namespace

InstanceMutexAnswer JudgeInstanceMutex(bool created, unsigned long lastError) {
    // An existing mutex still yields a handle, so this check comes first.
    if (lastError == kErrorAlreadyExists) return InstanceMutexAnswer::AlreadyRunning;
    if (created) return InstanceMutexAnswer::Start;
    return lastError == kErrorAccessDenied ? InstanceMutexAnswer::AlreadyRunning : InstanceMutexAnswer::StartUnprotected;
}
