#ifndef GENTL_CORE_GENTL_EVENT_H
#define GENTL_CORE_GENTL_EVENT_H

// GenTL event objects: what GCRegisterEvent hands to the consumer. GenTLEvent is the
// abstract face the service calls; GenTLEventImpl<T> holds the queue of entries of type T,
// the counters and the waiting once for every event kind, which only fix the entry format.

#include "CoreAssert.h"
#include "ErrorHandling.h"
#include "GenTLHandle.h"
#include "GenTL_v1_6.h"
#include "InfoCommandHandling.h"
#include "Logger.h"
#include "MiscUtils.h"
#include "SyncObjects.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace GenTLCore
{
using GenTL::GC_ERROR;

// How AddEventData changes the queue. A fixed underlying type keeps a stray value a
// well-defined one that the queue can refuse.
enum EvtQModification : int32_t
{
    EVTQ_APPEND = 0,
    // New data into the oldest entry, which moves to the back; needs a queued entry.
    EVTQ_OVERWRITE_OLDEST = 1,
    // New data into the oldest entry, every other entry handed back; needs a queued entry.
    EVTQ_OVERWRITE_OLDEST_KEEP_ONE = 2,
    // Every entry handed back, only the new one stays.
    EVTQ_REPLACE_ALL = 3
};

class GenTLEvent : public GenTLHandle
{
public:
    // An event is closed (unregistered) before it goes.
    ~GenTLEvent() override;

    virtual GC_ERROR GetData(void* buffer, size_t* size, uint64_t timeout) = 0;
    virtual GC_ERROR GetDataInfo(const void* event_buffer, size_t event_size, GenTL::EVENT_DATA_INFO_CMD cmd,
                                 GenTL::INFO_DATATYPE* type, void* out, size_t* out_size) const = 0;
    virtual GC_ERROR GetEventInfo(GenTL::EVENT_INFO_CMD cmd, GenTL::INFO_DATATYPE* type, void* out,
                                  size_t* out_size) const = 0;
    virtual GC_ERROR Flush() = 0;
    virtual GC_ERROR Kill() = 0;
    virtual GenTL::EVENT_TYPE GetEventType() const = 0;
};

// The time left of one bounded EventGetData wait. The limit is fixed once, on a monotonic
// clock, so that wake-ups that find nothing to take never stretch it.
class EventWaitDeadline
{
public:
    explicit EventWaitDeadline(uint64_t timeout_ms);

    bool IsInfinite() const { return infinite; }
    // Zero or less once the limit has passed.
    double SecondsLeft() const;

private:
    bool infinite;
    double limit_seconds;
    int64_t start_ns;
};

// Failure texts of EventGetData's wait, shared by every entry type.
GC_ERROR RetEventAborted();
GC_ERROR RetEventWaitOutcome(ConditionVariable::WaitResult result);

// Failure texts the event kinds share for EventGetData and EventGetDataInfo.
GC_ERROR RetEventBufferTooSmall();
GC_ERROR RetNullEventBuffer();
GC_ERROR RetInvalidEventBuffer();
GC_ERROR RetCorruptedEventBuffer();
GC_ERROR RetUnknownEventDataInfoCmd();

// Recorded by the answers below, which do not know the operation they answer for.
inline constexpr char ANSWER_OUT_OF_MEMORY_TEXT[] = "Out of memory while answering the request";

// Runs `answer` and turns an allocation failure into GC_ERR_OUT_OF_MEMORY, so that no
// exception leaves an operation that reports a GC_ERROR. The failure is recorded like any
// other: the consumer's next GCGetLastError must not answer an older error.
template <class F>
GC_ERROR AnswerOrOutOfMemory(F&& answer)
{
    try
    {
        return answer();
    }
    catch (const std::bad_alloc&)
    {
        return RetErrMsgNoThrow(GenTL::GC_ERR_OUT_OF_MEMORY, ANSWER_OUT_OF_MEMORY_TEXT);
    }
    catch (const std::length_error&)
    {
        return RetErrMsgNoThrow(GenTL::GC_ERR_OUT_OF_MEMORY, ANSWER_OUT_OF_MEMORY_TEXT);
    }
}

// The severity-5 lines of queue changes ("Returning n events", "Flushing n events"). They
// never throw: a queue change that already happened must not fail on its log line.
void LogReturnedEvents(size_t count);
void LogFlushedEvents(size_t count);

template <class T>
class GenTLEventImpl : public GenTLEvent
{
public:
    ~GenTLEventImpl() override = default;

    std::string GetID() const override { return BuildEventID(GetEventType()); }

    GC_ERROR GetData(void* buffer, size_t* size, uint64_t timeout) override;
    GC_ERROR GetEventInfo(GenTL::EVENT_INFO_CMD cmd, GenTL::INFO_DATATYPE* type, void* out,
                          size_t* out_size) const override;
    GC_ERROR Flush() override;
    GC_ERROR Kill() override;

    // `returned_events` comes in empty and receives the entries handed back, oldest first.
    // False when the entry was dropped (not registered and not queue-when-closed), when the
    // mode needs a queued entry and there is none, or when memory ran out; the queue is
    // then unchanged.
    bool AddEventData(const T& entry, EvtQModification mode, std::vector<T>& returned_events);
    bool AddEventData(const T& entry);

    size_t GetQueueSize() const;
    uint64_t GetNumFired() const;
    uint64_t GetNumDelivered() const;

    virtual size_t GetMaxEventSize() const = 0;
    virtual size_t GetMaxValueSize() const = 0;

protected:
    explicit GenTLEventImpl(bool queue_when_closed_) : queue_when_closed(queue_when_closed_) {}

    GC_ERROR DoOpen() override;
    GC_ERROR DoClose() override;

    // Hooks run with the queue's mutex held; they must not call back into this event.
    virtual GC_ERROR DoGetData(const T& entry, void* buffer, size_t* size) = 0;
    virtual void DoFlushQueueEntry(const T& entry) { MARK_UNUSED(entry); }
    virtual void DeepOverwriteQueueEntry(T& queued, const T& new_entry) { queued = new_entry; }

    // Discards every entry; the caller holds the mutex.
    void DoFlush();

    // For kinds that prepare their own results under the same mutex as the queue change,
    // so that nothing can fail between the change and the hand-over.
    ConditionVariable& QueueMutex() const { return cond; }
    size_t QueueSizeLocked() const { return evt_queue.size(); }
    bool AddEventDataLocked(const T& entry, EvtQModification mode, std::vector<T>& returned_events);
    void ResetDeliveredLocked() { num_delivered = 0; }
    uint64_t NumDeliveredLocked() const { return num_delivered; }

private:
    void ApplyModification(const T& entry, EvtQModification mode, std::vector<T>& returned_events);
    GC_ERROR WaitForEntry(uint64_t timeout);

    std::deque<T> evt_queue;
    const bool queue_when_closed;
    bool active = false;
    uint64_t num_fired = 0;
    uint64_t num_delivered = 0;
    mutable ConditionVariable cond; // its mutex guards every field above
};

// ---- GenTLEventImpl<T> ----

template <class T>
bool GenTLEventImpl<T>::AddEventData(const T& entry, EvtQModification mode, std::vector<T>& returned_events)
{
    ScopeLock<ConditionVariable> guard(cond);
    return AddEventDataLocked(entry, mode, returned_events);
}

template <class T>
bool GenTLEventImpl<T>::AddEventData(const T& entry)
{
    std::vector<T> none;
    return AddEventData(entry, EVTQ_APPEND, none);
}

template <class T>
bool GenTLEventImpl<T>::AddEventDataLocked(const T& entry, EvtQModification mode, std::vector<T>& returned_events)
{
    GENTL_ASSERT(returned_events.empty());
    if (!active && !queue_when_closed)
        return false;
    if ((mode == EVTQ_OVERWRITE_OLDEST || mode == EVTQ_OVERWRITE_OLDEST_KEEP_ONE) && evt_queue.empty())
        return false;
    try
    {
        ApplyModification(entry, mode, returned_events);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    catch (const std::length_error&)
    {
        return false;
    }
    if (!returned_events.empty())
        LogReturnedEvents(returned_events.size());
    ++num_fired;
    cond.Signal();
    return true;
}

// Every branch either completes or throws before the queue is changed: a failed
// allocation must not lose entries whose buffers belong to the engine.
template <class T>
void GenTLEventImpl<T>::ApplyModification(const T& entry, EvtQModification mode, std::vector<T>& returned_events)
{
    switch (mode)
    {
    case EVTQ_APPEND: evt_queue.push_back(entry); return;
    case EVTQ_OVERWRITE_OLDEST:
        evt_queue.push_back(evt_queue.front());
        try
        {
            DeepOverwriteQueueEntry(evt_queue.back(), entry);
        }
        catch (...)
        {
            evt_queue.pop_back();
            throw;
        }
        evt_queue.pop_front();
        return;
    case EVTQ_OVERWRITE_OLDEST_KEEP_ONE:
        returned_events.reserve(evt_queue.size() - 1);
        DeepOverwriteQueueEntry(evt_queue.front(), entry);
        for (size_t i = 1; i < evt_queue.size(); ++i)
            returned_events.push_back(std::move(evt_queue[i]));
        evt_queue.erase(evt_queue.begin() + 1, evt_queue.end());
        return;
    case EVTQ_REPLACE_ALL:
    {
        // In place, so that a caller reusing its vector allocates nothing per entry: the
        // new entry goes in first (the only step that may throw), then everything before
        // it is handed back.
        const size_t old_entries = evt_queue.size();
        returned_events.reserve(old_entries);
        evt_queue.push_back(entry);
        for (size_t i = 0; i < old_entries; ++i)
            returned_events.push_back(std::move(evt_queue[i]));
        evt_queue.erase(evt_queue.begin(), evt_queue.begin() + static_cast<std::ptrdiff_t>(old_entries));
        return;
    }
    }
    GENTL_FAIL("Unknown event queue modification");
}

template <class T>
GC_ERROR GenTLEventImpl<T>::GetData(void* buffer, size_t* size, uint64_t timeout)
{
    return AnswerOrOutOfMemory([&]() -> GC_ERROR {
        ScopeLock<ConditionVariable> guard(cond);
        // A pending kill or a closed event ends the call even when entries are queued.
        if (cond.TryConsumeAbort())
            return RetEventAborted();
        if (buffer != nullptr && size == nullptr)
            return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "GetEventData: invalid buffer size pointer.");
        const GC_ERROR wait_err = WaitForEntry(timeout);
        if (wait_err != GenTL::GC_ERR_SUCCESS)
            return wait_err;
        const T& oldest = evt_queue.front();
        if (buffer == nullptr)
        {
            DoFlushQueueEntry(oldest);
            evt_queue.pop_front();
            return RetOK();
        }
        const GC_ERROR err = DoGetData(oldest, buffer, size);
        if (err != GenTL::GC_ERR_SUCCESS)
            return RetRethrow(err);
        ++num_delivered;
        evt_queue.pop_front();
        return RetOK();
    });
}

// Called with the mutex held. Each accepted entry wakes one waiter, but another thread may
// take it first; the waiter then waits again, never beyond its one deadline.
template <class T>
GC_ERROR GenTLEventImpl<T>::WaitForEntry(uint64_t timeout)
{
    const EventWaitDeadline deadline(timeout);
    while (evt_queue.empty())
    {
        ConditionVariable::WaitResult result;
        if (deadline.IsInfinite())
        {
            result = cond.Wait();
        }
        else
        {
            const double left = deadline.SecondsLeft();
            if (left <= 0.0)
                return RetEventWaitOutcome(ConditionVariable::WAIT_TIMEOUT);
            result = cond.TimedWait(left);
        }
        if (result == ConditionVariable::WAIT_ABORTED || result == ConditionVariable::WAIT_FAILED)
            return RetEventWaitOutcome(result);
        // Signalled or timed out: the queue and the deadline decide on the next turn.
    }
    return GenTL::GC_ERR_SUCCESS;
}

template <class T>
GC_ERROR GenTLEventImpl<T>::GetEventInfo(GenTL::EVENT_INFO_CMD cmd, GenTL::INFO_DATATYPE* type, void* out,
                                         size_t* out_size) const
{
    switch (cmd)
    {
    case GenTL::EVENT_EVENT_TYPE: return ReportInt32Info(type, out, out_size, GetEventType());
    case GenTL::EVENT_NUM_IN_QUEUE: return ReportSizetInfo(type, out, out_size, GetQueueSize());
    case GenTL::EVENT_NUM_FIRED: return ReportUint64Info(type, out, out_size, GetNumFired());
    case GenTL::EVENT_SIZE_MAX: return ReportSizetInfo(type, out, out_size, GetMaxEventSize());
    case GenTL::EVENT_INFO_DATA_SIZE_MAX: return ReportSizetInfo(type, out, out_size, GetMaxValueSize());
    default: return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetEventInfo: unknown event info command requested");
    }
}

template <class T>
GC_ERROR GenTLEventImpl<T>::Flush()
{
    ScopeLock<ConditionVariable> guard(cond);
    if (!evt_queue.empty())
        LogFlushedEvents(evt_queue.size());
    DoFlush();
    return RetOK();
}

template <class T>
void GenTLEventImpl<T>::DoFlush()
{
    for (const T& entry : evt_queue)
        DoFlushQueueEntry(entry);
    evt_queue.clear();
}

template <class T>
GC_ERROR GenTLEventImpl<T>::Kill()
{
    ScopeLock<ConditionVariable> guard(cond);
    cond.AbortOne();
    return RetOK();
}

template <class T>
GC_ERROR GenTLEventImpl<T>::DoOpen()
{
    ScopeLock<ConditionVariable> guard(cond);
    active = true;
    num_fired = 0;
    cond.Restore();
    return GenTL::GC_ERR_SUCCESS;
}

template <class T>
GC_ERROR GenTLEventImpl<T>::DoClose()
{
    ScopeLock<ConditionVariable> guard(cond);
    active = false;
    cond.AbortAll();
    DoFlush();
    return GenTL::GC_ERR_SUCCESS;
}

template <class T>
size_t GenTLEventImpl<T>::GetQueueSize() const
{
    ScopeLock<ConditionVariable> guard(cond);
    return evt_queue.size();
}

template <class T>
uint64_t GenTLEventImpl<T>::GetNumFired() const
{
    ScopeLock<ConditionVariable> guard(cond);
    return num_fired;
}

template <class T>
uint64_t GenTLEventImpl<T>::GetNumDelivered() const
{
    ScopeLock<ConditionVariable> guard(cond);
    return num_delivered;
}

} // namespace GenTLCore

#endif
