// The frame path of a data stream: one buffer's round trip (DSQueueBuffer, the producer's
// fill without a copy, the engine thread's delivery, EventGetData) against a plain handoff
// between two threads through a mutex and a condition variable, timed in the same run and
// reported as a ratio. The producer fills a buffer as soon as it is scheduled, so both
// sides wake the other thread twice per round. The round trip must stay within a small
// factor of the plain handoff and must not grow with the number of announced buffers.

#include "GenTLBuffer.h"
#include "GenTLDataStream.h"
#include "GenTLModule.h"
#include "GenTLNewBufferEvent.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace GenTLCore;
using namespace GenTL;

namespace
{
class BenchTag : public StreamTag
{
public:
    std::string GetDeviceUniqueString() const override { return "DEV"; }
    std::string GetUniqueString() const override { return "STM"; }
    std::string GetInfoString() const override { return "bench"; }
    bool VerifyAlternativeID(const std::string&, const std::string&) const override { return false; }
};

// Answers no metadata: the round trip never asks for any.
class BenchBuffer : public GenTLBuffer
{
public:
    using GenTLBuffer::GenTLBuffer;

protected:
    template <class T>
    static GC_ERROR None(T& value)
    {
        value = T();
        return GC_ERR_SUCCESS;
    }
    GC_ERROR GetTimestampNs(uint64_t& v) const override { return None(v); }
    GC_ERROR GetTimestampRaw(uint64_t& v) const override { return None(v); }
    GC_ERROR GetImgWidth(size_t& v) const override { return None(v); }
    GC_ERROR GetImgHeight(size_t& v) const override { return None(v); }
    GC_ERROR GetImgXOffset(size_t& v) const override { return None(v); }
    GC_ERROR GetImgYOffset(size_t& v) const override { return None(v); }
    GC_ERROR GetImgXPadding(size_t& v) const override { return None(v); }
    GC_ERROR GetImgYPadding(size_t& v) const override { return None(v); }
    GC_ERROR GetImgDeliveredHeight(size_t& v) const override { return None(v); }
    GC_ERROR GetFrameID(uint64_t& v) const override { return None(v); }
    GC_ERROR GetImagePresent(bool& v) const override { return None(v); }
    GC_ERROR GetImageOffset(size_t& v) const override { return None(v); }
    GC_ERROR GetPayloadType(PAYLOADTYPE_INFO_IDS& v) const override { return None(v); }
    GC_ERROR GetPixelFormat(uint64_t& v) const override { return None(v); }
    GC_ERROR GetPixelFormatNamespace(PIXELFORMAT_NAMESPACE_IDS& v) const override { return None(v); }
    GC_ERROR GetChunkPayloadSize(size_t& v) const override { return None(v); }
    GC_ERROR GetChunkLayoutID(uint64_t& v) const override { return None(v); }
    GC_ERROR GetFileName(std::string& v) const override { return None(v); }
    GC_ERROR GetPixelEndianness(PIXELENDIANNESS_IDS& v) const override { return None(v); }
    GC_ERROR GetChunkDataPresent(bool& v) const override { return None(v); }
    void CopyAuxBufferMetadata(GenTLBuffer*) override {}
    void AdjustResizedAuxBuffer() override {}
    GC_ERROR ParseChunkData(std::vector<SINGLE_CHUNK_DATA>&) const override { return GC_ERR_SUCCESS; }
};

// A producer whose frame is ready the moment a buffer is scheduled: it stores the results
// in place (no copy) and hands the buffer to the engine thread.
class BenchStream : public GenTLDataStream
{
public:
    explicit BenchStream(size_t max_buffers)
        : GenTLDataStream(SharedPointer<StreamTag>(MakeSharedPointer<BenchTag>())), filled(max_buffers + 1)
    {
    }

protected:
    bool ModifiesPayload() const override { return false; }
    bool KnowsPayloadSize() const override { return false; }
    bool ImplementsGenDC() const override { return false; }
    SharedPointer<GenTLBuffer> CreateBuffer(void* base, size_t size, void* user_ptr, bool aux) override
    {
        return SharedPointer<GenTLBuffer>(MakeSharedPointer<BenchBuffer>(base, size, user_ptr, aux, GetStreamTag()));
    }
    GC_ERROR ConfigureStream() override { return GC_ERR_SUCCESS; }
    bool PrepareBufferForStreaming(GenTLBuffer*) override { return true; }
    bool DeconfigureStream() override { return true; }
    GC_ERROR StartStream() override { return GC_ERR_SUCCESS; }
    bool StopStream() override { return true; }
    void AbortAcquisitionEngine() override
    {
        std::lock_guard<std::mutex> guard(mutex);
        aborted = true;
        ready.notify_one();
    }
    void ArmAcquisitionEngine() override
    {
        std::lock_guard<std::mutex> guard(mutex);
        aborted = false;
    }
    void ScheduleBufferForAcquisition(GenTLBuffer* buffer) override
    {
        const uint64_t size = buffer->GetContiguousSize();
        buffer->StoreTransferResults(BufferTransferResults_(size, size, true, false));
        std::lock_guard<std::mutex> guard(mutex);
        filled[(head + count) % filled.size()] = buffer;
        ++count;
        ready.notify_one();
    }
    WaitBufStatus WaitForBuffer(GenTLBuffer*& buffer) override
    {
        std::unique_lock<std::mutex> guard(mutex);
        ready.wait(guard, [this] { return aborted || count != 0; });
        if (aborted)
            return WAITBUF_ABORTED;
        buffer = filled[head];
        head = (head + 1) % filled.size();
        --count;
        return WAITBUF_SUCCESS;
    }
    void ReleaseScheduledBuffers(std::vector<GenTLBuffer*>& released) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        for (; count != 0; --count, head = (head + 1) % filled.size())
            released.push_back(filled[head]);
    }
    uint64_t GetCounterValue(StreamCounter) const override { return 0; }
    GC_ERROR ResetAcquisitionEngine() override { return GC_ERR_SUCCESS; }
    void CleanupAcquisitionEngine() override {}

private:
    std::mutex mutex;
    std::condition_variable ready;
    bool aborted = false;
    std::vector<GenTLBuffer*> filled; // ring: room for every buffer
    size_t head = 0;
    size_t count = 0;
};

// The reference: a token passed to a second thread and back, `rounds` times.
double PlainHandoffNs(int rounds)
{
    std::mutex mutex;
    std::condition_variable cv;
    bool request = false;
    bool response = false;
    bool quit = false;
    std::thread worker([&] {
        std::unique_lock<std::mutex> guard(mutex);
        for (;;)
        {
            cv.wait(guard, [&] { return request || quit; });
            if (quit)
                return;
            request = false;
            response = true;
            cv.notify_all();
        }
    });
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
    {
        std::unique_lock<std::mutex> guard(mutex);
        request = true;
        cv.notify_all();
        cv.wait(guard, [&] { return response; });
        response = false;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    {
        std::lock_guard<std::mutex> guard(mutex);
        quit = true;
        cv.notify_all();
    }
    worker.join();
    return std::chrono::duration<double, std::nano>(elapsed).count() / rounds;
}

// Timed by PlainHandoffNs itself, so that the worker thread's start and join stay out.
void BM_PlainHandoff(benchmark::State& state)
{
    constexpr int rounds = 1000;
    for (auto _ : state)
        state.SetIterationTime(PlainHandoffNs(rounds) * rounds * 1e-9);
    state.SetItemsProcessed(state.iterations() * rounds);
}
BENCHMARK(BM_PlainHandoff)->UseManualTime();

// One buffer circulates; the others are announced and idle, so any cost that grows with
// the number of buffers shows up here.
void BM_BufferRoundTrip(benchmark::State& state)
{
    const size_t announced = static_cast<size_t>(state.range(0));
    SharedPointer<BenchStream> stream = MakeSharedPointer<BenchStream>(announced);
    stream->PostConstruct();
    if (stream->Open() != GC_ERR_SUCCESS || stream->GetNewBufferEvent()->Open() != GC_ERR_SUCCESS)
    {
        state.SkipWithError("the stream did not open");
        return;
    }
    std::vector<BUFFER_HANDLE> handles;
    for (size_t i = 0; i < announced; ++i)
    {
        SharedPointer<GenTLBuffer> buffer;
        if (stream->AllocAndAnnounceBufferToOpen(64, nullptr, buffer) != GC_ERR_SUCCESS)
        {
            state.SkipWithError("announce failed");
            return;
        }
        handles.push_back(buffer->GetHandle());
    }
    const BUFFER_HANDLE circulating = handles[announced / 2];
    GenTLNewBufferEvent& output = *stream->GetNewBufferEvent();
    S_EVENT_NEW_BUFFER entry{};
    size_t size = sizeof(entry);
    if (stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE) != GC_ERR_SUCCESS)
    {
        state.SkipWithError("start failed");
        return;
    }

    const double plain_ns = PlainHandoffNs(2000);
    bool all_ok = true;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        all_ok &= stream->QueueBuffer(circulating) == GC_ERR_SUCCESS;
        size = sizeof(entry);
        all_ok &= output.GetData(&entry, &size, 1000) == GC_ERR_SUCCESS;
        all_ok &= entry.BufferHandle == circulating;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (!all_ok)
        state.SkipWithError("a round trip failed");
    const double round_trip_ns =
        std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(state.iterations());
    state.counters["plain_handoff_ns"] = plain_ns;
    state.counters["ratio_to_plain"] = round_trip_ns / plain_ns;
    state.SetItemsProcessed(state.iterations());

    stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
    stream->GetNewBufferEvent()->Close();
    stream->Close();
}
BENCHMARK(BM_BufferRoundTrip)->Arg(1)->Arg(16)->Arg(256)->Arg(4096)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
