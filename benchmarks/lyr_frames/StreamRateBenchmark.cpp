// Frames per second end to end through LyrTL.cti's exports from an unpaced simulated
// camera (fetch, conversion, delivery, EventGetData, requeue), next to the simulated
// library producing and releasing frames alone, round by round in the same run. The
// cameras are the colour model TZA-Q320C (320 x 240, colour 1920 x 1080), in each of the
// frame modes distance + amplitude (1), X/Y/Z + amplitude (5) and distance + amplitude +
// colour (6).

#include "GenTLModuleLoader.h"
#include "TzaCamLib.h"
#include "TzaSimControl.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

using namespace GenTL;

namespace
{
constexpr int FRAMES_PER_ROUND = 50;
// Room for the largest frame: 320 x 240 ToF channels and the 1920 x 1080 colour image.
constexpr size_t BUFFER_SIZE = 8 << 20;

void Check(bool ok, const char* step)
{
    if (!ok)
        throw std::runtime_error(step);
}

// The producer streaming from the USB camera of a two-camera world.
class ProducerStream
{
public:
    ProducerStream() : module(LYR_CAMERA_PRODUCER), api(module.Api())
    {
        Check(api.GCInitLib() == GC_ERR_SUCCESS, "GCInitLib");
        Check(api.TLOpen(&system) == GC_ERR_SUCCESS, "TLOpen");
        bool8_t changed = 0;
        api.TLUpdateInterfaceList(system, &changed, 0);
        char id[256] = {};
        size_t size = sizeof id;
        Check(api.TLGetInterfaceID(system, 0, id, &size) == GC_ERR_SUCCESS, "TLGetInterfaceID");
        Check(api.TLOpenInterface(system, id, &iface) == GC_ERR_SUCCESS, "TLOpenInterface");
        api.IFUpdateDeviceList(iface, &changed, 500);
        Check(api.IFOpenDevice(iface, "TZA-Q320C-001001", DEVICE_ACCESS_CONTROL, &device) == GC_ERR_SUCCESS,
              "IFOpenDevice");
        size = sizeof id;
        Check(api.DevGetDataStreamID(device, 0, id, &size) == GC_ERR_SUCCESS, "DevGetDataStreamID");
        Check(api.DevOpenDataStream(device, id, &stream) == GC_ERR_SUCCESS, "DevOpenDataStream");
        for (int i = 0; i < 4; ++i)
        {
            BUFFER_HANDLE b = nullptr;
            Check(api.DSAllocAndAnnounceBuffer(stream, BUFFER_SIZE, nullptr, &b) == GC_ERR_SUCCESS, "announce");
            Check(api.DSQueueBuffer(stream, b) == GC_ERR_SUCCESS, "queue");
        }
        Check(api.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &event) == GC_ERR_SUCCESS, "GCRegisterEvent");
        Check(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE) == GC_ERR_SUCCESS, "start");
    }
    ~ProducerStream() { api.GCCloseLib(); }

    void Receive(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            EVENT_NEW_BUFFER_DATA data{};
            size_t size = sizeof data;
            Check(api.EventGetData(event, &data, &size, 5000) == GC_ERR_SUCCESS, "EventGetData");
            Check(api.DSQueueBuffer(stream, data.BufferHandle) == GC_ERR_SUCCESS, "requeue");
        }
    }

private:
    GenTLTools::GenTLModuleLoader module;
    const GenTLTools::GenTLApi& api;
    TL_HANDLE system = nullptr;
    IF_HANDLE iface = nullptr;
    DEV_HANDLE device = nullptr;
    DS_HANDLE stream = nullptr;
    EVENT_HANDLE event = nullptr;
};

// The network camera of the same world, read through the library directly.
class LibraryStream
{
public:
    LibraryStream()
    {
        TZA_Config config;
        TZAinitConfig(&config);
        config.deviceKind = TZA_DeviceKindCamera;
        config.address = address;
        config.addressLength = 4;
        Check(TZAopen(&config, &handle) == TZA_StatusOk, "TZAopen");
    }
    ~LibraryStream() { TZAclose(&handle); }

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
    const uint8_t address[4] = {192, 168, 1, 42};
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
