#ifndef GENTL_PRODUCERS_LYR_GENTL_DATA_STREAM_LYR_H
#define GENTL_PRODUCERS_LYR_GENTL_DATA_STREAM_LYR_H

// The camera producer's data stream: the engine hooks of the framework's stream over
// one acquisition thread of its own. That thread fetches frames from the camera
// wrapper, converts each into the oldest scheduled buffer and hands it to the
// framework's engine thread, which waits in WaitForBuffer.
//
// Locks: the scheduling lock guards `scheduled_queue` and is held for a whole
// conversion; the condition's own lock guards `filled_queue` and the writes of
// `abort_requested`. Order: scheduling lock, then the condition's lock, never the other
// way; a buffer's own lock is never taken under the scheduling lock, since consumers
// schedule a buffer while holding its lock. The buffers in the queues belong to the
// framework's announced pool.

#include "GenTLDataStream.h"
#include "SmartPointers.h"
#include "StreamTagLYR.h"
#include "SyncObjects.h"
#include "TzaBox.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

namespace GenTLCore
{
namespace Lyr
{
class GenTLDataStreamLYR : public GenTLDataStream
{
public:
    GenTLDataStreamLYR(const SharedPointer<StreamTagLYR>& tag, const SharedPointer<TzaBox>& box);
    // The framework stops a running acquisition before it destroys a stream; a thread
    // still running here is ended all the same rather than left to run on a dead object.
    ~GenTLDataStreamLYR() override;

protected:
    bool ModifiesPayload() const override { return false; }
    bool KnowsPayloadSize() const override { return false; }
    bool ImplementsGenDC() const override { return false; }
    SharedPointer<GenTLBuffer> CreateBuffer(void* base, size_t size, void* user_ptr, bool aux) override;
    SharedPointer<GenTLBuffer> CreateBuffer(const SegmentInfos& segments, void* user_ptr, bool aux) override;
    bool GetCustomModuleEventConfig(size_t& data_size) override;

    GC_ERROR ConfigureStream() override { return GenTL::GC_ERR_SUCCESS; }
    bool PrepareBufferForStreaming(GenTLBuffer*) override { return true; }
    bool DeconfigureStream() override { return true; }
    // Starts the acquisition thread, so that a thread that cannot be created fails the
    // start instead of leaving a stream that never delivers.
    GC_ERROR StartStream() override;
    bool StopStream() override { return true; }
    void AbortAcquisitionEngine() override;
    void ArmAcquisitionEngine() override;
    void ScheduleBufferForAcquisition(GenTLBuffer* buffer) override;
    WaitBufStatus WaitForBuffer(GenTLBuffer*& buffer) override;
    void ReleaseScheduledBuffers(std::vector<GenTLBuffer*>& released) override;
    // Frames fetched (started), the consumer's buffers waiting for a frame (queued),
    // frames dropped for want of a buffer (underrun).
    uint64_t GetCounterValue(StreamCounter counter) const override;
    GC_ERROR ResetAcquisitionEngine() override;
    void CleanupAcquisitionEngine() override {}
    bool SetAcquisitionEngineThreadPriority(int policy, int priority) override;
    bool GetAcquisitionEngineThreadPriority(int& policy, int& priority) override;

private:
    void AcqThread();
    // One frame from the camera into the oldest scheduled buffer, or dropped.
    void HandleFrame(void* frame);
    void StopAcqThread();

    SharedPointer<StreamTagLYR> stream_tag;
    SharedPointer<TzaBox> box;
    SimpleLock scheduling_lock;
    ConditionVariable condition;
    // Written under the condition's lock, read by the acquisition thread without it.
    std::atomic<bool> abort_requested{false};
    std::deque<GenTLBuffer*> scheduled_queue; // under scheduling_lock
    std::deque<GenTLBuffer*> filled_queue;    // under the condition's lock
    MemFunThread acquisition_thread;
    bool thread_started = false; // consumer threads only, under the stream's lock

    std::atomic<uint64_t> frames_fetched{0};
    std::atomic<uint64_t> frames_underrun{0};
    // The consumer's buffers in scheduled_queue, changed with it under scheduling_lock so
    // that a consumer reading it without the lock sees the queue of one moment. The
    // auxiliary buffers there are the stream's own: the consumer never queued them.
    std::atomic<uint64_t> consumer_buffers_scheduled{0};
};

} // namespace Lyr
} // namespace GenTLCore

#endif
