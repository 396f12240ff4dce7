/*
 * Runs the framework's data stream with its real engine thread against a producer that the test
 * thread steers. A scheduled buffer waits in one queue until Fill stamps it and moves it to a
 * second, from which WaitForBuffer hands it to the engine thread; the framework then delivers it,
 * and Take fetches it through the new-buffer event. One mutex and one condition variable guard
 * both queues, the engine flags and the call log. Fill returns before the engine has reacted, so a
 * test calls Settle before it looks at results. Arming clears the flags of the previous run.
 */
#ifndef CORE_TESTS_ACQUISITION_TEST_SUPPORT_H
#define CORE_TESTS_ACQUISITION_TEST_SUPPORT_H

// A data stream whose producer side is driven by the test: its engine keeps the scheduled
// buffers in a FIFO and fills the oldest one only when the test says Fill, so every
// delivery, overwrite and drop of the framework's engine thread can be provoked in a
// known order. Its hooks log their calls and answer what the test sets. The fixture plays
// the service and the handle pool: it opens the stream, the new-buffer event and each
// announced buffer, and closes them children first, as the pool does.

#include "ErrorHandling.h"
#include "GenTLBranding.h"
#include "GenTLBuffer.h"
#include "GenTLDataStream.h"
#include "GenTLModule.h"
#include "GenTLNewBufferEvent.h"

#include "Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace StreamTest
{
using namespace GenTLCore;
using namespace GenTL;
using namespace std::chrono_literals;

// ---- Branding with the switches the stream and buffers read ----

class StreamTestBranding : public DefaultBranding
{
public:
    std::string ModIDPrefix() const override { return "LyrTL"; }
    std::string TLTypeName() const override { return "Custom"; }
    std::string XMLNameDataStream() const override { return "Test_Datastream.xml"; }
    std::string XMLFileDataStream() const override { return "<RegisterDescription/>"; }
    // This and the other switches are read from atomics at each call, so a test can change them
    // while another thread asks.
    bool AllowAnnounceDuringAcq() const override { return allow_announce_during_acq; }
    bool TolerateDoubleStopAcq() const override { return tolerate_double_stop; }
    bool MultiPartAware() const override { return multi_part; }
    bool CompositeBufferAware() const override { return composite; }
    bool AcquisitionEngineControlFeatures() const override { return engine_control; }
    uint32_t DefaultNumAuxBuffers() const override { return default_aux; }
    // Must name the same key that TestStreamTag::VerifyAlternativeID accepts.
    IDKeyList AlternativeDataStreamIDKeys() const override { return {"KEY"}; }

    std::atomic<bool> allow_announce_during_acq{false};
    std::atomic<bool> tolerate_double_stop{false};
    std::atomic<bool> multi_part{false};
    std::atomic<bool> composite{false};
    std::atomic<bool> engine_control{false};
    std::atomic<uint32_t> default_aux{0};
};

// Injects a StreamTestBranding for a scope; the defaults answer again afterwards.
class ScopedStreamBranding
{
public:
    // Keeps the concrete type, so that the arrow operator reaches the switches, and passes the
    // same object on as a plain GenTLBranding.
    ScopedStreamBranding() : brand(MakeSharedPointer<StreamTestBranding>())
    {
        InitBranding()->StartupConfigure(SharedPointer<GenTLBranding>(brand));
    }
    ~ScopedStreamBranding() { InitBranding()->StartupConfigure(SharedPointer<GenTLBranding>()); }
    ScopedStreamBranding(const ScopedStreamBranding&) = delete;
    ScopedStreamBranding& operator=(const ScopedStreamBranding&) = delete;

    StreamTestBranding* operator->() const { return brand.get(); }

private:
    SharedPointer<StreamTestBranding> brand;
};

class TestStreamTag : public StreamTag
{
public:
    std::string GetDeviceUniqueString() const override { return "DEV1"; }
    std::string GetUniqueString() const override { return "STM0"; }
    std::string GetInfoString() const override { return "test stream"; }
    bool VerifyAlternativeID(const std::string& key, const std::string& value) const override
    {
        // Accepts the one pair whose value equals GetUniqueString; another key or value is
        // refused.
        return key == "KEY" && value == "STM0";
    }
};

inline SharedPointer<StreamTag> MakeTestTag()
{
    return SharedPointer<StreamTag>(MakeSharedPointer<TestStreamTag>());
}

// ---- The producer's buffer ----

// Answers its metadata from what the test producer stamped into it: the frame number, and
// with multi-part support two parts of 16 bytes each.
class ScriptedBuffer : public GenTLBuffer
{
public:
    using GenTLBuffer::GenTLBuffer;
    ~ScriptedBuffer() override = default;

    static constexpr uint32_t NUM_PARTS = 2;
    static constexpr size_t PART_SIZE = 16;
    static constexpr size_t IMG_WIDTH = 640;

    // Called by Fill on the test's thread while other threads may hold the buffer, hence the
    // instance lock.
    void SetFrame(uint64_t frame)
    {
        ScopeLock<SimpleLock> guard(GetInstLock());
        frame_id = frame;
    }
    uint64_t Frame() const
    {
        ScopeLock<SimpleLock> guard(GetInstLock());
        return frame_id;
    }
    // The frame number the test producer wrote at the start of the memory.
    uint64_t StampInMemory() const
    {
        uint64_t stamp = 0;
        // Copies no more than the first segment holds; in a segment shorter than 8 bytes, the rest
        // of the stamp stays zero.
        std::memcpy(&stamp, GetSegments().front().base, std::min<size_t>(sizeof(stamp), GetSegments().front().size));
        return stamp;
    }

    // Answers set before the buffer is queried.
    GC_ERROR width_result = GC_ERR_SUCCESS;
    bool chunk_present = true;
    // Handed out unchanged by ParseChunkData; the buffer's memory is not parsed.
    std::vector<SINGLE_CHUNK_DATA> chunks;
    // Counts the calls of AdjustResizedAuxBuffer.
    int resizes = 0;

protected:
    // Both timestamps follow from the frame number, so a test can work them out: frame 7 gives 7
    // raw and 7000 ns.
    GC_ERROR GetTimestampNs(uint64_t& v) const override { return Value(v, uint64_t(1000) * frame_id); }
    GC_ERROR GetTimestampRaw(uint64_t& v) const override { return Value(v, frame_id); }
    GC_ERROR GetImgWidth(size_t& v) const override
    {
        // Sets the last error along with the code, so a test can see whether the producer's own
        // text reaches the caller.
        if (width_result != GC_ERR_SUCCESS)
            return RetErrMsg(width_result, "GetBufferInfo: the producer refused the width");
        return Value(v, IMG_WIDTH);
    }
    GC_ERROR GetImgHeight(size_t& v) const override { return Value(v, size_t(480)); }
    GC_ERROR GetImgXOffset(size_t& v) const override { return Value(v, size_t(0)); }
    GC_ERROR GetImgYOffset(size_t& v) const override { return Value(v, size_t(0)); }
    GC_ERROR GetImgXPadding(size_t& v) const override { return Value(v, size_t(0)); }
    GC_ERROR GetImgYPadding(size_t& v) const override { return Value(v, size_t(0)); }
    GC_ERROR GetImgDeliveredHeight(size_t& v) const override { return Value(v, size_t(480)); }
    GC_ERROR GetFrameID(uint64_t& v) const override { return Value(v, frame_id); }
    GC_ERROR GetImagePresent(bool& v) const override { return Value(v, true); }
    GC_ERROR GetImageOffset(size_t& v) const override { return Value(v, size_t(0)); }
    GC_ERROR GetPayloadType(PAYLOADTYPE_INFO_IDS& v) const override { return Value(v, PAYLOAD_TYPE_MULTI_PART); }
    GC_ERROR GetPixelFormat(uint64_t& v) const override { return Value(v, uint64_t(0x01100007)); }
    GC_ERROR GetPixelFormatNamespace(PIXELFORMAT_NAMESPACE_IDS& v) const override
    {
        return Value(v, PIXELFORMAT_NAMESPACE_PFNC_32BIT);
    }
    GC_ERROR GetChunkPayloadSize(size_t& v) const override { return Value(v, size_t(0)); }
    GC_ERROR GetChunkLayoutID(uint64_t& v) const override { return Value(v, uint64_t(7)); }
    GC_ERROR GetFileName(std::string& v) const override { return Value(v, std::string()); }
    GC_ERROR GetPixelEndianness(PIXELENDIANNESS_IDS& v) const override { return Value(v, PIXELENDIANNESS_LITTLE); }
    GC_ERROR GetChunkDataPresent(bool& v) const override { return Value(v, chunk_present); }

    GC_ERROR DoGetNumBufferParts(uint32_t& v) const override { return Value(v, NUM_PARTS); }
    GC_ERROR GetPartBase(uint32_t part, void*& v) const override
    {
        // Part 1 starts 16 bytes into the first segment. The two parts take up 32 bytes, which the
        // fixture's default buffer of 64 bytes holds.
        return Part(part, v, static_cast<void*>(GetSegments().front().base + part * PART_SIZE));
    }
    GC_ERROR GetPartDataSize(uint32_t part, size_t& v) const override { return Part(part, v, PART_SIZE); }
    GC_ERROR GetPartDataType(uint32_t part, PARTDATATYPE_IDS& v) const override
    {
        return Part(part, v, part == 0 ? PART_DATATYPE_3D_IMAGE : PART_DATATYPE_CONFIDENCE_MAP);
    }
    GC_ERROR GetPartDataFormat(uint32_t part, uint64_t& v) const override
    {
        // Format, region and purpose differ by part, 0x100 and 0x101 for example, so an answer for
        // the wrong part shows.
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
        // The cast needs the source to be a ScriptedBuffer, which holds because both CreateBuffer
        // overloads of ScriptedStream build nothing else. With the frame number, the timestamps of
        // the source are taken over too.
        frame_id = static_cast<ScriptedBuffer*>(aux_source)->frame_id;
    }
    void AdjustResizedAuxBuffer() override { ++resizes; }
    GC_ERROR ParseChunkData(std::vector<SINGLE_CHUNK_DATA>& out) const override
    {
        out = chunks;
        return GC_ERR_SUCCESS;
    }

private:
    // Casts to the type of the output, so that the getters can pass plain constants.
    template <class T, class V>
    static GC_ERROR Value(T& out, V value)
    {
        out = static_cast<T>(value);
        return GC_ERR_SUCCESS;
    }
    template <class T, class V>
    static GC_ERROR Part(uint32_t part, T& out, V value)
    {
        // Checked before the output is written, so a refused part leaves the caller's variable as
        // it was.
        if (part >= NUM_PARTS)
            return RetErrMsg(GC_ERR_INVALID_INDEX, "GetBufferPartInfo: no such part in the buffer");
        out = static_cast<T>(value);
        return GC_ERR_SUCCESS;
    }

    uint64_t frame_id = 0;
};

// An unchecked downcast, valid for buffers that ScriptedStream created.
inline ScriptedBuffer* Scripted(GenTLBuffer* buffer)
{
    return static_cast<ScriptedBuffer*>(buffer);
}

// ---- The producer's data stream ----

class ScriptedStream : public GenTLDataStream
{
public:
    explicit ScriptedStream(const SharedPointer<StreamTag>& tag) : GenTLDataStream(tag) {}
    ~ScriptedStream() override = default;

    // What the hooks answer. Set them while no acquisition runs, except the atomics.
    GC_ERROR configure_result = GC_ERR_SUCCESS;
    GC_ERROR start_stream_result = GC_ERR_SUCCESS;
    GC_ERROR reset_result = GC_ERR_SUCCESS;
    // Atomic because StopStream can run on the engine thread as well as on the test's.
    std::atomic<bool> stop_stream_ok{true};
    bool deconfigure_ok = true;
    // Answers PrepareBufferForStreaming for ordinary and auxiliary buffers alike; returning false
    // refuses the buffer.
    std::function<bool(GenTLBuffer*)> prepare = [](GenTLBuffer*) { return true; };
    bool launch_thread_ok = true;
    // Runs right after the engine thread was created, still inside the start.
    std::function<void()> after_launch;
    // Makes AddToOutputQueue refuse before the framework's own queue is touched; atomic so that it
    // can be switched during an acquisition.
    std::atomic<bool> output_queue_refuses{false};
    bool create_throws = false;
    bool knows_payload = false;
    size_t payload = 0;
    std::vector<uint64_t> flows;
    // The answer for whichever counter is asked for.
    uint64_t counter_value = 0;

    // ---- Producer commands ----

    // Fills the oldest scheduled buffer with frame `frame`: the frame number at the start
    // of its memory, `data_size` bytes of data (the whole buffer when larger), results
    // stored, handed to the waiting engine thread. Null when no buffer is scheduled or the
    // engine is aborted: the frame is lost, as a camera frame would be.
    ScriptedBuffer* Fill(uint64_t frame, uint64_t data_size = UINT64_MAX, bool complete = true)
    {
        // Held over the whole handover, so the engine thread cannot collect a buffer before its
        // data, number and results are in place.
        std::lock_guard<std::mutex> guard(mutex);
        if (aborted || scheduled.empty())
        {
            // Counts both causes alike, so ProducerDrops does not tell an abort from a lack of
            // buffers.
            ++producer_drops;
            return nullptr;
        }
        ScriptedBuffer* buffer = Scripted(scheduled.front());
        scheduled.pop_front();
        const uint64_t capacity = buffer->GetContiguousSize();
        // With a capacity of 64, a data_size of 100 gives 64 and a data_size of 10 gives 10.
        const uint64_t filled = std::min(capacity, data_size);
        // Writes no more than the frame is said to hold: with a data_size of 4, the first four
        // bytes of the number are written and the memory behind them keeps its old content.
        std::memcpy(buffer->GetContiguousBase(), &frame, std::min<size_t>(sizeof(frame), filled));
        // Takes the buffer's instance lock while the stream's mutex is held. Code that already
        // holds a buffer's lock must not ask for this mutex, or it could deadlock with Fill.
        buffer->SetFrame(frame);
        buffer->StoreTransferResults(BufferTransferResults_(filled, std::min(capacity, data_size), complete,
                                                            data_size > capacity));
        filled_queue.push_back(buffer);
        changed.notify_all();
        return buffer;
    }

    // Waits until the engine thread has dealt with every filled buffer: it waits for the
    // next one, or it has ended by itself.
    bool Settle(std::chrono::milliseconds limit = 10s)
    {
        // Both parts of the first condition are needed. The queue is empty as soon as the engine
        // takes the last buffer, though it may still be delivering it, and engine_waiting stays
        // true for a moment after Fill, until the thread wakes. False means the limit ran out, for
        // example because the engine is held with a filled buffer.
        std::unique_lock<std::mutex> guard(mutex);
        return changed.wait_for(guard, limit,
                                [this] { return (filled_queue.empty() && engine_waiting) || engine_ended; });
    }

    // The engine's next wait (or the current one) fails with `status`.
    void FailEngine(WaitBufStatus status = WAITBUF_FAILED)
    {
        std::lock_guard<std::mutex> guard(mutex);
        // Used up by one wait. If the engine is busy, the flag stays for its next wait; arming
        // clears it, so a failure asked for before the engine is armed is lost.
        fail_next_wait = true;
        fail_status = status;
        changed.notify_all();
    }

    // While held, the engine thread does not collect filled buffers.
    void HoldEngine(bool hold)
    {
        std::lock_guard<std::mutex> guard(mutex);
        // Holds back filled buffers alone: an abort or a failure still ends the wait. Arming does
        // not lift the hold.
        engine_held = hold;
        changed.notify_all();
    }

    std::vector<GenTLBuffer*> Scheduled() const
    {
        // Returns a copy made under the lock, so the list is a snapshot that the engine may
        // already have moved past.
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
    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return calls;
    }
    size_t CountCalls(const std::string& name) const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), name));
    }
    void ClearCalls()
    {
        std::lock_guard<std::mutex> guard(mutex);
        calls.clear();
    }
    bool StopStreamCalledByEngine() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return engine_ended;
    }
    // Reads an atomic and needs no lock.
    int aux_buffers_created() const { return aux_created; }

    // Exposed framework internals the tests look at.
    using GenTLDataStream::DoStopAcquisition;

protected:
    bool ModifiesPayload() const override { return false; }
    bool KnowsPayloadSize() const override { return knows_payload; }
    size_t PayloadSize() const override { return payload; }
    std::vector<uint64_t> GetFlowSizes() const override { return flows; }
    bool ImplementsGenDC() const override { return false; }

    SharedPointer<GenTLBuffer> CreateBuffer(void* base, size_t size, void* user_ptr, bool aux) override
    {
        // Thrown before anything is counted or built, as when the producer runs out of memory.
        if (create_throws)
            throw std::bad_alloc();
        if (aux)
            ++aux_created;
        return SharedPointer<GenTLBuffer>(MakeSharedPointer<ScriptedBuffer>(base, size, user_ptr, aux, GetStreamTag()));
    }
    SharedPointer<GenTLBuffer> CreateBuffer(const SegmentInfos& segments, void* user_ptr, bool aux) override
    {
        if (create_throws)
            throw std::bad_alloc();
        return SharedPointer<GenTLBuffer>(MakeSharedPointer<ScriptedBuffer>(segments, user_ptr, aux, GetStreamTag()));
    }

    GC_ERROR ConfigureStream() override { return Log("ConfigureStream", configure_result, "ConfigureStream: refused"); }
    bool PrepareBufferForStreaming(GenTLBuffer* buffer) override
    {
        // Separate names let CountCalls tell auxiliary buffers from ordinary ones.
        Log(buffer->IsAuxiliary() ? "PrepareAux" : "Prepare");
        // Runs after Log has let go of the mutex, so the test's function may itself call Fill,
        // Calls and the like.
        return prepare(buffer);
    }
    bool DeconfigureStream() override
    {
        Log("DeconfigureStream");
        return deconfigure_ok;
    }
    GC_ERROR StartStream() override { return Log("StartStream", start_stream_result, "StartStream: refused"); }
    bool StopStream() override
    {
        std::lock_guard<std::mutex> guard(mutex);
        calls.push_back("StopStream");
        // A stop from the engine's own thread means that it is ending by itself. Settle must then
        // stop waiting for another WaitForBuffer, which would not come.
        if (std::this_thread::get_id() == engine_thread)
            engine_ended = true;
        changed.notify_all();
        return stop_stream_ok;
    }
    void AbortAcquisitionEngine() override
    {
        std::lock_guard<std::mutex> guard(mutex);
        calls.push_back("Abort");
        // Stays set until the engine is armed again: until then waits answer aborted at once and
        // Fill drops its frames.
        aborted = true;
        changed.notify_all();
    }
    void ArmAcquisitionEngine() override
    {
        std::lock_guard<std::mutex> guard(mutex);
        calls.push_back("Arm");
        aborted = false;
        // Set to the id of no thread, since a new thread may get the id of an ended one;
        // StopStream would otherwise mistake it for the engine. The two buffer queues are left
        // alone, so buffers scheduled before arming are kept.
        engine_thread = std::thread::id();
        engine_waiting = false;
        engine_ended = false;
        fail_next_wait = false;
    }
    void ScheduleBufferForAcquisition(GenTLBuffer* buffer) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        calls.push_back("Schedule");
        // Added at the end and taken from the front by Fill, so buffers are filled in the order in
        // which they were scheduled.
        scheduled.push_back(buffer);
    }
    WaitBufStatus WaitForBuffer(GenTLBuffer*& buffer) override
    {
        // The caller must come with a null pointer; it is set on success alone, so the other
        // results leave it null.
        EXPECT_EQ(buffer, nullptr);
        std::unique_lock<std::mutex> guard(mutex);
        // Noted on entry, because StopStream compares against it to recognise the engine thread.
        engine_thread = std::this_thread::get_id();
        engine_waiting = true;
        changed.notify_all();
        // The predicate is checked before sleeping, so a buffer filled or an abort made before
        // this call is not missed.
        changed.wait(guard, [this] { return aborted || fail_next_wait || (!engine_held && !filled_queue.empty()); });
        engine_waiting = false;
        // An abort comes before a failure, and a failure before filled buffers. Buffers left in
        // the queue are not lost: ReleaseScheduledBuffers gives them back.
        if (aborted)
            return WAITBUF_ABORTED;
        if (fail_next_wait)
        {
            fail_next_wait = false;
            // Set together with the result, so Settle returns although the engine will not wait
            // again.
            engine_ended = true;
            changed.notify_all();
            return fail_status;
        }
        buffer = filled_queue.front();
        filled_queue.pop_front();
        return WAITBUF_SUCCESS;
    }
    void ReleaseScheduledBuffers(std::vector<GenTLBuffer*>& released) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        EXPECT_TRUE(released.empty());
        calls.push_back("Release");
        // Buffers still to be filled come first, then those filled but not collected. Both queues
        // are emptied, so a buffer is given back once and Fill finds nothing to write into
        // afterwards.
        released.insert(released.end(), scheduled.begin(), scheduled.end());
        released.insert(released.end(), filled_queue.begin(), filled_queue.end());
        scheduled.clear();
        filled_queue.clear();
    }
    uint64_t GetCounterValue(StreamCounter) const override { return counter_value; }
    GC_ERROR ResetAcquisitionEngine() override { return Log("ResetEngine", reset_result, "ResetEngine: refused"); }
    void CleanupAcquisitionEngine() override { Log("CleanupEngine"); }
    bool SetAcquisitionEngineThreadPriority(int, int) override
    {
        Log("SetEnginePriority");
        return true;
    }
    bool GetAcquisitionEngineThreadPriority(int& policy, int& priority) override
    {
        policy = 0;
        priority = 0;
        return true;
    }

    bool LaunchEngineThread() override
    {
        Log("LaunchThread");
        // The attempt is logged even when it is refused, and no thread is created then.
        if (!launch_thread_ok)
            return false;
        const bool launched = GenTLDataStream::LaunchEngineThread();
        // An empty function must be skipped, since calling it would throw. The test's function
        // runs on the launching thread while the engine thread may already be working.
        if (launched && after_launch)
            after_launch();
        return launched;
    }
    bool AddToOutputQueue(GenTLBuffer* buffer, EvtQModification mode, std::vector<BUFFER_HANDLE>& returned) override
    {
        // Refuses without calling the framework, so the buffer is not queued and the list of
        // returned buffers stays as it was.
        if (output_queue_refuses)
            return false;
        return GenTLDataStream::AddToOutputQueue(buffer, mode, returned);
    }

private:
    // Locks the mutex, which is not recursive. Hooks that already hold it, such as StopStream and
    // Schedule's, must add to calls directly instead of calling this.
    void Log(const char* name)
    {
        std::lock_guard<std::mutex> guard(mutex);
        calls.push_back(name);
    }
    GC_ERROR Log(const char* name, GC_ERROR result, const char* failure_text)
    {
        Log(name);
        // The call is in the log whether it was refused or not; the last error is set only on a
        // refusal.
        return result == GC_ERR_SUCCESS ? result : RetErrMsg(result, failure_text);
    }

    mutable std::mutex mutex;  // guards everything below
    // Shared by the engine thread in WaitForBuffer and the test in Settle, which wait for
    // different things. Hence notify_all: waking just one could pick the wrong waiter.
    std::condition_variable changed;
    // Plain pointers that own nothing; the buffers must stay alive until they are collected or
    // released.
    std::deque<GenTLBuffer*> scheduled;
    std::deque<GenTLBuffer*> filled_queue;
    bool aborted = false;
    // True from the start of a wait until the engine thread wakes with its condition met, not
    // merely until something was filled.
    bool engine_waiting = false;
    bool engine_ended = false;
    bool engine_held = false;
    bool fail_next_wait = false;
    WaitBufStatus fail_status = WAITBUF_FAILED;
    std::thread::id engine_thread;
    uint64_t producer_drops = 0;
    std::vector<std::string> calls;
    std::atomic<int> aux_created{0};
};

// ---- Helpers ----

inline ErrorInfo LastError()
{
    // Must be called on the thread that made the failing call, since the record belongs to the
    // thread.
    ErrorInfo info;
    EXPECT_TRUE(GetTLErrorInfo(info));
    return info;
}

// Expects `code` as the result and as the thread's last error with `text`.
#define EXPECT_STREAM_ERROR(call, expected_code, expected_text)                 \
    do                                                                          \
    {                                                                           \
        EXPECT_EQ((call), (expected_code));                                     \
        const GenTLCore::ErrorInfo last_error_ = ::StreamTest::LastError();     \
        EXPECT_EQ(last_error_.code, (expected_code));                           \
        EXPECT_EQ(last_error_.text, (expected_text));                           \
    } while (0)

// Marks the thread's last error so that a test can see that a call left it alone.
inline void MarkLastError()
{
    SetTLErrorInfo(GC_ERR_ABORT, "marker");
}

// The counterpart of MarkLastError: both go on the same thread, around the call that must not set
// an error.
inline void ExpectLastErrorMarked()
{
    const ErrorInfo info = LastError();
    EXPECT_EQ(info.code, GC_ERR_ABORT);
    EXPECT_EQ(info.text, "marker");
}

// ---- Fixture: the service's and the pool's part ----

class StreamFixture : public ::testing::Test
{
protected:
    void SetUp() override { OpenStream(); }
    void TearDown() override { CloseStream(); }

    // Apart from SetUp so that a test can close the stream and open a new one; CloseStream has to
    // come first, because open_buffers would otherwise still hold buffers of the old stream.
    void OpenStream()
    {
        stream = MakeSharedPointer<ScriptedStream>(MakeTestTag());
        stream->PostConstruct();
        ASSERT_EQ(stream->Open(), GC_ERR_SUCCESS);
        // Registration of the new-buffer event, as GCRegisterEvent does.
        ASSERT_EQ(stream->GetNewBufferEvent()->Open(), GC_ERR_SUCCESS);
    }

    // Children first, as the pool closes a data stream handle.
    void CloseStream()
    {
        // Lets TearDown run after a test that has closed the stream itself.
        if (!stream)
            return;
        // Asked first, since the event may be closed already or may never have opened.
        if (stream->GetNewBufferEvent()->IsOpen())
            stream->GetNewBufferEvent()->Close();
        for (const SharedPointer<GenTLBuffer>& buffer : open_buffers)
            buffer->Close();
        open_buffers.clear();
        if (stream->IsOpen())
        {
            EXPECT_EQ(stream->Close(), GC_ERR_SUCCESS);
        }
        // Leaves the pointer empty, which makes a second CloseStream do nothing.
        stream.reset();
    }

    BUFFER_HANDLE Opened(const SharedPointer<GenTLBuffer>& buffer)
    {
        EXPECT_TRUE(buffer);
        // The expectation above does not leave the function, so an empty pointer has to be caught
        // here.
        if (!buffer)
            return nullptr;
        EXPECT_EQ(buffer->Open(), GC_ERR_SUCCESS);
        // Keeps the buffer alive for as long as the test uses the handle, until Revoke or
        // CloseStream.
        open_buffers.push_back(buffer);
        return buffer->GetHandle();
    }

    BUFFER_HANDLE Alloc(size_t size = 64, void* user = nullptr)
    {
        SharedPointer<GenTLBuffer> buffer;
        EXPECT_EQ(stream->AllocAndAnnounceBufferToOpen(size, user, buffer), GC_ERR_SUCCESS);
        return Opened(buffer);
    }

    // The memory belongs to the test and must outlive the buffer.
    BUFFER_HANDLE AnnounceAt(void* base, size_t size, void* user = nullptr)
    {
        SharedPointer<GenTLBuffer> buffer;
        EXPECT_EQ(stream->AnnounceBufferToOpen(base, size, user, buffer), GC_ERR_SUCCESS);
        return Opened(buffer);
    }

    // The user pointers are 0x100, 0x101 and so on: marks to recognise buffers by, not to be
    // dereferenced. A second call starts at 0x100 again.
    std::vector<BUFFER_HANDLE> AllocMany(size_t count, size_t size = 64)
    {
        std::vector<BUFFER_HANDLE> handles;
        for (size_t i = 0; i < count; ++i)
            handles.push_back(Alloc(size, reinterpret_cast<void*>(uintptr_t(0x100 + i))));
        return handles;
    }

    // DSRevokeBuffer: the stream's part, then the handle closes on success.
    GC_ERROR Revoke(BUFFER_HANDLE handle, void** base = nullptr, void** user = nullptr)
    {
        const auto found =
            std::find_if(open_buffers.begin(), open_buffers.end(),
                         [handle](const SharedPointer<GenTLBuffer>& b) { return b->GetHandle() == handle; });
        EXPECT_NE(found, open_buffers.end());
        if (found == open_buffers.end())
            return GC_ERR_INVALID_HANDLE;
        // A copy and not a reference, because erase destroys the element in the list while the
        // buffer is still in use here.
        const SharedPointer<GenTLBuffer> buffer = *found;
        const GC_ERROR err = stream->RevokeBufferBeingClosed(buffer, base, user);
        // After a refusal the buffer stays open and listed, so CloseStream still closes it.
        if (err == GC_ERR_SUCCESS)
        {
            buffer->Close();
            open_buffers.erase(found);
        }
        return err;
    }

    void QueueAll(const std::vector<BUFFER_HANDLE>& handles)
    {
        // Ends this helper at the first refusal and leaves the later handles unqueued; the calling
        // test goes on.
        for (BUFFER_HANDLE handle : handles)
            ASSERT_EQ(stream->QueueBuffer(handle), GC_ERR_SUCCESS);
    }

    ScriptedBuffer* Buf(BUFFER_HANDLE handle) { return Scripted(BufferFromOwnHandle(handle)); }

    // EventGetData on the output queue; null when it answered otherwise (code in `result`).
    BUFFER_HANDLE Take(uint64_t timeout_ms = 0, GC_ERROR* result = nullptr, void** user = nullptr)
    {
        // With the default timeout of 0 the event answers without waiting. The engine delivers on
        // its own thread, so a test should Settle first or give a timeout.
        S_EVENT_NEW_BUFFER data{};
        size_t size = sizeof(data);
        const GC_ERROR err = stream->GetNewBufferEvent()->GetData(&data, &size, timeout_ms);
        if (result != nullptr)
            *result = err;
        if (err != GC_ERR_SUCCESS)
            return nullptr;
        // Written only on success; after a timeout the caller's pointer is unchanged.
        if (user != nullptr)
            *user = data.pUserPointer;
        return data.BufferHandle;
    }

    // For commands that answer 8 bytes. A failed query is reported and yields 0.
    uint64_t InfoU64(STREAM_INFO_CMD cmd)
    {
        uint64_t value = 0;
        size_t size = sizeof(value);
        INFO_DATATYPE type = 0;
        EXPECT_EQ(stream->GetStreamInfo(cmd, &type, &value, &size), GC_ERR_SUCCESS) << cmd;
        return value;
    }
    size_t InfoSize(STREAM_INFO_CMD cmd) { return static_cast<size_t>(InfoU64(cmd)); }
    bool InfoBool(STREAM_INFO_CMD cmd)
    {
        // A boolean is answered as one byte, so InfoU64 would offer the wrong size.
        uint8_t value = 0;
        size_t size = sizeof(value);
        INFO_DATATYPE type = 0;
        EXPECT_EQ(stream->GetStreamInfo(cmd, &type, &value, &size), GC_ERR_SUCCESS) << cmd;
        return value != 0;
    }

    // T has to be the type that the command answers with, since its size is what the stream is
    // offered.
    template <class T>
    T BufferInfo(BUFFER_HANDLE handle, BUFFER_INFO_CMD cmd)
    {
        T value{};
        size_t size = sizeof(value);
        INFO_DATATYPE type = 0;
        EXPECT_EQ(stream->GetBufferInfo(handle, cmd, &type, &value, &size), GC_ERR_SUCCESS) << cmd;
        return value;
    }

    // For tests of the result code alone: the 64 bytes have room for any number, and the value is
    // thrown away.
    GC_ERROR BufferInfoCode(BUFFER_HANDLE handle, BUFFER_INFO_CMD cmd)
    {
        uint8_t value[64] = {};
        size_t size = sizeof(value);
        INFO_DATATYPE type = 0;
        return stream->GetBufferInfo(handle, cmd, &type, value, &size);
    }

    // Fills the oldest scheduled buffer and lets the engine thread deal with it.
    ScriptedBuffer* FillAndSettle(uint64_t frame, uint64_t data_size = UINT64_MAX)
    {
        // Null when the frame was dropped; Settle is expected to succeed all the same.
        ScriptedBuffer* filled = stream->Fill(frame, data_size);
        EXPECT_TRUE(stream->Settle());
        return filled;
    }

    // Members are destroyed from the last to the first: buffers, stream, branding, watchdog. The
    // branding must stay above the stream so that the test's switches still answer while the
    // stream is being destroyed.
    TestSupport::Watchdog watchdog{std::chrono::seconds(60)};
    ScopedStreamBranding branding;
    SharedPointer<ScriptedStream> stream;
    // The buffer handles open in the "pool", in announce order.
    std::vector<SharedPointer<GenTLBuffer>> open_buffers;
};

} // namespace StreamTest

#endif
