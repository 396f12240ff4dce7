#ifndef BENCHMARKS_LYR_FRAMES_EXPORTS_STREAM_H
#define BENCHMARKS_LYR_FRAMES_EXPORTS_STREAM_H

// What the frame benchmarks share: a camera of the simulated world streaming through
// LyrTL.cti's exports, as a consumer opens it, and the same world's network camera opened
// through the camera library directly, for the baselines that bypass the producer.

#include "GenTLModuleLoader.h"
#include "TzaCamLib.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace LyrFramesBenchmark
{
// A benchmark whose set-up fails ends with the step that failed.
inline void Check(bool ok, const char* step)
{
    if (!ok)
        throw std::runtime_error(step);
}

// The device's first stream with four buffers of `buffer_size` bytes queued, its new-buffer
// event registered and the acquisition started, in the buffer handling mode given (the
// stream's default otherwise). The library closes with it.
class ExportsStream
{
public:
    ExportsStream(const char* device_id, size_t buffer_size, std::optional<uint32_t> handling_mode = std::nullopt)
        : module(LYR_CAMERA_PRODUCER), api(module.Api())
    {
        using namespace GenTL;
        Check(api.GCInitLib() == GC_ERR_SUCCESS, "GCInitLib");
        Check(api.TLOpen(&system) == GC_ERR_SUCCESS, "TLOpen");
        bool8_t changed = 0;
        api.TLUpdateInterfaceList(system, &changed, 0);
        char id[256] = {};
        size_t size = sizeof id;
        Check(api.TLGetInterfaceID(system, 0, id, &size) == GC_ERR_SUCCESS, "TLGetInterfaceID");
        Check(api.TLOpenInterface(system, id, &iface) == GC_ERR_SUCCESS, "TLOpenInterface");
        api.IFUpdateDeviceList(iface, &changed, 500);
        Check(api.IFOpenDevice(iface, device_id, DEVICE_ACCESS_CONTROL, &device) == GC_ERR_SUCCESS, "IFOpenDevice");
        size = sizeof id;
        Check(api.DevGetDataStreamID(device, 0, id, &size) == GC_ERR_SUCCESS, "DevGetDataStreamID");
        Check(api.DevOpenDataStream(device, id, &stream) == GC_ERR_SUCCESS, "DevOpenDataStream");
        if (handling_mode)
        {
            const uint64_t STREAM_BUFFER_HANDLING_MODE = 0x10000008;
            size = sizeof *handling_mode;
            Check(api.GCWritePort(stream, STREAM_BUFFER_HANDLING_MODE, &*handling_mode, &size) == GC_ERR_SUCCESS,
                  "buffer handling mode");
        }
        for (int i = 0; i < 4; ++i)
        {
            BUFFER_HANDLE b = nullptr;
            Check(api.DSAllocAndAnnounceBuffer(stream, buffer_size, nullptr, &b) == GC_ERR_SUCCESS, "announce");
            Check(api.DSQueueBuffer(stream, b) == GC_ERR_SUCCESS, "queue");
        }
        Check(api.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &event) == GC_ERR_SUCCESS, "GCRegisterEvent");
        Check(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE) == GC_ERR_SUCCESS, "start");
    }
    ~ExportsStream() { api.GCCloseLib(); }
    ExportsStream(const ExportsStream&) = delete;
    ExportsStream& operator=(const ExportsStream&) = delete;

    const GenTLTools::GenTLApi& Api() const { return api; }
    GenTL::DS_HANDLE Stream() const { return stream; }
    GenTL::EVENT_HANDLE Event() const { return event; }

private:
    GenTLTools::GenTLModuleLoader module;
    const GenTLTools::GenTLApi& api;
    GenTL::TL_HANDLE system = nullptr;
    GenTL::IF_HANDLE iface = nullptr;
    GenTL::DEV_HANDLE device = nullptr;
    GenTL::DS_HANDLE stream = nullptr;
    GenTL::EVENT_HANDLE event = nullptr;
};

// The simulated world's network camera (192.168.1.42), opened through the camera library.
inline TZA_Handle OpenNetworkCamera()
{
    static const uint8_t address[4] = {192, 168, 1, 42};
    TZA_Config config;
    TZAinitConfig(&config);
    config.deviceKind = TZA_DeviceKindCamera;
    config.address = address;
    config.addressLength = 4;
    TZA_Handle handle = nullptr;
    Check(TZAopen(&config, &handle) == TZA_StatusOk, "TZAopen");
    return handle;
}
} // namespace LyrFramesBenchmark

#endif
