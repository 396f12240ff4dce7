#ifndef GENTL_CORE_ABORTABLE_SLEEP_H
#define GENTL_CORE_ABORTABLE_SLEEP_H

// A sleep that another thread can end early. A module call that has to wait a long time
// while it holds its module's lock (the Interface's device discovery listening for
// answers) sleeps on one; the close of that module aborts it before waiting for the lock,
// so that a close, which holds the library lock, never waits out the sleep.
//
// The sleep has its own small lock, taken by nobody else: aborting needs no module lock.

#include "SyncObjects.h"

#include <cstdint>

namespace GenTLCore
{

class AbortableSleep
{
public:
    AbortableSleep() = default;
    AbortableSleep(const AbortableSleep&) = delete;
    AbortableSleep& operator=(const AbortableSleep&) = delete;

    // Sleeps `ms` milliseconds; false when an abort ended it early (or came before it).
    bool SleepFor(uint64_t ms);
    // Ends the sleep in progress and every later one at once, until Restore.
    void Abort();
    void Restore();
    bool IsAborted();

private:
    ConditionVariable condition;
};

} // namespace GenTLCore

#endif
