// Acquisition start and stop, the engine thread and the auxiliary buffers of a data stream.

#include "GenTLDataStream.h"

#include "CoreAssert.h"
#include "ErrorHandling.h"
#include "GenTLBranding.h"
#include "GenTLStreamLog.h"
#include "Logger.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace GenTLCore
{

// ---- Start ----

GC_ERROR GenTLDataStream::StartAcquisition(GenTL::ACQ_START_FLAGS iStartFlags, uint64_t iNumToAcquire)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    StreamLogText(TLLOG_INFO, "Acquisition start requested");
    if (stream_info.regs_streaming_active)
        return RetErrMsg(GenTL::GC_ERR_BUSY, "StartAcquisition: not allowed during active persistence operation");
    if (stream_info.acquisition_started)
        return RetErrMsg(GenTL::GC_ERR_RESOURCE_IN_USE, "StartAcquisition: acquisition already started");
    if (iStartFlags != GenTL::ACQ_START_FLAGS_DEFAULT)
        return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED,
                         "StartAcquisition: the requested acquisition start flag(s) not implemented");
    if (iNumToAcquire == 0)
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER,
                         "StartAcquisition: the consumer requested to acquire zero buffers");
    GENTL_ASSERT(!engine_thread_running);
    stream_info.num_to_acquire = iNumToAcquire;
    stream_info.num_delivered = 0;
    if (announced_pool.Empty())
        return RetErrMsg(GenTL::GC_ERR_INVALID_BUFFER,
                         "StartAcquisition: no buffers announced, nothing to be acquired");

    size_t payload = 0;
    if (KnowsPayloadSize())
    {
        payload = PayloadSize();
        if (payload == 0)
            return RetErrMsg(GenTL::GC_ERR_ERROR,
                             "StartAcquisition: the reported stream payload size is zero, nothing to be acquired");
    }
    const GC_ERROR prepared = AnswerOrOutOfMemory([&]() -> GC_ERROR {
        if (GetBranding()->CompositeBufferAware())
            flow_sizes = GetFlowSizes();
        else
            flow_sizes.clear();
        // Room for every buffer the engine thread can be handed back at once, so that it
        // never allocates while it delivers.
        handed_back.reserve(announced_pool.Size());
        return GenTL::GC_ERR_SUCCESS;
    });
    if (prepared != GenTL::GC_ERR_SUCCESS)
        return prepared;
    const GC_ERROR check = CheckBuffersForStart(payload);
    if (check != GenTL::GC_ERR_SUCCESS)
        return check;

    GC_ERROR err = ConfigureStream();
    if (err != GenTL::GC_ERR_SUCCESS)
        return RetRethrow(err);
    if (!PrepareAnnouncedBuffers())
    {
        DeconfigureStream();
        return RetErrMsg(GenTL::GC_ERR_OUT_OF_MEMORY, "StartAcquisition: failed to prepare the buffers for streaming");
    }
    SetUpAuxBuffers(payload);
    err = StartStream();
    if (err != GenTL::GC_ERR_SUCCESS)
    {
        DeconfigureStream();
        return RetRethrow(err);
    }

    stream_info.is_streaming = true;
    // The delivered count restarts before the engine can fill anything, so that no early
    // frame the consumer takes escapes it.
    new_buffer_event->OnAcquisitionStart();
    ArmAcquisitionEngine();
    ScheduleAllBuffersForAcquisition();
    if (!LaunchEngineThread())
        return UndoStartWithoutEngineThread();
    engine_thread_running = true;
    StreamLogText(TLLOG_INFO, "Acquisition started");
    stream_info.acquisition_started = true;
    return RetOK();
}

GC_ERROR GenTLDataStream::CheckBuffersForStart(size_t payload) const
{
    if (payload != 0)
        for (const SharedPointer<GenTLBuffer>& buffer : announced_pool)
            if (buffer->GetTotalSize() < payload)
                return RetErrMsg(GenTL::GC_ERR_BUFFER_TOO_SMALL,
                                 "StartAcquisition: one or more of the announced buffers are smaller than required");
    if (flow_sizes.empty())
        return GenTL::GC_ERR_SUCCESS;
    for (const SharedPointer<GenTLBuffer>& buffer : announced_pool)
    {
        if (!buffer->IsComposite())
            continue;
        const SegmentInfos& segments = buffer->GetSegments();
        if (segments.size() < flow_sizes.size())
            return RetErrMsg(GenTL::GC_ERR_BUFFER_TOO_SMALL,
                             "StartAcquisition: one or more of the announced composite buffers has less segments "
                             "than required");
        for (size_t i = 0; i < flow_sizes.size(); ++i)
            if (segments[i].size < flow_sizes[i])
                return RetErrMsg(GenTL::GC_ERR_BUFFER_TOO_SMALL,
                                 "StartAcquisition: one or more of the announced composite buffers contains "
                                 "segments with size insufficient for the flow mapping table");
    }
    return GenTL::GC_ERR_SUCCESS;
}

bool GenTLDataStream::PrepareAnnouncedBuffers()
{
    for (const SharedPointer<GenTLBuffer>& buffer : announced_pool)
    {
        ScopeLock<SimpleLock> buffer_guard(buffer->GetInstLock());
        if (!PrepareBufferForStreaming(buffer.get()))
            return false;
    }
    return true;
}

size_t GenTLDataStream::GuessPayloadSize() const
{
    uint64_t largest = 0;
    for (const SharedPointer<GenTLBuffer>& buffer : announced_pool)
        largest = std::max(largest, buffer->GetTotalSize());
    return static_cast<size_t>(largest);
}

// Auxiliary buffers are a help, never a condition: a start continues without them.
void GenTLDataStream::SetUpAuxBuffers(size_t payload)
{
    const size_t aux_size = payload != 0 ? payload : GuessPayloadSize();
    if (!ConfigureAuxBuffers(num_aux_buffers, aux_size))
    {
        StreamLogText(TLLOG_WARNING,
                      "StartAcquisition: failed to create required auxiliary buffers, continuing without aux buffers");
        ConfigureAuxBuffers(0, 0);
    }
    bool prepared = true;
    for (const SharedPointer<GenTLBuffer>& aux : aux_buffers)
    {
        ScopeLock<SimpleLock> aux_guard(aux->GetInstLock());
        if (!PrepareBufferForStreaming(aux.get()))
        {
            prepared = false;
            break;
        }
    }
    if (!prepared)
    {
        StreamLogText(TLLOG_WARNING,
                      "StartAcquisition: failed to prepare aux buffersfor streaming, continuing without aux buffers");
        ConfigureAuxBuffers(0, 0);
    }
}

bool GenTLDataStream::LaunchEngineThread()
{
    return acq_thread.CreateThread();
}

// Everything the start did after the checks, in reverse: the stream ends up as before the
// call, and no stop or close ever waits for the thread that never ran. Not cancellable,
// like the stop: the producer's abort joins its own threads.
GC_ERROR GenTLDataStream::UndoStartWithoutEngineThread()
{
    const ScopeNoCancellation whole_undo;
    if (stream_info.is_streaming.exchange(false))
        StopStream();
    AbortAcquisitionEngine();
    TakeBuffersBackFromEngine();
    aux_queued_pool.Clear();
    flow_sizes.clear();
    ConfigureAuxBuffers(0, 0);
    DeconfigureStream();
    return RetErrMsg(GenTL::GC_ERR_RESOURCE_EXHAUSTED,
                     "StartAcquisition: failed to create the acquisition engine thread");
}

// ---- Stop ----

GC_ERROR GenTLDataStream::StopAcquisition(GenTL::ACQ_STOP_FLAGS iStopFlags)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    StreamLogText(TLLOG_INFO, "Acquisition stop requested");
    if (!stream_info.acquisition_started)
    {
        if (GetBranding()->TolerateDoubleStopAcq())
            return RetOK();
        return RetErrMsg(GenTL::GC_ERR_RESOURCE_IN_USE,
                         "StopAcquisition: attempt to stop acquisition when it is not started");
    }
    if (!DoStopAcquisition())
        return RetErrMsg(GenTL::GC_ERR_IO, "StopAcquisition: failed to stop the streaming");
    if (iStopFlags != GenTL::ACQ_STOP_FLAGS_DEFAULT && iStopFlags != GenTL::ACQ_STOP_FLAGS_KILL)
        return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED,
                         "StopAcquisition: the requested acquisition stop flag(s) not implemented");
    StreamLogText(TLLOG_INFO, "Acquisition stopped");
    return RetOK();
}

// Not cancellable: the joins are cancellation points, and a consumer thread cancelled
// there would leave the stream saying it is stopped while its threads still run, over
// buffers that the next close frees. A cancellation acts once the stop is whole.
bool GenTLDataStream::DoStopAcquisition()
{
    const ScopeNoCancellation whole_stop;
    bool stopped_cleanly = true;
    stream_info.acquisition_started = false;
    // Whoever clears the flag stops the device: this call or the engine thread, never both.
    if (stream_info.is_streaming.exchange(false) && !StopStream())
    {
        StreamLogText(TLLOG_ERROR, "Failed to stop streaming on the device");
        stopped_cleanly = false;
    }
    AbortAcquisitionEngine();
    if (engine_thread_running)
    {
        acq_thread.JoinThread();
        engine_thread_running = false;
    }
    TakeBuffersBackFromEngine();
    aux_queued_pool.Clear();
    flow_sizes.clear();
    if (!DeconfigureStream())
    {
        StreamLogText(TLLOG_ERROR, "Failed while deconfiguring the stream");
        stopped_cleanly = false;
    }
    return stopped_cleanly;
}

// Runs with the engine thread gone and the producer aborted, so the pools are this
// thread's alone. The list has room for every owned buffer (reserved at announce).
void GenTLDataStream::TakeBuffersBackFromEngine()
{
    GENTL_ASSERT(engine_return_list.empty());
    ReleaseScheduledBuffers(engine_return_list);
    for (GenTLBuffer* buffer : engine_return_list)
    {
        GENTL_ASSERT_MSG(buffer != nullptr, "the engine hands back buffers, not nulls");
        buffer->SetScheduledStatus(false);
        ReturnBufToInputPool(buffer);
    }
    engine_return_list.clear();
}

// ---- Engine thread ----

void GenTLDataStream::AcquisitionThread()
{
    for (;;)
    {
        GenTLBuffer* buffer = nullptr;
        const WaitBufStatus status = WaitForBuffer(buffer);
        if (status == WAITBUF_ABORTED)
            return;
        if (status == WAITBUF_FAILED || static_cast<int32_t>(status) == 3)
        {
            StopStreamFromEngine();
            marked_non_functional = true;
            StreamLogText(TLLOG_ERROR,
                          "Failure in the acquisition engine, stopping the acquisition thread. The stream (and "
                          "possibly also the device) is unuseable.");
            return;
        }
        GENTL_ASSERT_MSG(status == WAITBUF_SUCCESS, "WaitForBuffer answered an unknown status");
        GENTL_ASSERT_MSG(buffer != nullptr, "WaitForBuffer succeeded without a buffer");
        if (!DeliverFilledBuffer(buffer))
        {
            StopStreamFromEngine();
            StreamLogText(TLLOG_INFO, "Implicit stop of the acquisition thread (required number of buffers reached).");
            return;
        }
    }
}

void GenTLDataStream::StopStreamFromEngine()
{
    if (stream_info.is_streaming.exchange(false))
        StopStream();
}

bool GenTLDataStream::DeliverFilledBuffer(GenTLBuffer* buffer)
{
    buffer->SetScheduledStatus(false);
    const bool aux = buffer->IsAuxiliary();
    handed_back.clear();
    uint64_t lost = 0;
    bool dropped = false;
    switch (buffer_handling_mode)
    {
    case BUFHMODE_OLDEST_FIRST: dropped = aux || !AddToOutputQueue(buffer, EVTQ_APPEND, handed_back); break;
    case BUFHMODE_OLDEST_FIRST_OVERWRITE:
        if (aux)
        {
            dropped = !AddToOutputQueue(buffer, EVTQ_OVERWRITE_OLDEST, handed_back);
            lost = dropped ? 0 : 1;
        }
        else
        {
            dropped = !AddToOutputQueue(buffer, EVTQ_APPEND, handed_back);
        }
        break;
    case BUFHMODE_NEWEST_ONLY:
        if (aux)
        {
            dropped = !AddToOutputQueue(buffer, EVTQ_OVERWRITE_OLDEST_KEEP_ONE, handed_back);
            lost = dropped ? 0 : 1;
        }
        else
        {
            dropped = !AddToOutputQueue(buffer, EVTQ_REPLACE_ALL, handed_back);
        }
        break;
    default: GENTL_FAIL("Unknown buffer handling mode");
    }

    // What this acquisition delivered before this block bounds what its losses take away:
    // entries queued before the start (or by a flush of the input pool) were never counted.
    const uint64_t delivered_before = stream_info.num_delivered.load();
    const uint64_t lost_blocks = handed_back.size() + lost;
    uint64_t delivered = delivered_before - std::min(lost_blocks, delivered_before);
    if (dropped)
    {
        ++stream_info.num_underrun;
        StreamLogText(TLLOG_DEBUG, "Dropping a new block, no buffers available");
    }
    else
    {
        ++delivered;
    }
    if (lost_blocks != 0)
    {
        StreamLogLine(TLLOG_DEBUG, [&](std::ostream& line) {
            line << "Dropping " << lost_blocks << " old blocks depending on the buffer handling mode";
        });
        stream_info.num_underrun += lost_blocks;
    }
    stream_info.num_delivered = delivered;

    // An auxiliary buffer goes straight back to the engine, whether its data was copied or
    // dropped; so does an ordinary buffer the output queue could not take, which would
    // otherwise be in no queue at all.
    if (aux || dropped)
    {
        buffer->ClearTransferResults();
        ScheduleOwnedBuffer(buffer);
    }
    // Handed-back entries name this stream's own buffers; the announced pool is not
    // consulted, its lock belongs to consumer threads.
    for (GenTL::BUFFER_HANDLE handle : handed_back)
    {
        GenTLBuffer* returned = BufferFromOwnHandle(handle);
        returned->ClearTransferResults();
        ScheduleOwnedBuffer(returned);
    }
    handed_back.clear();

    return stream_info.num_to_acquire == ACQUIRE_INFINITE || delivered < stream_info.num_to_acquire;
}

// ---- Thread priority ----

void GenTLDataStream::ApplyConfiguredThreadPriority()
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    const bool policy_supported = SimpleThread::SupportsSchedulingPolicy();
    if (sched_priority == SCHED_VALUE_UNSET || (sched_policy == SCHED_VALUE_UNSET && policy_supported))
    {
        int current_policy = 0;
        int current_priority = 0;
        if (acq_thread.GetPriority(current_policy, current_priority))
        {
            if (sched_priority == SCHED_VALUE_UNSET)
                sched_priority = current_priority;
            if (sched_policy == SCHED_VALUE_UNSET && policy_supported)
                sched_policy = current_policy;
        }
    }
    if (!acq_thread.SetPriority(sched_policy, sched_priority))
    {
        StreamLogText(TLLOG_ERROR, "Failed to configure thread priority parameters");
        return;
    }
    if (GetBranding()->AcquisitionEngineControlFeatures() &&
        !SetAcquisitionEngineThreadPriority(sched_policy, sched_priority))
        StreamLogText(TLLOG_ERROR, "Failed to configure thread priority parameters in TL-specific code");
}

namespace
{
[[noreturn]] void HandleUnexpectedAcquisitionEngineCall()
{
    GENTL_FAIL("Acquisition engine thread priority hook not overridden, or called without engine control features");
}
} // namespace

bool GenTLDataStream::SetAcquisitionEngineThreadPriority(int, int)
{
    HandleUnexpectedAcquisitionEngineCall();
}

bool GenTLDataStream::GetAcquisitionEngineThreadPriority(int&, int&)
{
    HandleUnexpectedAcquisitionEngineCall();
}

// ---- Auxiliary buffers ----

bool GenTLDataStream::ConfigureAuxBuffers(size_t count, size_t size)
{
    aux_queued_pool.Clear();
    if (count < aux_buffers.size())
        aux_buffers.resize(count);
    for (const SharedPointer<GenTLBuffer>& aux : aux_buffers)
        if (!aux->ResizeAuxBuffer(size))
            return false;
    try
    {
        ReserveBufferBookkeeping(announced_pool.Size(), count);
        aux_buffers.reserve(count);
        while (aux_buffers.size() < count)
        {
            SharedPointer<GenTLBuffer> aux = CreateAuxBuffer(size);
            if (!aux)
                return false;
            aux->PostConstruct();
            aux_buffers.push_back(aux);
        }
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    catch (const std::length_error&)
    {
        return false;
    }
    for (const SharedPointer<GenTLBuffer>& aux : aux_buffers)
        aux_queued_pool.PushBack(aux.get());
    return true;
}

SharedPointer<GenTLBuffer> GenTLDataStream::CreateAuxBuffer(size_t size)
{
    SharedPointer<GenTLBuffer> aux = CreateBuffer(nullptr, size, nullptr, true);
    GENTL_ASSERT_MSG(!aux || (aux->IsAuxiliary() && !aux->IsComposite()),
                     "CreateBuffer returns a contiguous auxiliary buffer");
    return aux;
}

} // namespace GenTLCore
