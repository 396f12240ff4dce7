#ifndef TEST_PRODUCER_SCRIPTED_ENGINE_H
#define TEST_PRODUCER_SCRIPTED_ENGINE_H

// The producer side of a data stream, driven by a test instead of a camera: the buffer
// class whose metadata hooks answer from the frame the engine put into it, and an
// acquisition engine that keeps the scheduled buffers in a FIFO and fills the oldest one
// only when the test says Fill (or, free-running, by itself at a fixed interval). Every delivery, overwrite and drop of
// the framework's engine thread can so be provoked in a known order.
//
// Shared by the framework's own tests, whose stream links the framework directly, and
// the test producer module, whose stream the consumer-side tests reach through the
// script. It therefore uses no test framework: what breaches the engine contract is
// collected in Faults() for the tests to look at.
//
// Locks: the engine's mutex is taken before a buffer's lock (a fill stores its results
// under it) and never under one; the call log has a mutex of its own, so hooks that run
// under a buffer's lock may log.

#include "GenTLBuffer.h"
#include "GenTLDataStream.h"
#include "TestProducerScript.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestProducer
{

// Answers its metadata from the frame the engine stamped into it (FrameLayout), with
// multi-part support in two parts.
class ScriptedBuffer : public GenTLCore::GenTLBuffer
{
public:
    using GC_ERROR = GenTL::GC_ERROR;
    using GenTLBuffer::GenTLBuffer;
    ~ScriptedBuffer() override = default;

    static constexpr uint32_t NUM_PARTS = FrameLayout::parts;
    static constexpr size_t PART_SIZE = FrameLayout::part_size;
    static constexpr size_t IMG_WIDTH = FrameLayout::width;
    static constexpr size_t IMG_HEIGHT = FrameLayout::height;
    static constexpr uint64_t PIXEL_FORMAT = FrameLayout::pixel_format;
    static constexpr uint64_t CHUNK_LAYOUT_ID = 7;

    void SetFrame(uint64_t frame)
    {
        GenTLCore::ScopeLock<GenTLCore::SimpleLock> guard(GetInstLock());
        frame_id = frame;
    }
    uint64_t Frame() const
    {
        GenTLCore::ScopeLock<GenTLCore::SimpleLock> guard(GetInstLock());
        return frame_id;
    }
    // The frame number the engine wrote at the start of the memory.
    uint64_t StampInMemory() const
    {
        uint64_t stamp = 0;
        std::memcpy(&stamp, GetSegments().front().base, std::min<size_t>(sizeof(stamp), GetSegments().front().size));
        return stamp;
    }

    // Answers set before the buffer is queried.
    GC_ERROR width_result = GenTL::GC_ERR_SUCCESS;
    bool chunk_present = true;
    std::vector<GenTL::SINGLE_CHUNK_DATA> chunks;
    int resizes = 0;

protected:
    GC_ERROR GetTimestampNs(uint64_t& v) const override { return Value(v, uint64_t(1000) * frame_id); }
    GC_ERROR GetTimestampRaw(uint64_t& v) const override { return Value(v, frame_id); }
    GC_ERROR GetImgWidth(size_t& v) const override
    {
        if (width_result != GenTL::GC_ERR_SUCCESS)
            return GenTLCore::RetErrMsg(width_result, "GetBufferInfo: the producer refused the width");
        return Value(v, IMG_WIDTH);
    }
    GC_ERROR GetImgHeight(size_t& v) const override { return Value(v, IMG_HEIGHT); }
    GC_ERROR GetImgXOffset(size_t& v) const override { return Value(v, size_t(0)); }
    GC_ERROR GetImgYOffset(size_t& v) const override { return Value(v, size_t(0)); }
    GC_ERROR GetImgXPadding(size_t& v) const override { return Value(v, size_t(0)); }
    GC_ERROR GetImgYPadding(size_t& v) const override { return Value(v, size_t(0)); }
    GC_ERROR GetImgDeliveredHeight(size_t& v) const override { return Value(v, IMG_HEIGHT); }
    GC_ERROR GetFrameID(uint64_t& v) const override { return Value(v, frame_id); }
    GC_ERROR GetImagePresent(bool& v) const override { return Value(v, true); }
    GC_ERROR GetImageOffset(size_t& v) const override { return Value(v, size_t(0)); }
    GC_ERROR GetPayloadType(GenTL::PAYLOADTYPE_INFO_IDS& v) const override
    {
        return Value(v, GenTL::PAYLOAD_TYPE_MULTI_PART);
    }
    GC_ERROR GetPixelFormat(uint64_t& v) const override { return Value(v, PIXEL_FORMAT); }
    GC_ERROR GetPixelFormatNamespace(GenTL::PIXELFORMAT_NAMESPACE_IDS& v) const override
    {
        return Value(v, GenTL::PIXELFORMAT_NAMESPACE_PFNC_32BIT);
    }
    GC_ERROR GetChunkPayloadSize(size_t& v) const override { return Value(v, size_t(0)); }
    GC_ERROR GetChunkLayoutID(uint64_t& v) const override { return Value(v, CHUNK_LAYOUT_ID); }
    GC_ERROR GetFileName(std::string& v) const override { return Value(v, std::string()); }
    GC_ERROR GetPixelEndianness(GenTL::PIXELENDIANNESS_IDS& v) const override
    {
        return Value(v, GenTL::PIXELENDIANNESS_LITTLE);
    }
    GC_ERROR GetChunkDataPresent(bool& v) const override { return Value(v, chunk_present); }

    GC_ERROR DoGetNumBufferParts(uint32_t& v) const override { return Value(v, NUM_PARTS); }
    GC_ERROR GetPartBase(uint32_t part, void*& v) const override
    {
        return Part(part, v, static_cast<void*>(GetSegments().front().base + part * PART_SIZE));
    }
    GC_ERROR GetPartDataSize(uint32_t part, size_t& v) const override { return Part(part, v, PART_SIZE); }
    GC_ERROR GetPartDataType(uint32_t part, GenTL::PARTDATATYPE_IDS& v) const override
    {
        return Part(part, v, part == 0 ? GenTL::PART_DATATYPE_3D_IMAGE : GenTL::PART_DATATYPE_CONFIDENCE_MAP);
    }
    GC_ERROR GetPartDataFormat(uint32_t part, uint64_t& v) const override
    {
        return Part(part, v, uint64_t(0x100 + part));
    }
    GC_ERROR GetPartDataFormatNamespace(uint32_t part, uint64_t& v) const override
    {
        return Part(part, v, uint64_t(4));
    }
    GC_ERROR GetPartWidth(uint32_t part, size_t& v) const override { return Part(part, v, size_t(4)); }
    GC_ERROR GetPartHeight(uint32_t part, size_t& v) const override { return Part(part, v, size_t(4)); }
    GC_ERROR GetPartXOffset(uint32_t part, size_t& v) const override { return Part(part, v, size_t(0)); }
    GC_ERROR GetPartYOffset(uint32_t part, size_t& v) const override { return Part(part, v, size_t(0)); }
    GC_ERROR GetPartXPadding(uint32_t part, size_t& v) const override { return Part(part, v, size_t(0)); }
    GC_ERROR GetPartSourceID(uint32_t part, uint64_t& v) const override { return Part(part, v, uint64_t(0)); }
    GC_ERROR GetPartRegionID(uint32_t part, uint64_t& v) const override { return Part(part, v, uint64_t(20 + part)); }
    GC_ERROR GetPartDataPurposeID(uint32_t part, uint64_t& v) const override
    {
        return Part(part, v, uint64_t(30 + part));
    }
    GC_ERROR GetPartDeliveredHeight(uint32_t part, size_t& v) const override { return Part(part, v, size_t(4)); }

    void CopyAuxBufferMetadata(GenTLBuffer* aux_source) override
    {
        frame_id = static_cast<ScriptedBuffer*>(aux_source)->frame_id;
    }
    void AdjustResizedAuxBuffer() override { ++resizes; }
    GC_ERROR ParseChunkData(std::vector<GenTL::SINGLE_CHUNK_DATA>& out) const override
    {
        out = chunks;
        return GenTL::GC_ERR_SUCCESS;
    }

private:
    template <class T, class V>
    static GC_ERROR Value(T& out, V value)
    {
        out = static_cast<T>(value);
        return GenTL::GC_ERR_SUCCESS;
    }
    template <class T, class V>
    static GC_ERROR Part(uint32_t part, T& out, V value)
    {
        if (part >= NUM_PARTS)
            return GenTLCore::RetErrMsg(GenTL::GC_ERR_INVALID_INDEX, "GetBufferPartInfo: no such part in the buffer");
        out = static_cast<T>(value);
        return GenTL::GC_ERR_SUCCESS;
    }

    uint64_t frame_id = 0;
};

inline ScriptedBuffer* Scripted(GenTLCore::GenTLBuffer* buffer)
{
    return static_cast<ScriptedBuffer*>(buffer);
}

// The acquisition engine behind a stream's engine hooks, which forward to it.
class ScriptedEngine
{
public:
    using GenTLBuffer = GenTLCore::GenTLBuffer;
    using WaitBufStatus = GenTLCore::GenTLDataStream::WaitBufStatus;

    // ---- What the stream's hooks forward ----

    void Abort()
    {
        Log("Abort");
        std::lock_guard<std::mutex> guard(mutex);
        aborted = true;
        changed.notify_all();
    }

    void Arm()
    {
        Log("Arm");
        std::lock_guard<std::mutex> guard(mutex);
        aborted = false;
        engine_thread = std::thread::id();
        engine_waiting = false;
        engine_ended = false;
        fail_next_wait = false;
    }

    // A queued (or auxiliary) buffer whose scheduled flag is set, not held yet.
    void Schedule(GenTLBuffer* buffer)
    {
        Log("Schedule");
        const bool ready = buffer != nullptr && buffer->IsScheduled() && (buffer->IsQueued() || buffer->IsAuxiliary());
        std::lock_guard<std::mutex> guard(mutex);
        if (!ready)
            AddFault("a buffer was scheduled without being queued and flagged as scheduled");
        if (Holds(buffer))
            AddFault("a buffer was scheduled while the engine held it");
        scheduled.push_back(buffer);
    }

    WaitBufStatus Wait(GenTLBuffer*& buffer)
    {
        std::unique_lock<std::mutex> guard(mutex);
        if (buffer != nullptr)
            AddFault("WaitForBuffer was given a buffer");
        engine_thread = std::this_thread::get_id();
        engine_waiting = true;
        changed.notify_all();
        const auto ready = [this] { return aborted || fail_next_wait || (!engine_held && !filled_queue.empty()); };
        if (free_run_interval.count() == 0)
            changed.wait(guard, ready);
        else
            while (!changed.wait_for(guard, free_run_interval, ready))
                FillOldest(next_free_run_frame++, UINT64_MAX, true);
        engine_waiting = false;
        if (aborted)
            return GenTLCore::GenTLDataStream::WAITBUF_ABORTED;
        if (fail_next_wait)
        {
            fail_next_wait = false;
            engine_ended = true;
            changed.notify_all();
            return fail_status;
        }
        buffer = filled_queue.front();
        filled_queue.pop_front();
        return GenTLCore::GenTLDataStream::WAITBUF_SUCCESS;
    }

    // Everything the engine holds, filled or not, once each.
    void Release(std::vector<GenTLBuffer*>& released)
    {
        Log("Release");
        std::lock_guard<std::mutex> guard(mutex);
        if (!released.empty())
            AddFault("ReleaseScheduledBuffers was given a non-empty list");
        released.insert(released.end(), scheduled.begin(), scheduled.end());
        released.insert(released.end(), filled_queue.begin(), filled_queue.end());
        scheduled.clear();
        filled_queue.clear();
    }

    // StopStream: from the engine thread it ends the acquisition by itself.
    void NoteStopStream()
    {
        Log("StopStream");
        std::lock_guard<std::mutex> guard(mutex);
        if (std::this_thread::get_id() == engine_thread)
            engine_ended = true;
        changed.notify_all();
    }

    // ---- Commands ----

    // Fills the oldest scheduled buffer with frame `frame`: `data_size` bytes of
    // FramePatternByte (the whole buffer when larger, then flagged as overflowing),
    // results stored, handed to the waiting engine thread. Null when no buffer is
    // scheduled or the engine is aborted: the frame is lost, as a camera frame would be.
    ScriptedBuffer* Fill(uint64_t frame, uint64_t data_size = UINT64_MAX, bool complete = true)
    {
        std::lock_guard<std::mutex> guard(mutex);
        return FillOldest(frame, data_size, complete);
    }

    // Non-zero: a waiting engine thread fills the oldest buffer itself whenever this long
    // passed without a delivery, numbering the frames from 0, as a free-running camera
    // would. Takes effect at the next Wait.
    void SetFreeRun(std::chrono::milliseconds interval)
    {
        std::lock_guard<std::mutex> guard(mutex);
        free_run_interval = interval;
    }

    // Waits until the engine thread has dealt with every filled buffer: it waits for the
    // next one, it has ended by itself, or the engine was stopped.
    bool Settle(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> guard(mutex);
        return changed.wait_for(guard, limit,
                                [this] { return (filled_queue.empty() && engine_waiting) || engine_ended || aborted; });
    }

    // The engine thread's next wait (or the current one) fails with `status`.
    void FailNextWait(WaitBufStatus status)
    {
        std::lock_guard<std::mutex> guard(mutex);
        fail_next_wait = true;
        fail_status = status;
        changed.notify_all();
    }

    // While held, the engine thread does not collect filled buffers.
    void Hold(bool hold)
    {
        std::lock_guard<std::mutex> guard(mutex);
        engine_held = hold;
        changed.notify_all();
    }

    // ---- Observations ----

    std::vector<GenTLBuffer*> Scheduled() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return {scheduled.begin(), scheduled.end()};
    }
    std::vector<GenTLBuffer*> FilledNotCollected() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return {filled_queue.begin(), filled_queue.end()};
    }
    uint64_t ProducerDrops() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return producer_drops;
    }
    // StopStream was called by the engine thread (an implicit stop).
    bool EndedByEngine() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return engine_ended;
    }
    std::vector<std::string> Faults() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return faults;
    }

    // The hooks that ran, in order.
    void Log(const char* name)
    {
        std::lock_guard<std::mutex> guard(calls_mutex);
        calls.push_back(name);
    }
    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> guard(calls_mutex);
        return calls;
    }
    size_t CountCalls(const std::string& name) const
    {
        std::lock_guard<std::mutex> guard(calls_mutex);
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), name));
    }
    void ClearCalls()
    {
        std::lock_guard<std::mutex> guard(calls_mutex);
        calls.clear();
    }

private:
    // The caller holds `mutex`.
    ScriptedBuffer* FillOldest(uint64_t frame, uint64_t data_size, bool complete)
    {
        if (aborted || scheduled.empty())
        {
            ++producer_drops;
            return nullptr;
        }
        ScriptedBuffer* buffer = Scripted(scheduled.front());
        scheduled.pop_front();
        const uint64_t capacity = buffer->GetContiguousSize();
        const uint64_t filled = std::min(capacity, data_size);
        uint8_t* const base = static_cast<uint8_t*>(buffer->GetContiguousBase());
        for (uint64_t i = 0; i < filled; ++i)
            base[i] = FramePatternByte(frame, i);
        buffer->SetFrame(frame);
        buffer->StoreTransferResults(GenTLCore::BufferTransferResults_(filled, filled, complete, data_size > capacity));
        filled_queue.push_back(buffer);
        changed.notify_all();
        return buffer;
    }

    // The caller holds `mutex`.
    bool Holds(const GenTLBuffer* buffer) const
    {
        return std::find(scheduled.begin(), scheduled.end(), buffer) != scheduled.end() ||
               std::find(filled_queue.begin(), filled_queue.end(), buffer) != filled_queue.end();
    }
    void AddFault(const char* text)
    {
        if (std::find(faults.begin(), faults.end(), text) == faults.end())
            faults.push_back(text);
    }

    mutable std::mutex mutex; // guards everything below up to the call log
    std::condition_variable changed;
    std::deque<GenTLBuffer*> scheduled;
    std::deque<GenTLBuffer*> filled_queue;
    bool aborted = false;
    bool engine_waiting = false;
    bool engine_ended = false;
    bool engine_held = false;
    bool fail_next_wait = false;
    WaitBufStatus fail_status = GenTLCore::GenTLDataStream::WAITBUF_FAILED;
    std::thread::id engine_thread;
    uint64_t producer_drops = 0;
    std::chrono::milliseconds free_run_interval{0};
    uint64_t next_free_run_frame = 0;
    std::vector<std::string> faults;

    mutable std::mutex calls_mutex;
    std::vector<std::string> calls;
};

} // namespace TestProducer

#endif
