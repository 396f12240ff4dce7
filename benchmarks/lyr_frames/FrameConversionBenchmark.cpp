// One camera frame converted into a consumer buffer, next to a plain memcpy of the same
// number of output bytes. The two run alternately, round by round, so that the machine's
// noise hits both alike; the figure is the ratio of their times (goals: at most 1.25 with
// the AVX2 build of the sample loops, at most 1.6 with the x86-64-v2 build). Each frame
// is measured with every build the processor can run (.../avx2, .../x86-64-v2,
// .../baseline).

#include "FrameConversion.h"
#include "SampleLoopBuilds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace GenTLCore::Lyr;

namespace
{
// A frame of our own making, with a channel per entry.
class BenchFrame
{
public:
    void Add(uint32_t id, uint16_t w, uint16_t h, uint32_t format, uint32_t sample_size, uint16_t seed,
             uint8_t lens = 0, uint32_t flags = 0)
    {
        channels.emplace_back();
        TZA_Channel& c = channels.back();
        std::memset(&c, 0, sizeof c);
        c.id = id;
        c.width = w;
        c.height = h;
        c.dataFormat = format;
        c.lensIndex = lens;
        c.flags = flags;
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

void ConversionAgainstCopy(benchmark::State& state, SampleLoopBuild build, BenchFrame& source)
{
    UseSampleLoopBuild(build);
    TZA_Frame& frame = source.Frame();
    const size_t capacity = 32u << 20;
    std::vector<uint8_t> buffer(capacity);
    std::vector<uint8_t> copy_source(capacity, 1);
    std::vector<uint8_t> copy_target(capacity);
    FrameDescription_ out;
    ConvertFrame(frame, buffer.data(), capacity, out); // warms the tables and the pages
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
    state.counters["convert_us"] = benchmark::Counter(std::chrono::duration<double, std::micro>(converting).count(),
                                                      benchmark::Counter::kAvgIterations);
    state.counters["memcpy_us"] = benchmark::Counter(std::chrono::duration<double, std::micro>(copying).count(),
                                                     benchmark::Counter::kAvgIterations);
    state.counters["ratio_to_memcpy"] =
        copying.count() > 0 ? static_cast<double>(converting.count()) / static_cast<double>(copying.count()) : 0.0;
    UseSampleLoopBuild(SampleLoopBuildsOfThisProcessor().back());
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

// The network camera's frame: its ToF channels and the colour image of its second lens,
// 1920 x 1080 Y U V pixels delivered reordered.
BenchFrame DistanceAmplitudeColour(uint16_t w, uint16_t h)
{
    BenchFrame f = DistanceAmplitude(w, h);
    f.Add(TZA_ChannelIdColor, 1920, 1080, TZA_DataFormatYuv444, 3, 90, 2, 1);
    return f;
}

struct FrameCase
{
    const char* name;
    std::function<BenchFrame()> make;
};

// 640 x 480 is the largest sensor of the simulated cameras (TZA-V640); 320 x 240 with
// colour is the network camera (TZA-Q320C).
const FrameCase FRAME_CASES[] = {
    {"DistanceAmplitude320x240", [] { return DistanceAmplitude(320, 240); }},
    {"DistanceAmplitude640x480", [] { return DistanceAmplitude(640, 480); }},
    {"XyzAmplitude320x240", [] { return XyzAmplitude(320, 240); }},
    {"XyzAmplitude640x480", [] { return XyzAmplitude(640, 480); }},
    {"DistanceAmplitudeColour320x240", [] { return DistanceAmplitudeColour(320, 240); }},
};

// Every frame in every build, widest build first.
const bool registered = [] {
    const std::vector<SampleLoopBuild> builds = SampleLoopBuildsOfThisProcessor();
    for (const FrameCase& c : FRAME_CASES)
        for (auto b = builds.rbegin(); b != builds.rend(); ++b)
        {
            const SampleLoopBuild build = *b;
            const std::string name = std::string("BM_") + c.name + "/" + SampleLoopBuildName(build);
            benchmark::RegisterBenchmark(name.c_str(), [&c, build](benchmark::State& state) {
                BenchFrame frame = c.make();
                ConversionAgainstCopy(state, build, frame);
            });
        }
    return true;
}();
} // namespace
