/*
 * Maps the outcome of posting the quit message to the next step; an access-denied refusal by a
 * window that still exists is settled before any wait.
 */
#include "settings/running_instance.h"

namespace {
constexpr unsigned long kErrorAccessDenied = 5;  // winerror.h
}  // namespace

QuitPostNext AfterQuitPost(bool posted, unsigned long postError, bool windowExists, bool canWait) {
    if (!posted && postError == kErrorAccessDenied && windowExists) return QuitPostNext::Refused;
    if (canWait) return QuitPostNext::Wait;
    return windowExists ? QuitPostNext::Unknown : QuitPostNext::Ended;
}
