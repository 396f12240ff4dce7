/*
 * Supplies the parts of event queues that do not depend on the entry type: the deadline of a
 * bounded wait, the error answers and the log lines. The queue template builds one deadline per
 * wait, asks it for the time left before each bounded sleep and turns a failed wait into a
 * GC_ERROR here. The functions hold no shared state of their own.
 */
#include "GenTLEvent.h"

#include <chrono>

namespace GenTLCore
{
namespace
{
int64_t MonotonicNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

// Closing has to come first: it flushes entries through virtual hooks, and the derived part is
// already gone when this body runs.
GenTLEvent::~GenTLEvent()
{
    GENTL_ASSERT_MSG(!IsOpen(), "An event object destroyed while still registered");
}

// 1500 ms becomes 1.5 s. A timeout of 0 leaves nothing from the start, so an empty queue answers
// with a timeout without sleeping.
EventWaitDeadline::EventWaitDeadline(uint64_t timeout_ms)
    : infinite(timeout_ms == GENTL_INFINITE), limit_seconds(static_cast<double>(timeout_ms) / 1000.0),
      start_ns(MonotonicNowNs())
{
}

double EventWaitDeadline::SecondsLeft() const
{
    // Elapsed time rather than an absolute end point: a huge limit cannot overflow a clock value.
    const double elapsed = static_cast<double>(MonotonicNowNs() - start_ns) / 1e9;
    return limit_seconds - elapsed;
}

GC_ERROR RetEventAborted()
{
    return RetErrMsg(GenTL::GC_ERR_ABORT, "GetEventData: event was in aborted state");
}

GC_ERROR RetEventWaitOutcome(ConditionVariable::WaitResult result)
{
    switch (result)
    {
    case ConditionVariable::WAIT_TIMEOUT:
        return RetErrMsg(GenTL::GC_ERR_TIMEOUT, "GetEventData: wait operation timed out");
    case ConditionVariable::WAIT_ABORTED: return RetErrMsg(GenTL::GC_ERR_ABORT, "GetEventData: wait operation aborted");
    default: return RetErrMsg(GenTL::GC_ERR_ERROR, "GetEventData: internal failure during wait operation");
    }
}

GC_ERROR RetEventBufferTooSmall()
{
    return RetErrMsg(GenTL::GC_ERR_BUFFER_TOO_SMALL, "EventGetData: the buffer is too small to hold the data.");
}

GC_ERROR RetNullEventBuffer()
{
    return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "GetEventDataInfo: null event buffer passed");
}

GC_ERROR RetInvalidEventBuffer()
{
    return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "GetEventDataInfo: invalid event buffer passed");
}

GC_ERROR RetCorruptedEventBuffer()
{
    return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "GetEventDataInfo: corrupted event buffer passed");
}

GC_ERROR RetUnknownEventDataInfoCmd()
{
    return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetEventDataInfo: unknown event data info command requested");
}

void LogReturnedEvents(size_t count)
{
    // The log line runs before the fired counter and the wake-up, so an exception here would skip
    // both.
    try
    {
        TLLOG("Event", TLLOG_DEBUG) << "Returning " << count << " events" << std::endl;
    }
    catch (...)
    {
    }
}

void LogFlushedEvents(size_t count)
{
    try
    {
        TLLOG("Event", TLLOG_DEBUG) << "Flushing " << count << " events" << std::endl;
    }
    catch (...)
    {
    }
}

} // namespace GenTLCore
