// One camera frame converted into a consumer buffer, next to a plain memcpy of the same
// number of output bytes. The two run alternately, round by round, so that the machine's
// noise hits both alike; the figure is the ratio of their times (goal: at most 1.25).
// Each frame is measured with the AVX2 build of the sample loops (avx2:1, where the
// processor has it) and with the x86-64 baseline build (avx2:0).

#include "FrameConversion.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

using namespace GenTLCore::Lyr;

namespace
{
// A frame of our own making, with a channel per entry.
class BenchFrame
{
public:
    void Add(uint32_t id, uint16_t w, uint16_t h, uint32_t format, uint32_t sample_size, uint16_t seed)
    {
        channels.emplace_back();
        TZA_Channel& c = channels.back();
        std::memset(&c, 0, sizeof c);
        c.id = id;
        c.width = w;
        c.height = h;
        c.dataFormat = format;
        c.dataLength = uint32_t(w) * h * sample_size;
        data.emplace_back(c.dataLength);
        for (size_t i = 0; i + 1 < data.back().size(); i += 2)
        {
            const uint16_t v = static_cast<uint16_t>(seed + 37 * i);
            std::memcpy(&data.back()[i], &v, 2);
        }
        c.data = data.back().data();
    }
    TZA_Frame& Frame()
    {
        pointers.clear();
        for (TZA_Channel& c : channels)
            pointers.push_back(&c);
        std::memset(&frame, 0, sizeof frame);
        frame.channels = pointers.data();
        frame.channelCount = static_cast<uint8_t>(pointers.size());
        return frame;
    }

private:
    std::vector<TZA_Channel> channels;
    std::vector<std::vector<uint8_t>> data;
    std::vector<TZA_Channel*> pointers;
    TZA_Frame frame;
};

void ConversionAgainstCopy(benchmark::State& state, BenchFrame& source)
{
    AllowWideSampleLoops(state.range(0) != 0);
    TZA_Frame& frame = source.Frame();
    const size_t capacity = 32u << 20;
    std::vector<uint8_t> buffer(capacity);
    std::vector<uint8_t> copy_source(capacity, 1);
    std::vector<uint8_t> copy_target(capacity);
    FrameDescription_ out;
    ConvertFrame(frame, buffer.data(), capacity, out);  // warms the tables and the pages
    const size_t bytes = out.transfer.size_filled;
    using Clock = std::chrono::steady_clock;
    Clock::duration converting{};
    Clock::duration copying{};
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        ConvertFrame(frame, buffer.data(), capacity, out);
        benchmark::DoNotOptimize(buffer.data());
        const auto t1 = Clock::now();
        std::memcpy(copy_target.data(), copy_source.data(), bytes);
        benchmark::DoNotOptimize(copy_target.data());
        const auto t2 = Clock::now();
        converting += t1 - t0;
        copying += t2 - t1;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["convert_us"] =
        benchmark::Counter(std::chrono::duration<double, std::micro>(converting).count(), benchmark::Counter::kAvgIterations);
    state.counters["memcpy_us"] =
        benchmark::Counter(std::chrono::duration<double, std::micro>(copying).count(), benchmark::Counter::kAvgIterations);
    state.counters["ratio_to_memcpy"] =
        copying.count() > 0 ? static_cast<double>(converting.count()) / static_cast<double>(copying.count()) : 0.0;
    AllowWideSampleLoops(true);
}

BenchFrame DistanceAmplitude(uint16_t w, uint16_t h)
{
    BenchFrame f;
    f.Add(TZA_ChannelIdDistance, w, h, TZA_DataFormatUInt16, 2, 3000);
    f.Add(TZA_ChannelIdAmplitude, w, h, TZA_DataFormatUInt16, 2, 500);
    return f;
}

BenchFrame XyzAmplitude(uint16_t w, uint16_t h)
{
    BenchFrame f;
    f.Add(TZA_ChannelIdX, w, h, TZA_DataFormatSInt16, 2, 100);
    f.Add(TZA_ChannelIdY, w, h, TZA_DataFormatSInt16, 2, 200);
    f.Add(TZA_ChannelIdZ, w, h, TZA_DataFormatSInt16, 2, 3000);
    f.Add(TZA_ChannelIdAmplitude, w, h, TZA_DataFormatUInt16, 2, 500);
    return f;
}

void BM_DistanceAmplitude320x240(benchmark::State& state)
{
    BenchFrame f = DistanceAmplitude(320, 240);
    ConversionAgainstCopy(state, f);
}
void BM_DistanceAmplitude640x480(benchmark::State& state)
{
    BenchFrame f = DistanceAmplitude(640, 480);
    ConversionAgainstCopy(state, f);
}
void BM_XyzAmplitude320x240(benchmark::State& state)
{
    BenchFrame f = XyzAmplitude(320, 240);
    ConversionAgainstCopy(state, f);
}
void BM_XyzAmplitude640x480(benchmark::State& state)
{
    BenchFrame f = XyzAmplitude(640, 480);
    ConversionAgainstCopy(state, f);
}
} // namespace

// 640 x 480 is the largest sensor of the simulated cameras (TZA-V640).
BENCHMARK(BM_DistanceAmplitude320x240)->ArgName("avx2")->Arg(1)->Arg(0);
BENCHMARK(BM_DistanceAmplitude640x480)->ArgName("avx2")->Arg(1)->Arg(0);
BENCHMARK(BM_XyzAmplitude320x240)->ArgName("avx2")->Arg(1)->Arg(0);
BENCHMARK(BM_XyzAmplitude640x480)->ArgName("avx2")->Arg(1)->Arg(0);
