#include "AbortableSleep.h"

#include <chrono>

namespace GenTLCore
{

bool AbortableSleep::SleepFor(uint64_t ms)
{
    // The condition's deadline is on the wall clock and its wait may end early: the time
    // slept is measured on the steady clock, and a wait that ended too soon waits again
    // for the rest.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const double total_seconds = static_cast<double>(ms) / 1000.0;
    ScopeLock<ConditionVariable> guard(condition);
    for (;;)
    {
        const double slept = std::chrono::duration<double>(Clock::now() - start).count();
        if (slept >= total_seconds)
            return !condition.TryConsumeAbort();
        switch (condition.TimedWait(total_seconds - slept))
        {
        case ConditionVariable::WAIT_ABORTED: return false;
        case ConditionVariable::WAIT_FAILED:
            // A condition that cannot wait must not turn into a busy loop or an endless
            // sleep: the sleep ends, short.
            return true;
        default: break;
        }
    }
}

void AbortableSleep::Abort()
{
    ScopeLock<ConditionVariable> guard(condition);
    condition.AbortAll();
}

void AbortableSleep::Restore()
{
    ScopeLock<ConditionVariable> guard(condition);
    condition.Restore();
}

bool AbortableSleep::IsAborted()
{
    ScopeLock<ConditionVariable> guard(condition);
    // With AbortAll in force nothing is consumed: the abort stays until Restore.
    return condition.TryConsumeAbort();
}

} // namespace GenTLCore
