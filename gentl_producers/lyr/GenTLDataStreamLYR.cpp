#include "GenTLDataStreamLYR.h"

#include "CoreAssert.h"
#include "ErrorHandling.h"
#include "GenTLBufferLYR.h"
#include "StreamTagLYR.h"
#include "TzaBox.h"

#include <chrono>
#include <thread>

namespace GenTLCore
{
namespace Lyr
{
namespace
{
// After a failure GetFrame answered at once (camera gone, end of a stream file) the
// thread pauses this long before it asks again, instead of spinning at full load,
// possibly at a real-time priority.
constexpr auto IMMEDIATE_ERROR_BACKOFF = std::chrono::milliseconds(10);
} // namespace

GenTLDataStreamLYR::GenTLDataStreamLYR(const SharedPointer<StreamTagLYR>& tag, const SharedPointer<TzaBox>& box_)
    : GenTLDataStream(tag), stream_tag(tag), box(box_), acquisition_thread(&GenTLDataStreamLYR::AcqThread, this)
{
}

GenTLDataStreamLYR::~GenTLDataStreamLYR()
{
    StopAcqThread();
}

SharedPointer<GenTLBuffer> GenTLDataStreamLYR::CreateBuffer(void* base, size_t size, void* user_ptr, bool aux)
{
    return MakeSharedPointer<GenTLBufferLYR>(base, size, user_ptr, aux, GetStreamTag());
}

SharedPointer<GenTLBuffer> GenTLDataStreamLYR::CreateBuffer(const SegmentInfos& segments, void* user_ptr, bool aux)
{
    return MakeSharedPointer<GenTLBufferLYR>(segments, user_ptr, aux, GetStreamTag());
}

bool GenTLDataStreamLYR::GetCustomModuleEventConfig(size_t& data_size)
{
    data_size = 4;
    return true;
}

// ---- Engine hooks ----

GC_ERROR GenTLDataStreamLYR::StartStream()
{
    GENTL_ASSERT_MSG(!thread_started, "!thread_started");
    {
        ScopeLock<ConditionVariable> guard(condition);
        abort_requested = false;
    }
    if (!acquisition_thread.CreateThread())
        return RetErrMsg(GenTL::GC_ERR_RESOURCE_EXHAUSTED,
                         "StartAcquisition: failed to create the producer's acquisition thread");
    thread_started = true;
    return GenTL::GC_ERR_SUCCESS;
}

void GenTLDataStreamLYR::ArmAcquisitionEngine()
{
    ScopeLock<ConditionVariable> guard(condition);
    abort_requested = false;
    condition.Signal();
}

void GenTLDataStreamLYR::AbortAcquisitionEngine()
{
    StopAcqThread();
}

void GenTLDataStreamLYR::StopAcqThread()
{
    {
        ScopeLock<ConditionVariable> guard(condition);
        abort_requested = true;
    }
    condition.Signal();
    // The thread may be inside a frame wait: this can take up to the frame time-out.
    if (thread_started)
    {
        acquisition_thread.JoinThread();
        thread_started = false;
    }
}

void GenTLDataStreamLYR::ScheduleBufferForAcquisition(GenTLBuffer* buffer)
{
    ScopeLock<SimpleLock> guard(scheduling_lock);
    scheduled_queue.push_back(buffer);
    if (!buffer->IsAuxiliary())
        ++consumer_buffers_scheduled;
}

GenTLDataStream::WaitBufStatus GenTLDataStreamLYR::WaitForBuffer(GenTLBuffer*& buffer)
{
    GENTL_ASSERT_MSG(buffer == nullptr, "acquired_buffer == NULL");
    buffer = nullptr;
    ScopeLock<ConditionVariable> guard(condition);
    while (!abort_requested && filled_queue.empty())
    {
        const ConditionVariable::WaitResult result = condition.Wait();
        GENTL_ASSERT_MSG(result == ConditionVariable::WAIT_SIGNALLED || result == ConditionVariable::WAIT_ABORTED,
                         "Unexpected failure of wait operation.");
    }
    if (abort_requested)
        return WAITBUF_ABORTED;
    GenTLBuffer* filled = filled_queue.front();
    filled_queue.pop_front();
    guard.UnlockEarly();
    GENTL_ASSERT_MSG(filled != nullptr, "buffer_module");
    buffer = filled;
    return WAITBUF_SUCCESS;
}

void GenTLDataStreamLYR::ReleaseScheduledBuffers(std::vector<GenTLBuffer*>& released)
{
    GENTL_ASSERT_MSG(released.empty(), "rel_bufs.empty ()");
    {
        ScopeLock<SimpleLock> guard(scheduling_lock);
        released.insert(released.end(), scheduled_queue.begin(), scheduled_queue.end());
        scheduled_queue.clear();
        consumer_buffers_scheduled = 0;
    }
    ScopeLock<ConditionVariable> guard(condition);
    released.insert(released.end(), filled_queue.begin(), filled_queue.end());
    filled_queue.clear();
}

uint64_t GenTLDataStreamLYR::GetCounterValue(StreamCounter counter) const
{
    switch (counter)
    {
    case STREAMCNT_STARTED: return frames_fetched;
    case STREAMCNT_QUEUED: return consumer_buffers_scheduled;
    case STREAMCNT_UNDERRUN: return frames_underrun;
    }
    return 0;
}

GC_ERROR GenTLDataStreamLYR::ResetAcquisitionEngine()
{
    acquisition_thread.ResetThreadConfiguration();
    acquisition_thread.TryIncreasePriority();
    frames_fetched = 0;
    frames_underrun = 0;
    return GenTL::GC_ERR_SUCCESS;
}

bool GenTLDataStreamLYR::SetAcquisitionEngineThreadPriority(int policy, int priority)
{
    return acquisition_thread.SetPriority(policy, priority);
}

bool GenTLDataStreamLYR::GetAcquisitionEngineThreadPriority(int& policy, int& priority)
{
    return acquisition_thread.GetPriority(policy, priority);
}

// ---- The acquisition thread ----

void GenTLDataStreamLYR::AcqThread()
{
    while (!abort_requested)
    {
        void* frame = nullptr;
        const auto asked = std::chrono::steady_clock::now();
        if (box->GetFrame(frame) != GenTL::GC_ERR_SUCCESS)
        {
            if (std::chrono::steady_clock::now() - asked < IMMEDIATE_ERROR_BACKOFF && !abort_requested)
                std::this_thread::sleep_for(IMMEDIATE_ERROR_BACKOFF);
            continue;
        }
        HandleFrame(frame);
        // Counted once the frame is dealt with, so that a consumer who sees the count
        // also sees where the frame went.
        ++frames_fetched;
    }
}

void GenTLDataStreamLYR::HandleFrame(void* frame)
{
    GenTLBufferLYR* buffer = nullptr;
    {
        ScopeLock<SimpleLock> guard(scheduling_lock);
        if (scheduled_queue.empty())
        {
            // Nobody gave a buffer for it: the frame is lost.
            box->FreeFrame(frame);
            ++frames_underrun;
            return;
        }
        // A frame without a usable channel is gone already and takes no buffer.
        if (!box->CleanUpFrame(frame))
            return;
        buffer = dynamic_cast<GenTLBufferLYR*>(scheduled_queue.front());
        GENTL_ASSERT_MSG(buffer != nullptr, "acq_buffer_lyr");
        scheduled_queue.pop_front();
        if (!buffer->IsAuxiliary())
            --consumer_buffers_scheduled;
        box->ToBufferLyr(frame, buffer);
    }
    // Outside the scheduling lock: a consumer queues a buffer holding that buffer's lock
    // and then takes the scheduling lock, so the buffer's lock is never taken under it.
    buffer->StoreTransferResults(buffer->Description().transfer);
    ScopeLock<ConditionVariable> filled_guard(condition);
    filled_queue.push_back(buffer);
    condition.Signal();
}

} // namespace Lyr
} // namespace GenTLCore
