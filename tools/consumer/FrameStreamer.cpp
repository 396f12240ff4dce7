#include "FrameStreamer.h"

#include "LastError.h"

#include <cinttypes>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

using namespace GenTL;

namespace GenTLTools
{
namespace
{
constexpr size_t buffer_count = 4;
constexpr uint64_t discovery_timeout_ms = 1000;
constexpr uint64_t frame_timeout_ms = 5000;
constexpr size_t fallback_payload_size = 65536;

class Streamer
{
public:
    explicit Streamer(const GenTLApi& api_) : api(api_) {}
    ~Streamer() { CloseAll(); }
    Streamer(const Streamer&) = delete;
    Streamer& operator=(const Streamer&) = delete;

    bool Run(uint32_t frames)
    {
        Check(api.TLOpen(&system), "TLOpen");
        if (!OpenFirstDevice())
            return false;
        OpenFirstStream();
        AnnounceAndQueue();
        Check(api.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &new_buffer), "GCRegisterEvent");
        Check(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, frames), "DSStartAcquisition");
        for (uint32_t i = 0; i < frames; ++i)
            ReceiveOneFrame();
        // A finite acquisition has ended by itself once the last frame came in.
        api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT);
        std::printf("Received %u frames\n", frames);
        return true;
    }

private:
    void Check(GC_ERROR err, const char* step) const
    {
        if (err == GC_ERR_SUCCESS)
            return;
        throw std::runtime_error(std::string(step) + " failed: " + std::to_string(err) + " (last error " +
                                 LastErrorText(api) + ")");
    }

    // An ID from a GetXxxID-style call: size first, then the text.
    template <class Query>
    std::string QueryID(const Query& query, const char* step) const
    {
        size_t size = 0;
        Check(query(nullptr, &size), step);
        std::vector<char> id(size + 1, 0);
        Check(query(id.data(), &size), step);
        return id.data();
    }

    template <class T, class Query>
    T QueryValue(const Query& query, const char* step) const
    {
        T value{};
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t size = sizeof value;
        Check(query(&type, &value, &size), step);
        return value;
    }

    bool OpenFirstDevice()
    {
        bool8_t changed = 0;
        Check(api.TLUpdateInterfaceList(system, &changed, discovery_timeout_ms), "TLUpdateInterfaceList");
        uint32_t num_interfaces = 0;
        Check(api.TLGetNumInterfaces(system, &num_interfaces), "TLGetNumInterfaces");
        for (uint32_t i = 0; i < num_interfaces; ++i)
        {
            const std::string if_id = QueryID(
                [&](char* id, size_t* size) { return api.TLGetInterfaceID(system, i, id, size); }, "TLGetInterfaceID");
            Check(api.TLOpenInterface(system, if_id.c_str(), &iface), "TLOpenInterface");
            Check(api.IFUpdateDeviceList(iface, &changed, discovery_timeout_ms), "IFUpdateDeviceList");
            uint32_t num_devices = 0;
            Check(api.IFGetNumDevices(iface, &num_devices), "IFGetNumDevices");
            if (num_devices > 0)
            {
                const std::string dev_id = QueryID(
                    [&](char* id, size_t* size) { return api.IFGetDeviceID(iface, 0, id, size); }, "IFGetDeviceID");
                Check(api.IFOpenDevice(iface, dev_id.c_str(), DEVICE_ACCESS_CONTROL, &device), "IFOpenDevice");
                std::printf("Streaming from device \"%s\" on interface \"%s\"\n", dev_id.c_str(), if_id.c_str());
                return true;
            }
            Check(api.IFClose(iface), "IFClose");
            iface = nullptr;
        }
        std::printf("No device found\n");
        return false;
    }

    void OpenFirstStream()
    {
        uint32_t num_streams = 0;
        Check(api.DevGetNumDataStreams(device, &num_streams), "DevGetNumDataStreams");
        if (num_streams == 0)
            throw std::runtime_error("the device has no data stream");
        const std::string stream_id = QueryID(
            [&](char* id, size_t* size) { return api.DevGetDataStreamID(device, 0, id, size); }, "DevGetDataStreamID");
        Check(api.DevOpenDataStream(device, stream_id.c_str(), &stream), "DevOpenDataStream");
    }

    void AnnounceAndQueue()
    {
        const auto stream_info = [&](STREAM_INFO_CMD cmd) {
            return [&, cmd](INFO_DATATYPE* type, void* buffer, size_t* size) {
                return api.DSGetInfo(stream, cmd, type, buffer, size);
            };
        };
        // Without GenApi the remote device's PayloadSize feature is out of reach; a stream
        // that leaves the payload to the remote device gets buffers of a fixed size.
        size_t payload = fallback_payload_size;
        if (QueryValue<bool8_t>(stream_info(STREAM_INFO_DEFINES_PAYLOADSIZE), "DSGetInfo"))
            payload = QueryValue<size_t>(stream_info(STREAM_INFO_PAYLOAD_SIZE), "DSGetInfo");
        for (size_t i = 0; i < buffer_count; ++i)
        {
            BUFFER_HANDLE buffer = nullptr;
            Check(api.DSAllocAndAnnounceBuffer(stream, payload, nullptr, &buffer), "DSAllocAndAnnounceBuffer");
            buffers.push_back(buffer);
            Check(api.DSQueueBuffer(stream, buffer), "DSQueueBuffer");
        }
    }

    void ReceiveOneFrame()
    {
        EVENT_NEW_BUFFER_DATA data{};
        size_t size = sizeof data;
        Check(api.EventGetData(new_buffer, &data, &size, frame_timeout_ms), "EventGetData");
        const auto buffer_info = [&](BUFFER_INFO_CMD cmd) {
            return [&, cmd](INFO_DATATYPE* type, void* value, size_t* value_size) {
                return api.DSGetBufferInfo(stream, data.BufferHandle, cmd, type, value, value_size);
            };
        };
        const uint64_t frame_id = QueryValue<uint64_t>(buffer_info(BUFFER_INFO_FRAMEID), "DSGetBufferInfo");
        const size_t filled = QueryValue<size_t>(buffer_info(BUFFER_INFO_SIZE_FILLED), "DSGetBufferInfo");
        const bool8_t incomplete = QueryValue<bool8_t>(buffer_info(BUFFER_INFO_IS_INCOMPLETE), "DSGetBufferInfo");
        uint32_t parts = 0;
        Check(api.DSGetNumBufferParts(stream, data.BufferHandle, &parts), "DSGetNumBufferParts");
        std::printf("  frame %" PRIu64 ": %zu bytes in %u parts%s\n", frame_id, filled, parts,
                    incomplete ? " (incomplete)" : "");
        Check(api.DSQueueBuffer(stream, data.BufferHandle), "DSQueueBuffer");
    }

    // Best effort, innermost first: what fails here cannot be mended by the consumer.
    void CloseAll()
    {
        if (new_buffer != nullptr)
            api.GCUnregisterEvent(stream, EVENT_NEW_BUFFER);
        if (stream != nullptr)
        {
            api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_KILL);
            api.DSFlushQueue(stream, ACQ_QUEUE_ALL_DISCARD);
            for (BUFFER_HANDLE buffer : buffers)
                api.DSRevokeBuffer(stream, buffer, nullptr, nullptr);
            api.DSClose(stream);
        }
        if (device != nullptr)
            api.DevClose(device);
        if (iface != nullptr)
            api.IFClose(iface);
        if (system != nullptr)
            api.TLClose(system);
    }

    const GenTLApi& api;
    TL_HANDLE system = nullptr;
    IF_HANDLE iface = nullptr;
    DEV_HANDLE device = nullptr;
    DS_HANDLE stream = nullptr;
    EVENT_HANDLE new_buffer = nullptr;
    std::vector<BUFFER_HANDLE> buffers;
};
} // namespace

bool StreamFrames(const GenTLApi& api, uint32_t frames)
{
    Streamer streamer(api);
    return streamer.Run(frames);
}

} // namespace GenTLTools
