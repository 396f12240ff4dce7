// Frames per second end to end through LyrTL.cti's exports from an unpaced simulated
// camera (fetch, conversion, delivery, EventGetData, requeue), next to the simulated
// library producing and releasing frames alone, round by round in the same run. The
// cameras are the colour model TZA-Q320C (320 x 240, colour 1920 x 1080), in each of the
// frame modes distance + amplitude (1), X/Y/Z + amplitude (5) and distance + amplitude +
// colour (6).

#include "ExportsStream.h"
#include "TzaSimControl.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

using namespace GenTL;
using namespace LyrFramesBenchmark;

namespace
{
constexpr int FRAMES_PER_ROUND = 50;
// Room for the largest frame: 320 x 240 ToF channels and the 1920 x 1080 colour image.
constexpr size_t BUFFER_SIZE = 8 << 20;

// The producer streaming from the USB camera of a two-camera world.
class ProducerStream
{
public:
    ProducerStream() : exports("TZA-Q320C-001001", BUFFER_SIZE) {}

    void Receive(int frames)
    {
        const GenTLTools::GenTLApi& api = exports.Api();
        for (int i = 0; i < frames; ++i)
        {
            EVENT_NEW_BUFFER_DATA data{};
            size_t size = sizeof data;
            Check(api.EventGetData(exports.Event(), &data, &size, 5000) == GC_ERR_SUCCESS, "EventGetData");
            Check(api.DSQueueBuffer(exports.Stream(), data.BufferHandle) == GC_ERR_SUCCESS, "requeue");
        }
    }

private:
    ExportsStream exports;
};

// The network camera of the same world, read through the library directly.
class LibraryStream
{
public:
    LibraryStream() : handle(OpenNetworkCamera()) {}
    ~LibraryStream() { TZAclose(&handle); }

    // The baseline for the same number of frames: each is fetched and released at once, with no
    // conversion or delivery.
    void Receive(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            TZA_Frame* frame = nullptr;
            Check(TZAgetFrame(handle, &frame, 5000) == TZA_StatusOk, "TZAgetFrame");
            TZAfreeFrame(&frame);
        }
    }

private:
    TZA_Handle handle = nullptr;
};

void BM_FramesPerSecondThroughExports(benchmark::State& state)
{
    const std::string mode = std::to_string(state.range(0));
    const std::string camera = "type=0x0302,delay=0,unpaced=1,mode=" + mode;
    Check(TzaSimConfigure(("bus=usb," + camera + ";bus=net," + camera).c_str(), "192.168.1.10/24") == TZA_StatusOk,
          "TzaSimConfigure");
    LibraryStream library;
    ProducerStream producer;
    using Clock = std::chrono::steady_clock;
    Clock::duration through_exports{};
    Clock::duration library_alone{};
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        producer.Receive(FRAMES_PER_ROUND);
        const auto t1 = Clock::now();
        library.Receive(FRAMES_PER_ROUND);
        const auto t2 = Clock::now();
        through_exports += t1 - t0;
        library_alone += t2 - t1;
    }
    const double frames = static_cast<double>(state.iterations()) * FRAMES_PER_ROUND;
    const double exports_s = std::chrono::duration<double>(through_exports).count();
    const double library_s = std::chrono::duration<double>(library_alone).count();
    state.counters["exports_fps"] = exports_s > 0 ? frames / exports_s : 0.0;
    state.counters["library_fps"] = library_s > 0 ? frames / library_s : 0.0;
    state.counters["ratio_to_library"] = library_s > 0 ? exports_s / library_s : 0.0;
}
} // namespace

BENCHMARK(BM_FramesPerSecondThroughExports)
    ->ArgName("frame_mode")
    ->Arg(1)
    ->Arg(5)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
