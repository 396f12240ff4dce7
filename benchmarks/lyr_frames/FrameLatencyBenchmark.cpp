// How long a frame takes to reach its consumer: from the moment the simulated library
// makes it available (it stamps a scripted frame when it queues it) to the moment
// EventGetData hands it over through LyrTL.cti's exports, in each buffer handling mode.
// Beside it, in the same run and round by round, the same frame handed over bare: the
// camera's waiting TZAgetFrame on a thread of its own, then a mutex and a condition
// variable to the consumer, two hops where the producer takes three (its acquisition
// thread, the framework's engine thread, the consumer) and converts the frame on the way.
// Reported as the ratio of the medians and of the 99th percentiles (goal: at most 1.5 at
// the median).
//
// One frame is in flight at a time, so that every thread on its way waits for it. The frame
// is the distance and amplitude of a 320 x 240 sensor (TZA-Q320), or an 8 x 8 frame
// of the same camera, where the hops' own cost shows.

#include "ExportsStream.h"
#include "TzaSimControl.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace GenTL;
using namespace LyrFramesBenchmark;

namespace
{
constexpr int ROUNDS = 3000;
constexpr int WARM_UP_ROUNDS = 20;
constexpr int32_t PRODUCER_CAMERA = 0;
constexpr int32_t BARE_CAMERA = 1;

uint64_t SteadyNs()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// A distance and amplitude frame, scripted anew each round.
class ScriptedFrame
{
public:
    ScriptedFrame(uint16_t w, uint16_t h) : width(w), height(h), distance(size_t(w) * h), amplitude(distance.size())
    {
        for (size_t i = 0; i < distance.size(); ++i)
        {
            distance[i] = static_cast<uint16_t>(3000 + i % 600);
            amplitude[i] = static_cast<uint16_t>(500 + i % 4000);
        }
        channels[0] = Channel(TZA_ChannelIdDistance, distance);
        channels[1] = Channel(TZA_ChannelIdAmplitude, amplitude);
    }
    void Send(int32_t camera, uint32_t counter) const
    {
        Check(TzaSimScriptFrame(camera, counter, channels, 2) == TZA_StatusOk, "TzaSimScriptFrame");
    }

private:
    TzaSimScriptChannel Channel(uint32_t id, const std::vector<uint16_t>& samples) const
    {
        TzaSimScriptChannel c{};
        c.id = id;
        c.width = width;
        c.height = height;
        c.dataFormat = TZA_DataFormatUInt16;
        c.samples = samples.data();
        c.sampleBytes = c.dataLength = static_cast<uint32_t>(samples.size() * 2);
        return c;
    }

    uint16_t width;
    uint16_t height;
    std::vector<uint16_t> distance;
    std::vector<uint16_t> amplitude;
    TzaSimScriptChannel channels[2];
};

uint64_t StampOf(int32_t camera, uint64_t counter)
{
    uint64_t stamp = 0;
    Check(TzaSimGetScriptedFrameStamp(camera, static_cast<uint32_t>(counter), &stamp) == TZA_StatusOk, "stamp");
    return stamp;
}

// The USB camera streaming through the exports in one buffer handling mode.
class ProducerPath
{
public:
    explicit ProducerPath(uint32_t mode) : exports("TZA-Q320-001001", 1 << 20, mode) {}
    // Unplugged, the camera ends the acquisition thread's frame wait at once.
    ~ProducerPath() { TzaSimSetConnected(PRODUCER_CAMERA, 0); }

    // The frame's time from its stamp to EventGetData's return, in nanoseconds.
    uint64_t Deliver(const ScriptedFrame& frame, uint32_t counter)
    {
        const GenTLTools::GenTLApi& api = exports.Api();
        frame.Send(PRODUCER_CAMERA, counter);
        EVENT_NEW_BUFFER_DATA data{};
        size_t size = sizeof data;
        Check(api.EventGetData(exports.Event(), &data, &size, 5000) == GC_ERR_SUCCESS, "EventGetData");
        const uint64_t arrived = SteadyNs();
        uint64_t frame_id = 0;
        INFO_DATATYPE type{};
        size = sizeof frame_id;
        Check(api.DSGetBufferInfo(exports.Stream(), data.BufferHandle, BUFFER_INFO_FRAMEID, &type, &frame_id, &size) ==
                  GC_ERR_SUCCESS,
              "frame id");
        Check(frame_id == counter, "the frame of this round");
        Check(api.DSQueueBuffer(exports.Stream(), data.BufferHandle) == GC_ERR_SUCCESS, "requeue");
        return arrived - StampOf(PRODUCER_CAMERA, frame_id);
    }

private:
    ExportsStream exports;
};

// The network camera read by a thread of its own that hands each frame to the consumer
// through a mutex and a condition variable.
class BarePath
{
public:
    BarePath() : handle(OpenNetworkCamera())
    {
        fetcher = std::thread([this] { Fetch(); });
    }
    ~BarePath()
    {
        stopping = true;
        TzaSimSetConnected(BARE_CAMERA, 0); // ends the frame wait
        fetcher.join();
        TZAclose(&handle);
        for (TZA_Frame* f : handed)
            TZAfreeFrame(&f);
    }

    uint64_t Deliver(const ScriptedFrame& frame, uint32_t counter)
    {
        frame.Send(BARE_CAMERA, counter);
        TZA_Frame* f = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex);
            Check(arrived.wait_for(lock, std::chrono::seconds(5), [this] { return !handed.empty(); }), "bare frame");
            f = handed.front();
            handed.pop_front();
        }
        const uint64_t at = SteadyNs();
        const uint32_t frame_id = f->frameCounter;
        TZAfreeFrame(&f);
        Check(frame_id == counter, "the frame of this round");
        return at - StampOf(BARE_CAMERA, frame_id);
    }

private:
    void Fetch()
    {
        while (!stopping)
        {
            TZA_Frame* f = nullptr;
            if (TZAgetFrame(handle, &f, 2000) != TZA_StatusOk)
                continue;
            {
                std::lock_guard<std::mutex> lock(mutex);
                handed.push_back(f);
            }
            arrived.notify_one();
        }
    }

    TZA_Handle handle = nullptr;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<TZA_Frame*> handed;
    std::thread fetcher;
};

double Percentile(std::vector<uint64_t> values, double p)
{
    const size_t k = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return static_cast<double>(values[k]) / 1000.0;
}

void BM_FrameLatency(benchmark::State& state)
{
    // Both cameras in single-frame mode and never triggered: only the scripted frames come.
    Check(TzaSimConfigure("bus=usb,type=0x0301,delay=0,continuous=0;bus=net,type=0x0301,delay=0,continuous=0",
                          "192.168.1.10/24") == TZA_StatusOk,
          "TzaSimConfigure");
    const auto width = static_cast<uint16_t>(state.range(1));
    const ScriptedFrame frame(width, width == 8 ? 8 : 240);
    ProducerPath producer(static_cast<uint32_t>(state.range(0)));
    BarePath bare;
    std::vector<uint64_t> through_exports;
    std::vector<uint64_t> handed_over;
    uint32_t counter = 0;
    // The buffers' and the library's first use (page faults, allocations) is not timed.
    for (int i = 0; i < WARM_UP_ROUNDS; ++i)
    {
        ++counter;
        producer.Deliver(frame, counter);
        bare.Deliver(frame, counter);
    }
    for (auto _ : state)
    {
        ++counter;
        through_exports.push_back(producer.Deliver(frame, counter));
        handed_over.push_back(bare.Deliver(frame, counter));
    }
    const double exports_median = Percentile(through_exports, 0.5);
    const double bare_median = Percentile(handed_over, 0.5);
    const double exports_p99 = Percentile(through_exports, 0.99);
    const double bare_p99 = Percentile(handed_over, 0.99);
    state.counters["exports_median_us"] = exports_median;
    state.counters["handoff_median_us"] = bare_median;
    state.counters["ratio_median"] = bare_median > 0 ? exports_median / bare_median : 0.0;
    state.counters["added_median_us"] = exports_median - bare_median;
    state.counters["exports_p99_us"] = exports_p99;
    state.counters["handoff_p99_us"] = bare_p99;
    state.counters["ratio_p99"] = bare_p99 > 0 ? exports_p99 / bare_p99 : 0.0;
}
} // namespace

// The buffer handling modes OldestFirst (0), OldestFirstOverwrite (1) and NewestOnly (2),
// each with the 320 x 240 and the 8 x 8 frame.
BENCHMARK(BM_FrameLatency)
    ->ArgNames({"handling_mode", "width"})
    ->ArgsProduct({{0, 1, 2}, {320, 8}})
    ->Iterations(ROUNDS)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
