/*
 * Streams a set number of frames from the first matching GenTL device, prints what each one holds
 * and keeps the latest depth image for writing to disk. Run opens system, interface, device and
 * stream in that order, queues buffers, registers for new-buffer events and only then starts the
 * stream and the camera. Each frame is described, copied if it holds depth, and its buffer queued
 * again. The handles live in the Streamer and are filled as opening proceeds, so its destructor
 * can close whatever was reached, also when a failed step throws.
 */
#include "FrameStreamer.h"

#include "DepthImage.h"
#include "LastError.h"
#include "RemoteDeviceFeatures.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace GenTL;

namespace GenTLTools
{
namespace
{
// All are queued before the start, and each returns to the queue once its frame has been looked
// at.
constexpr size_t buffer_count = 4;
constexpr uint64_t discovery_timeout_ms = 1500;
constexpr uint64_t frame_timeout_ms = 5000;
// Room for every frame of the simulated cameras, for a device that states no payload size.
constexpr size_t fallback_payload_size = size_t(8) << 20;
// Pixel formats and purposes a depth image is taken from.
constexpr uint64_t pfnc_data16 = 0x01100118;
constexpr uint64_t pfnc_coord3d_c32f = 0x012000BF;
constexpr uint64_t purpose_range = 4;

// Pads to eight digits, as in 0x01100118, and prints longer values in full; 64 bits need 19
// characters with prefix and terminator, which fits.
std::string Hex(uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%08" PRIx64, value);
    return text;
}

const char* PurposeName(uint64_t purpose)
{
    switch (purpose)
    {
    case 1: return "intensity";
    case 4: return "range";
    case 5: return "reflectance";
    case 6: return "confidence";
    default: return "none";
    }
}

// What a consumer knows of one part of a delivered buffer.
struct PartInfo
{
    // The defaults stand for information a buffer does not supply: a purpose of 0, for instance,
    // is printed as "none".
    const uint8_t* base = nullptr;
    size_t size = 0;
    uint64_t format = 0;
    size_t width = 0;
    size_t height = 0;
    uint64_t purpose = 0;
};

// Keeps references to the API table and the options, so both must outlive it. Not copyable,
// because two copies would close the same handles.
class Streamer
{
public:
    Streamer(const GenTLApi& api_, const StreamOptions& options_) : api(api_), options(options_) {}
    ~Streamer() { CloseAll(); }
    Streamer(const Streamer&) = delete;
    Streamer& operator=(const Streamer&) = delete;

    // Returns false only when no matching device is found; a failed GenTL step throws through
    // Check.
    bool Run()
    {
        Check(api.TLOpen(&system), "TLOpen");
        if (!OpenFirstDevice())
            return false;
        OpenRemoteDevice();
        if (options.frame_rate > 0.0f)
            features->SetFrameRate(options.frame_rate);
        OpenFirstStream();
        // Needs both the open stream and the features, which may have to supply the payload size.
        AnnounceAndQueue();
        Check(api.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &new_buffer), "GCRegisterEvent");
        const bool single_frame = features->IsSingleFrame();
        // The stream first, then the camera, so that no frame comes before a buffer can
        // take it; the camera is stopped before the stream again.
        Check(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, options.frames), "DSStartAcquisition");
        features->StartAcquisition();
        // The frame rate shown later is measured from here, so opening and discovery do not count.
        started = std::chrono::steady_clock::now();
        for (uint32_t i = 0; i < options.frames; ++i)
        {
            // A camera in single-frame mode takes one frame per start.
            if (single_frame && i > 0)
                features->StartAcquisition();
            ReceiveOneFrame();
            ShowProgress(i + 1);
        }
        features->StopAcquisition();
        // A finite acquisition has ended by itself once the last frame came in.
        api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT);
        std::printf("Received %u frames\n", options.frames);
        // Possible after the stop because depth owns its pixels and no longer refers to a buffer.
        WriteDepth();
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
        // One zeroed byte more than reported, so the text is terminated even if the library fills
        // the whole size.
        std::vector<char> id(size + 1, 0);
        Check(query(id.data(), &size), step);
        return id.data();
    }

    // Offers the value's own size as room and leaves the result code to the caller. The type
    // reported is not compared with T, so the caller must name the type the command delivers.
    template <class T, class Query>
    GC_ERROR TryValue(const Query& query, T& value) const
    {
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t size = sizeof value;
        return query(&type, &value, &size);
    }

    template <class T, class Query>
    T QueryValue(const Query& query, const char* step) const
    {
        T value{};
        Check(TryValue(query, value), step);
        return value;
    }

    // A stream file's device names the file in brackets after its ID.
    static bool IsStreamFileDevice(const std::string& id)
    {
        // "cam (demo.bin)" counts as a stream file; "cam(1)" does not, for want of the space
        // before the bracket.
        return id.size() > 2 && id.back() == ')' && id.find(" (") != std::string::npos;
    }

    bool OpenFirstDevice()
    {
        bool8_t changed = 0;
        // GenTL counts and numbers interfaces from the list made by the last update, so this comes
        // before the queries below.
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
            for (uint32_t d = 0; d < num_devices; ++d)
            {
                const std::string dev_id = QueryID(
                    [&](char* id, size_t* size) { return api.IFGetDeviceID(iface, d, id, size); }, "IFGetDeviceID");
                // Skips files when streaming live and cameras when playing back.
                if (IsStreamFileDevice(dev_id) != options.playback)
                    continue;
                Check(api.IFOpenDevice(iface, dev_id.c_str(), DEVICE_ACCESS_CONTROL, &device), "IFOpenDevice");
                std::printf("%s device \"%s\" on interface \"%s\"\n",
                            options.playback ? "Playing back" : "Streaming from", dev_id.c_str(), if_id.c_str());
                // The interface stays open, since the device was opened through it; CloseAll
                // closes it after the device.
                return true;
            }
            Check(api.IFClose(iface), "IFClose");
            // Keeps CloseAll from closing the same interface a second time.
            iface = nullptr;
        }
        std::printf(options.playback ? "No stream file found\n" : "No device found\n");
        return false;
    }

    // The camera's features, found in its own document as a GenICam consumer finds them.
    void OpenRemoteDevice()
    {
        Check(api.DevGetPort(device, &remote), "DevGetPort");
        // Built only now because it needs the port of an open device; until then the optional is
        // empty, which CloseAll checks.
        features.emplace(api, remote);
        features->ReadDocument();
        features->PrintImageFormat();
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
        // Given a command, returns a query that TryValue can call. The inner lambda copies cmd, as
        // the parameter is gone once the outer one returns.
        const auto stream_info = [&](STREAM_INFO_CMD cmd) {
            return [&, cmd](INFO_DATATYPE* type, void* buffer, size_t* size) {
                return api.DSGetInfo(stream, cmd, type, buffer, size);
            };
        };
        size_t payload = 0;
        // The stream's own payload size has priority, and the camera's feature is asked only if
        // the stream defines none. If the result is 0, the fallback gives 8 << 20 = 8388608 bytes
        // for each buffer.
        if (QueryValue<bool8_t>(stream_info(STREAM_INFO_DEFINES_PAYLOADSIZE), "DSGetInfo"))
            payload = QueryValue<size_t>(stream_info(STREAM_INFO_PAYLOAD_SIZE), "DSGetInfo");
        else
            payload = features->PayloadSize();
        if (payload == 0)
            payload = fallback_payload_size;
        std::printf("Buffers of %zu bytes\n", payload);
        for (size_t i = 0; i < buffer_count; ++i)
        {
            BUFFER_HANDLE buffer = nullptr;
            Check(api.DSAllocAndAnnounceBuffer(stream, payload, nullptr, &buffer), "DSAllocAndAnnounceBuffer");
            // Noted before it is queued, so that CloseAll revokes it even if queueing fails.
            buffers.push_back(buffer);
            Check(api.DSQueueBuffer(stream, buffer), "DSQueueBuffer");
        }
    }

    // The parts of a multi-part buffer, or the single image of one that is not.
    std::vector<PartInfo> Parts(BUFFER_HANDLE buffer)
    {
        std::vector<PartInfo> parts;
        uint32_t count = 0;
        // Any error here is taken to mean that the buffer is not multi-part, and the buffer's own
        // information then describes one image. Its purpose stays 0, so KeepDepth can take it as a
        // Z image by format but not as a distance image.
        if (api.DSGetNumBufferParts(stream, buffer, &count) != GC_ERR_SUCCESS)
        {
            const auto info = [&](BUFFER_INFO_CMD cmd) {
                return [&, cmd](INFO_DATATYPE* type, void* value, size_t* size) {
                    return api.DSGetBufferInfo(stream, buffer, cmd, type, value, size);
                };
            };
            PartInfo image;
            void* base = nullptr;
            // TryValue, not QueryValue: an item the producer does not offer keeps its default
            // instead of ending the run.
            TryValue(info(BUFFER_INFO_BASE), base);
            image.base = static_cast<const uint8_t*>(base);
            TryValue(info(BUFFER_INFO_SIZE_FILLED), image.size);
            TryValue(info(BUFFER_INFO_PIXELFORMAT), image.format);
            TryValue(info(BUFFER_INFO_WIDTH), image.width);
            TryValue(info(BUFFER_INFO_HEIGHT), image.height);
            parts.push_back(image);
            return parts;
        }
        for (uint32_t p = 0; p < count; ++p)
        {
            const auto info = [&](BUFFER_PART_INFO_CMD cmd) {
                return [&, cmd](INFO_DATATYPE* type, void* value, size_t* size) {
                    return api.DSGetBufferPartInfo(stream, buffer, p, cmd, type, value, size);
                };
            };
            PartInfo part;
            void* base = nullptr;
            TryValue(info(BUFFER_PART_INFO_BASE), base);
            // Points into the buffer's memory without a copy, so a PartInfo may be used only until
            // the buffer is queued again.
            part.base = static_cast<const uint8_t*>(base);
            TryValue(info(BUFFER_PART_INFO_DATA_SIZE), part.size);
            TryValue(info(BUFFER_PART_INFO_DATA_FORMAT), part.format);
            TryValue(info(BUFFER_PART_INFO_WIDTH), part.width);
            TryValue(info(BUFFER_PART_INFO_HEIGHT), part.height);
            TryValue(info(BUFFER_PART_INFO_DATA_PURPOSE_ID), part.purpose);
            parts.push_back(part);
        }
        return parts;
    }

    // The frame's distance part, or else its Z part, as the latest depth image.
    void KeepDepth(uint64_t frame_id, const std::vector<PartInfo>& parts)
    {
        // The first part of each sort is taken; later ones are ignored.
        const PartInfo* distance = nullptr;
        const PartInfo* z = nullptr;
        for (const PartInfo& part : parts)
        {
            if (part.format == pfnc_data16 && part.purpose == purpose_range && distance == nullptr)
                distance = &part;
            if (part.format == pfnc_coord3d_c32f && z == nullptr)
                z = &part;
        }
        DepthImage image;
        bool taken = false;
        // Distance has priority over Z. If a distance part cannot be converted, Z is not tried and
        // the image of an earlier frame stays.
        if (distance != nullptr)
            taken = DepthFromDistance(distance->base, distance->size, static_cast<uint32_t>(distance->width),
                                      static_cast<uint32_t>(distance->height), image);
        else if (z != nullptr)
            taken =
                DepthFromZ(z->base, z->size, static_cast<uint32_t>(z->width), static_cast<uint32_t>(z->height), image);
        if (!taken)
            return;
        image.frame_id = frame_id;
        depth = std::move(image);
    }

    void ReceiveOneFrame()
    {
        EVENT_NEW_BUFFER_DATA data{};
        size_t size = sizeof data;
        // Waits up to 5000 ms for the next filled buffer. A timeout is an error code like any
        // other, so Check throws and the run ends.
        Check(api.EventGetData(new_buffer, &data, &size, frame_timeout_ms), "EventGetData");
        const auto buffer_info = [&](BUFFER_INFO_CMD cmd) {
            return [&, cmd](INFO_DATATYPE* type, void* value, size_t* value_size) {
                return api.DSGetBufferInfo(stream, data.BufferHandle, cmd, type, value, value_size);
            };
        };
        const uint64_t frame_id = QueryValue<uint64_t>(buffer_info(BUFFER_INFO_FRAMEID), "DSGetBufferInfo");
        const size_t filled = QueryValue<size_t>(buffer_info(BUFFER_INFO_SIZE_FILLED), "DSGetBufferInfo");
        const bool8_t incomplete = QueryValue<bool8_t>(buffer_info(BUFFER_INFO_IS_INCOMPLETE), "DSGetBufferInfo");
        const std::vector<PartInfo> parts = Parts(data.BufferHandle);
        std::printf("  frame %" PRIu64 ": %zu bytes in %zu part%s%s\n", frame_id, filled, parts.size(),
                    parts.size() == 1 ? "" : "s", incomplete ? " (incomplete)" : "");
        for (size_t p = 0; p < parts.size(); ++p)
        {
            std::printf("    part %zu: format %s, %zu x %zu, %zu bytes, purpose %s\n", p, Hex(parts[p].format).c_str(),
                        parts[p].width, parts[p].height, parts[p].size, PurposeName(parts[p].purpose));
        }
        // Must come before the buffer is queued again: the parts point into its memory, which the
        // next frame may then overwrite.
        KeepDepth(frame_id, parts);
        // Without this the stream would run out of buffers after the four announced ones.
        Check(api.DSQueueBuffer(stream, data.BufferHandle), "DSQueueBuffer");
    }

    // A line every tenth of the way (and at the end), with the rate so far.
    void ShowProgress(uint32_t received)
    {
        // At least 1, so the remainder below is defined for short runs. For 25 frames the step is
        // 2, giving a line at 2, 4 and so on to 24, and the second condition adds one at 25.
        const uint32_t step = options.frames >= 10 ? options.frames / 10 : 1;
        if (received % step != 0 && received != options.frames)
            return;
        // The steady clock does not jump when the system time is set.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("  [%u/%u frames, %.1f fps]\n", received, options.frames, seconds > 0.0 ? received / seconds : 0.0);
        std::fflush(stdout);
    }

    void WriteDepth()
    {
        // Nothing to do if no prefix was given or no frame held a usable depth part.
        if (options.depth_prefix.empty() || depth.Empty())
            return;
        if (!WriteDepthImages(depth, options.depth_prefix))
            throw std::runtime_error("cannot write " + options.depth_prefix + ".pgm");
        std::printf("Depth of frame %" PRIu64 " (%u x %u) written to %s.pgm and %s_preview.pgm\n", depth.frame_id,
                    depth.width, depth.height, options.depth_prefix.c_str(), options.depth_prefix.c_str());
    }

    // Best effort, innermost first: what fails here cannot be mended by the consumer.
    void CloseAll()
    {
        // Runs after a finished run as well as a broken one. Each handle is checked, because
        // opening may have stopped at any step.
        if (features)
            features->StopAcquisition(true);
        // The event was registered on the stream, so it goes while the stream is still open.
        if (new_buffer != nullptr)
            api.GCUnregisterEvent(stream, EVENT_NEW_BUFFER);
        if (stream != nullptr)
        {
            api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_KILL);
            // Takes the buffers out of the queues first, since a buffer still queued cannot be
            // revoked; they are revoked before the stream closes.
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
    const StreamOptions& options;
    TL_HANDLE system = nullptr;
    IF_HANDLE iface = nullptr;
    DEV_HANDLE device = nullptr;
    PORT_HANDLE remote = nullptr;
    DS_HANDLE stream = nullptr;
    EVENT_HANDLE new_buffer = nullptr;
    std::optional<RemoteDeviceFeatures> features;
    std::vector<BUFFER_HANDLE> buffers;
    std::chrono::steady_clock::time_point started;
    // Replaced by each later frame whose depth can be read, so at the end it holds the last such
    // frame.
    DepthImage depth;
};
} // namespace

bool StreamFrames(const GenTLApi& api, const StreamOptions& options)
{
    // A local object, so everything is closed before this returns or while an exception passes
    // through to a handler.
    Streamer streamer(api, options);
    return streamer.Run();
}

} // namespace GenTLTools
