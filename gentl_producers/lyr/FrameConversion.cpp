#include "FrameConversion.h"

#include "ConfidenceSynthesis.h"
#include "CoreAssert.h"
#include "SampleLoopBuilds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace GenTLCore
{
namespace Lyr
{
namespace
{
constexpr uint32_t CH_DISTANCE = TZA_ChannelIdDistance;
constexpr uint32_t CH_AMPLITUDE = TZA_ChannelIdAmplitude;
constexpr uint32_t CH_X = TZA_ChannelIdX;
constexpr uint32_t CH_Y = TZA_ChannelIdY;
constexpr uint32_t CH_Z = TZA_ChannelIdZ;
constexpr uint32_t CH_CONFIDENCE = TZA_ChannelIdConfidence;
constexpr uint32_t CH_COLOR = TZA_ChannelIdColor;
constexpr uint32_t CH_RAW = TZA_ChannelIdRaw;
constexpr uint32_t CH_PIXEL_FLAGS = TZA_ChannelIdPixelFlags;

constexpr uint32_t NAN_BITS = 0x7FC00000;

bool IsHandledChannel(uint32_t id)
{
    switch (id)
    {
    case CH_DISTANCE:
    case CH_AMPLITUDE:
    case CH_X:
    case CH_Y:
    case CH_Z:
    case CH_CONFIDENCE:
    case CH_COLOR:
    case CH_RAW:
    case CH_PIXEL_FLAGS: return true;
    default: return false;
    }
}

uint32_t ListedChannels(const TZA_Frame& frame)
{
    return frame.channels != nullptr ? frame.channelCount : 0;
}

// Removes entry `index` from the list; later entries move up one place.
void Unlist(TZA_Frame& frame, uint32_t index)
{
    const uint32_t count = frame.channelCount;
    std::memmove(&frame.channels[index], &frame.channels[index + 1], (count - index - 1) * sizeof(TZA_Channel*));
    frame.channels[count - 1] = nullptr;
    frame.channelCount = static_cast<uint8_t>(count - 1);
}

// Puts each lens's primary colour image (flag bit 0) before its overlay. Channels
// without a lens take part for every lens.
void OrderColourChannels(TZA_Frame& frame)
{
    const uint32_t count = ListedChannels(frame);
    for (uint32_t lens = 1; lens <= std::numeric_limits<uint8_t>::max(); ++lens)
    {
        int64_t last_primary = -1;
        int64_t last_overlay = -1;
        bool lens_seen = false;
        for (uint32_t i = 0; i < count; ++i)
        {
            const TZA_Channel& c = *frame.channels[i];
            lens_seen = lens_seen || c.lensIndex == lens;
            if (c.id != CH_COLOR || (c.lensIndex != lens && c.lensIndex != 0))
                continue;
            if (c.flags & 1u)
                last_primary = i;
            else
                last_overlay = i;
        }
        if (last_primary >= 0 && last_overlay >= 0 && last_overlay < last_primary)
            std::swap(frame.channels[last_primary], frame.channels[last_overlay]);
        else if (!lens_seen)
            return;
    }
}

uint64_t PixelCount(const TZA_Channel& c)
{
    return uint64_t(c.width) * uint64_t(c.height);
}

// Whether `bytes` of samples can be read from the channel.
bool Readable(const TZA_Channel& c, uint64_t bytes)
{
    return bytes == 0 || (c.data != nullptr && bytes <= c.dataLength);
}

// Bytes per sample of the numeric formats a coordinate channel may come in; 0 for others.
uint64_t CoordinateSampleSize(uint32_t format)
{
    switch (format)
    {
    case TZA_DataFormatUInt8: return 1;
    case TZA_DataFormatUInt16:
    case TZA_DataFormatSInt16: return 2;
    case TZA_DataFormatUInt32:
    case TZA_DataFormatSInt32:
    case TZA_DataFormatFloat32: return 4;
    case TZA_DataFormatFloat64: return 8;
    default: return 0;
    }
}

// The per-sample loops below run over every pixel of every frame. Each is branch-free
// (selects and masks, no per-pixel tests), so that the compiler vectorises it in each of
// the builds (SampleLoopBuilds.h).
LYR_SAMPLE_LOOP void StoreFloat(uint8_t* p, float value)
{
    std::memcpy(p, &value, sizeof(value));
}

void StoreU32(uint8_t* p, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    std::memcpy(p, bytes, sizeof(bytes));
}

// Input and output never overlap: the output is the consumer's buffer, the input the
// camera library's channel data.
template <class T>
struct SamplesToFloat
{
    static LYR_SAMPLE_LOOP void Run(const uint8_t* __restrict in, uint8_t* __restrict out, uint64_t n)
    {
        for (uint64_t i = 0; i < n; ++i)
            StoreFloat(out + 4 * i, static_cast<float>(LoadSample<T>(in + sizeof(T) * i)));
    }
};

// Z in millimetres, the pixel codes and saturation turned into NaN. The NaN is put in
// through a mask: a select on a float does not vectorise here.
struct ZToFloat
{
    static LYR_SAMPLE_LOOP void Run(const uint8_t* __restrict in, uint8_t* __restrict out, uint64_t n)
    {
        for (uint64_t i = 0; i < n; ++i)
        {
            const int32_t s = LoadSample<int16_t>(in + 2 * i);
            const float f = static_cast<float>(s);
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof(bits));
            const uint32_t invalid = 0u - static_cast<uint32_t>((s < Z_LOWEST_VALID) | (s == Z_SATURATED));
            const uint32_t word = (bits & ~invalid) | (NAN_BITS & invalid);
            std::memcpy(out + 4 * i, &word, sizeof(word));
        }
    }
};

void CoordinatesToFloat(const TZA_Channel& c, uint8_t* out, uint64_t n)
{
    const auto* in = static_cast<const uint8_t*>(c.data);
    switch (c.dataFormat)
    {
    case TZA_DataFormatSInt16:
        if (c.id == CH_Z)
            RunSampleLoop<ZToFloat>(in, out, n);
        else
            RunSampleLoop<SamplesToFloat<int16_t>>(in, out, n);
        break;
    case TZA_DataFormatUInt8: RunSampleLoop<SamplesToFloat<uint8_t>>(in, out, n); break;
    case TZA_DataFormatUInt16: RunSampleLoop<SamplesToFloat<uint16_t>>(in, out, n); break;
    case TZA_DataFormatUInt32: RunSampleLoop<SamplesToFloat<uint32_t>>(in, out, n); break;
    case TZA_DataFormatSInt32: RunSampleLoop<SamplesToFloat<int32_t>>(in, out, n); break;
    case TZA_DataFormatFloat32: std::memcpy(out, in, n * 4); break;
    case TZA_DataFormatFloat64: RunSampleLoop<SamplesToFloat<double>>(in, out, n); break;
    default: GENTL_ASSERT_MSG(false, "coordinate format checked before conversion");
    }
}

// Y U V pixels are delivered as U Y V, the byte order the pixel format names. Only
// whole pixels are ever read.
struct SwapColourPixels
{
    static LYR_SAMPLE_LOOP void Run(const uint8_t* __restrict in, uint8_t* __restrict out, uint64_t pixels)
    {
        for (uint64_t p = 0; p < pixels; ++p)
        {
            out[3 * p] = in[3 * p + 1];
            out[3 * p + 1] = in[3 * p];
            out[3 * p + 2] = in[3 * p + 2];
        }
    }
};

enum class PartKind
{
    Unreadable, // the channel's data does not hold what its header claims
    Coordinates,
    SwappedColour,
    Copy
};

struct PartPlan
{
    PartKind kind = PartKind::Unreadable;
    uint64_t size = 0;
};

PartPlan PlanPart(const TZA_Channel& c)
{
    PartPlan plan;
    if (c.id == CH_X || c.id == CH_Y || c.id == CH_Z)
    {
        const uint64_t sample = CoordinateSampleSize(c.dataFormat);
        if (sample != 0 && Readable(c, PixelCount(c) * sample))
            plan = {PartKind::Coordinates, PixelCount(c) * 4};
        return plan;
    }
    if (!Readable(c, c.dataLength))
        return plan;
    if (c.id == CH_COLOR && c.dataFormat == TZA_DataFormatYuv444)
    {
        // No partial pixel is ever read.
        if (c.dataLength % 3 == 0)
            plan = {PartKind::SwappedColour, c.dataLength};
        return plan;
    }
    return {PartKind::Copy, c.dataLength};
}

void WritePart(const TZA_Channel& c, const PartPlan& plan, uint8_t* out)
{
    if (plan.size == 0)
        return;
    switch (plan.kind)
    {
    case PartKind::Coordinates: CoordinatesToFloat(c, out, PixelCount(c)); break;
    case PartKind::SwappedColour:
        RunSampleLoop<SwapColourPixels>(static_cast<const uint8_t*>(c.data), out, plan.size / 3);
        break;
    case PartKind::Copy: std::memcpy(out, c.data, plan.size); break;
    case PartKind::Unreadable: break;
    }
}

// What the synthesized confidence is made from: the distance (or else Z) samples and,
// where the amplitude channel covers every pixel, the amplitude samples. `in` is null
// when the source cannot be read.
struct ConfidenceSources
{
    const TZA_Channel* channel = nullptr; // the distance, or else the Z channel
    const uint8_t* in = nullptr;
    const uint8_t* amp = nullptr;
    bool from_distance = false;
    uint64_t n = 0;
};

ConfidenceSources FindConfidenceSources(const TZA_Channel* distance, const TZA_Channel* z, const TZA_Channel* amplitude)
{
    ConfidenceSources sources;
    const TZA_Channel& source = distance != nullptr ? *distance : *z;
    sources.channel = &source;
    sources.n = PixelCount(source);
    sources.from_distance = distance != nullptr;
    const uint32_t wanted_format = distance != nullptr ? TZA_DataFormatUInt16 : TZA_DataFormatSInt16;
    if (source.dataFormat != wanted_format || !Readable(source, sources.n * 2))
        return sources;
    sources.in = static_cast<const uint8_t*>(source.data);
    if (amplitude != nullptr && amplitude->dataFormat == TZA_DataFormatUInt16 && PixelCount(*amplitude) >= sources.n &&
        Readable(*amplitude, sources.n * 2))
        sources.amp = static_cast<const uint8_t*>(amplitude->data);
    return sources;
}

void SynthesizeConfidence(const ConfidenceSources& sources, uint8_t* out)
{
    if (sources.from_distance)
        SynthesizeConfidenceFromDistance(sources.in, sources.amp, out, sources.n);
    else
        SynthesizeConfidenceFromZ(sources.in, sources.amp, out, sources.n);
}

void WriteZChunk(uint8_t* out)
{
    std::memset(out, 0, Z_CHUNK_DATA_SIZE);
    for (int i = 0; i < 3; ++i)
        StoreFloat(out + 4 + 4 * i, 1.0f);
    StoreU32(out + Z_CHUNK_DATA_SIZE, Z_CHUNK_ID);
    StoreU32(out + Z_CHUNK_DATA_SIZE + 4, static_cast<uint32_t>(Z_CHUNK_DATA_SIZE));
}
} // namespace

void FrameDescription_::ResizeTables(uint32_t count)
{
    widths.assign(count, 0);
    heights.assign(count, 0);
    data_bases.assign(count, nullptr);
    data_sizes.assign(count, 0);
    pixel_formats.assign(count, 0);
    data_types.assign(count, GenTL::PART_DATATYPE_UNKNOWN);
    purpose_ids.assign(count, 0);
}

bool CleanUpChannels(TZA_Frame& frame)
{
    uint32_t i = 0;
    while (i < ListedChannels(frame))
    {
        TZA_Channel* c = frame.channels[i];
        if (c != nullptr && IsHandledChannel(c->id) && (c->width != 0 || c->height != 0))
        {
            ++i;
            continue;
        }
        Unlist(frame, i);
        if (c != nullptr)
            TZAfreeChannel(&c);
    }
    OrderColourChannels(frame);
    return ListedChannels(frame) != 0;
}

void ConvertFrame(const TZA_Frame& frame, uint8_t* base, uint64_t buffer_size, FrameDescription_& out)
{
    const uint32_t count = ListedChannels(frame);
    GENTL_ASSERT_MSG(count != 0, "channel_count > 0");
    // The image trailer states the parts' length in 32 bits, so no payload goes beyond.
    const uint64_t capacity = std::min<uint64_t>(buffer_size, std::numeric_limits<uint32_t>::max());

    // The last channel of each of distance, amplitude, X, Y, Z and confidence, by index.
    int64_t last[6] = {-1, -1, -1, -1, -1, -1};
    for (uint32_t j = 0; j < count; ++j)
    {
        const TZA_Channel* c = frame.channels[j];
        GENTL_ASSERT_MSG(c != nullptr, "channel");
        for (int k = 0; k < 6; ++k)
            if (c->id == (1u << k))
                last[k] = j;
    }
    const auto channel_at = [&frame](int64_t j) { return j >= 0 ? frame.channels[j] : nullptr; };
    const TZA_Channel* distance = channel_at(last[0]);
    const TZA_Channel* amplitude = channel_at(last[1]);
    const TZA_Channel* z = channel_at(last[4]);
    const bool synthesize = last[5] < 0 && (distance != nullptr || z != nullptr);
    const uint32_t part_count = count + (synthesize ? 1 : 0);

    out.frame_id = frame.frameCounter;
    out.part_count = part_count;
    out.xyz = last[2] >= 0 && last[3] >= 0 && z != nullptr;
    out.ResizeTables(part_count);

    // The layout comes first and the samples after, so that parts can be written
    // together in one pass where they come from the same pixels.
    uint64_t offset = 0;
    bool cut = false;     // something was left out for lack of space
    bool missing = false; // a channel's data could not be read
    for (uint32_t j = 0; j < count; ++j)
    {
        const TZA_Channel& c = *frame.channels[j];
        out.widths[j] = c.width;
        out.heights[j] = c.height;
        out.pixel_formats[j] = PixelFormatOf(c.id, c.dataFormat);
        out.data_types[j] = DataTypeOf(c.id, c.dataFormat, out.xyz);
        out.purpose_ids[j] = PurposeIdOf(c.id);
        out.data_bases[j] = base + offset;
        const PartPlan plan = PlanPart(c);
        if (plan.kind == PartKind::Unreadable)
        {
            missing = true;
            continue;
        }
        if (plan.size > capacity - offset)
        {
            cut = true;
            continue;
        }
        out.data_sizes[j] = plan.size;
        offset += plan.size;
    }

    ConfidenceSources sources;
    uint8_t* confidence_out = nullptr;
    if (synthesize)
    {
        const uint32_t j = part_count - 1;
        sources = FindConfidenceSources(distance, z, amplitude);
        out.widths[j] = sources.channel->width;
        out.heights[j] = sources.channel->height;
        out.pixel_formats[j] = PFNC_CONFIDENCE8;
        out.data_types[j] = GenTL::PART_DATATYPE_CONFIDENCE_MAP;
        out.purpose_ids[j] = 6;
        out.data_bases[j] = base + offset;
        if (sources.n > capacity - offset)
            cut = true;
        else if (sources.in == nullptr)
            missing = true;
        else
        {
            confidence_out = base + offset;
            out.data_sizes[j] = sources.n;
            offset += sources.n;
        }
    }

    // Distance and amplitude parts (plain copies) written in the confidence's own pass
    // when all three are delivered; whatever of a channel lies beyond the pixels the
    // confidence reads is copied after.
    const bool together = confidence_out != nullptr && sources.from_distance && sources.amp != nullptr &&
                          out.data_sizes[last[0]] != 0 && out.data_sizes[last[1]] != 0;
    if (together)
    {
        const uint64_t n = sources.n;
        const uint64_t distance_size = out.data_sizes[last[0]];
        const uint64_t amp_size = out.data_sizes[last[1]];
        GENTL_ASSERT_MSG(distance_size >= 2 * n && amp_size >= 2 * n, "channels cover the confidence's pixels");
        uint8_t* distance_out = out.data_bases[last[0]];
        uint8_t* amp_out = out.data_bases[last[1]];
        CopyDistanceAmplitudeWithConfidence(sources.in, sources.amp, distance_out, amp_out, confidence_out, n);
        std::memcpy(distance_out + 2 * n, sources.in + 2 * n, distance_size - 2 * n);
        std::memcpy(amp_out + 2 * n, sources.amp + 2 * n, amp_size - 2 * n);
    }
    for (uint32_t j = 0; j < count; ++j)
    {
        if (out.data_sizes[j] == 0 || (together && (int64_t(j) == last[0] || int64_t(j) == last[1])))
            continue;
        const TZA_Channel& c = *frame.channels[j];
        WritePart(c, PlanPart(c), out.data_bases[j]);
    }
    if (confidence_out != nullptr && !together)
        SynthesizeConfidence(sources, confidence_out);

    out.chunk_present = false;
    out.image_trailer_end = 0;
    if (capacity - offset >= CHUNK_TRAILER_SIZE)
    {
        StoreU32(base + offset, IMAGE_CHUNK_ID);
        StoreU32(base + offset + 4, static_cast<uint32_t>(offset));
        offset += CHUNK_TRAILER_SIZE;
        out.chunk_present = true;
        out.image_trailer_end = offset;
    }
    else
        cut = true;
    if (z != nullptr)
    {
        if (capacity - offset >= Z_CHUNK_DATA_SIZE + CHUNK_TRAILER_SIZE)
        {
            WriteZChunk(base + offset);
            offset += Z_CHUNK_DATA_SIZE + CHUNK_TRAILER_SIZE;
        }
        else
            cut = true;
    }
    out.chunk_area_end = out.chunk_present ? offset : 0;

    out.transfer = BufferTransferResults_(offset, offset, !cut && !missing, cut);
}

uint64_t PixelFormatOf(uint32_t id, uint32_t format)
{
    switch (id)
    {
    case CH_X: return 0x012000BD; // Coord3D_A32f
    case CH_Y: return 0x012000BE; // Coord3D_B32f
    case CH_Z: return 0x012000BF; // Coord3D_C32f
    case CH_CONFIDENCE:
        switch (format)
        {
        case 17: return PFNC_CONFIDENCE8;
        case 18: return 0x011000C7; // Confidence16
        case 52: return 0x012000C8; // Confidence32f
        default: return 0;          // no PFNC confidence format; delivered unchanged without one
        }
    default: break;
    }
    switch (format)
    {
    case 17: return 0x01080116; // Data8
    case 18:
    case 130:
    case 146: return 0x01100118; // Data16
    case 20: return 0x0120011A;  // Data32
    case 34:
    case 98:
    case 114: return 0x01100119; // Data16s
    case 36: return 0x0120011B;  // Data32s
    case 52: return 0x0120011C;  // Data32f
    case 56: return 0x0140011F;  // Data64f
    case 66: return 0x02100035;  // RGB565p
    case 67: return 0x02180014;  // RGB8
    case 82: return 0x0210001F;  // YUV422_8_UYVY
    case 83:
    case 99: return 0x02180020; // YUV8_UYV
    default: return 0;          // opaque bytes (format 80 among them): no pixel format
    }
}

GenTL::PARTDATATYPE_ID DataTypeOf(uint32_t id, uint32_t format, bool xyz)
{
    switch (id)
    {
    case CH_DISTANCE:
    case CH_X:
    case CH_Y:
    case CH_Z: return xyz ? GenTL::PART_DATATYPE_3D_PLANE_TRIPLANAR : GenTL::PART_DATATYPE_3D_IMAGE;
    case CH_COLOR: return format == TZA_DataFormatBlob ? GenTL::PART_DATATYPE_JPEG : GenTL::PART_DATATYPE_2D_IMAGE;
    case CH_AMPLITUDE: return GenTL::PART_DATATYPE_2D_IMAGE;
    case CH_CONFIDENCE:
    case 64:
    case CH_PIXEL_FLAGS: return GenTL::PART_DATATYPE_CONFIDENCE_MAP;
    default: return GenTL::PART_DATATYPE_UNKNOWN;
    }
}

uint32_t PurposeIdOf(uint32_t id)
{
    switch (id)
    {
    case CH_DISTANCE:
    case CH_X:
    case CH_Y:
    case CH_Z: return 4;         // Range
    case CH_AMPLITUDE: return 5; // Reflectance
    case CH_CONFIDENCE:
    case CH_PIXEL_FLAGS: return 6; // Confidence
    case CH_COLOR: return 1;       // Intensity
    default: return 0;             // raw samples have no purpose of their own
    }
}

} // namespace Lyr
} // namespace GenTLCore
