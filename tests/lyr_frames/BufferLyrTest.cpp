// The producer's buffer on its own: the answers of its metadata hooks for single- and
// multi-part frames, and a frame copied out of an auxiliary buffer describing the
// consumer's buffer it landed in.

#include "ErrorHandling.h"
#include "GenTLBufferLYR.h"
#include "ScriptedFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace GenTLCore;
using namespace GenTLCore::Lyr;
using namespace LyrFramesTest;
using GenTL::GC_ERROR;

namespace
{
// Stream stub with fixed identity strings that matches no alternative ID. The fixture hands one
// shared instance to the buffers it makes.
class Tag : public StreamTag
{
public:
    std::string GetDeviceUniqueString() const override { return "data stream"; }
    std::string GetUniqueString() const override { return "0"; }
    std::string GetInfoString() const override { return "test"; }
    bool VerifyAlternativeID(const std::string&, const std::string&) const override { return false; }
};

// Opens the hooks to the test.
class Probe : public GenTLBufferLYR
{
public:
    using GenTLBufferLYR::DoGetNumBufferParts;
    using GenTLBufferLYR::GenTLBufferLYR;
    using GenTLBufferLYR::GetImageOffset;
    using GenTLBufferLYR::GetImagePresent;
    using GenTLBufferLYR::GetImgWidth;
    using GenTLBufferLYR::GetImgYPadding;
    using GenTLBufferLYR::GetPartDataPurposeID;
    using GenTLBufferLYR::GetPartDataSize;
    using GenTLBufferLYR::GetPayloadType;
    using GenTLBufferLYR::GetPixelFormat;
    using GenTLBufferLYR::GetTimestampNs;
    using GenTLBufferLYR::ParseChunkData;
};

// Returns whatever error text GetTLErrorInfo holds at that moment, so call it right after the
// refused query and before another library call.
std::string LastErrorText()
{
    ErrorInfo info;
    GetTLErrorInfo(info);
    return info.text;
}

class BufferLyr : public ScriptedCamera
{
protected:
    // An auxiliary buffer is given a null pointer plus its size, so the memory Fill writes through
    // GetContiguousBase does not come from the fixture. Other buffers wrap a vector of exactly
    // `size` bytes.
    SharedPointer<Probe> Make(size_t size, bool aux = false)
    {
        // Auxiliary buffers add an empty vector here. When the outer list grows, the inner vectors
        // are moved and keep their heap blocks, so pointers held by earlier buffers stay valid.
        memory.emplace_back(aux ? 0 : size);
        auto buffer = MakeSharedPointer<Probe>(aux ? nullptr : memory.back().data(), size, nullptr, aux, tag);
        buffer->PostConstruct();
        return buffer;
    }
    // Converts a scripted frame into the buffer and stores its results, as the producer's
    // acquisition thread does.
    void Fill(Probe& buffer, const std::vector<Channel>& channels)
    {
        // 31 is the frame id that the auxiliary copy test later expects in the target's
        // description. A failed ASSERT below leaves Fill alone; the calling test carries on.
        TZA_Frame* frame = Fetch(channels, 31);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(CleanUpChannels(*frame));
        if (!buffer.IsAuxiliary())
            buffer.SetQueuedStatus(true);
        // The flags nest: queued outside, scheduled inside, cleared in reverse order. Conversion
        // and storing of results happen while both are set; an auxiliary buffer goes through the
        // scheduled state alone.
        buffer.SetScheduledStatus(true);
        ConvertFrame(*frame, static_cast<uint8_t*>(buffer.GetContiguousBase()), buffer.GetContiguousSize(),
                     buffer.Description());
        buffer.StoreTransferResults(buffer.Description().transfer);
        buffer.SetScheduledStatus(false);
        if (!buffer.IsAuxiliary())
            buffer.SetQueuedStatus(false); // delivered
        TZAfreeFrame(&frame);
    }

    SharedPointer<StreamTag> tag = MakeSharedPointer<Tag>();
    // Backing bytes for the raw pointers inside the buffers. Fixture members outlive the test
    // body's local buffers, so the memory is still there when those are destroyed.
    std::vector<std::vector<uint8_t>> memory;
};

std::vector<Channel> DistanceAmplitude()
{
    return {U16(TZA_ChannelIdDistance, 4, 2, Filled<uint16_t>(8, 1000)),
            U16(TZA_ChannelIdAmplitude, 4, 2, Filled<uint16_t>(8, 10))};
}

TEST_F(BufferLyr, SinglePartFrameIsAnImage)
{
    auto buffer = Make(256);
    // Amplitude alone has no range data to derive a confidence from, so the frame stays at one
    // part and the image-wide queries answer.
    Fill(*buffer, {U16(TZA_ChannelIdAmplitude, 4, 2, Filled<uint16_t>(8, 10))});
    size_t width = 0;
    EXPECT_EQ(buffer->GetImgWidth(width), GenTL::GC_ERR_SUCCESS);
    EXPECT_EQ(width, 4u);
    uint64_t format = 0;
    EXPECT_EQ(buffer->GetPixelFormat(format), GenTL::GC_ERR_SUCCESS);
    EXPECT_EQ(format, 0x01100118u);
    GenTL::PAYLOADTYPE_INFO_IDS payload{};
    EXPECT_EQ(buffer->GetPayloadType(payload), GenTL::GC_ERR_SUCCESS);
    EXPECT_EQ(payload, GenTL::PAYLOAD_TYPE_IMAGE);
    bool present = false;
    EXPECT_EQ(buffer->GetImagePresent(present), GenTL::GC_ERR_SUCCESS);
    EXPECT_TRUE(present);
    uint32_t parts = 0;
    // One part does not count as multi-part: the count query fails instead of reporting 1, and the
    // part query below fails even for index 0. The text names the public call concerned.
    EXPECT_EQ(buffer->DoGetNumBufferParts(parts), GenTL::GC_ERR_NO_DATA);
    EXPECT_EQ(LastErrorText(), "GetNumBufferParts: buffer does not contain multi-part payload");
    uint64_t purpose = 0;
    EXPECT_EQ(buffer->GetPartDataPurposeID(0, purpose), GenTL::GC_ERR_NO_DATA);
    EXPECT_EQ(LastErrorText(), "GetBufferPartInfo: buffer does not contain multi-part payload");
}

TEST_F(BufferLyr, MultiPartFrameRefusesImageWideQueries)
{
    auto buffer = Make(256);
    Fill(*buffer, DistanceAmplitude());
    // Pairs a deferred query with its expected text. The call runs inside the loop, so each text
    // is read before the next query can replace it.
    struct Refusal
    {
        std::function<GC_ERROR()> query;
        const char* text;
    };
    // Shared output variables, captured by reference in the queries below; `u` is used again after
    // the loop.
    size_t s = 0;
    uint64_t u = 0;
    const Refusal refusals[] = {
        {[&] { return buffer->GetImgWidth(s); },
         "GetBufferInfo: width should be queried per-part for multi-part payload"},
        {[&] { return buffer->GetPixelFormat(u); },
         "GetBufferInfo: pixel format should be queried per-part for multi-part payload"},
        {[&] { return buffer->GetImgYPadding(s); }, "GetBufferInfo: y-padding not available for multi-part payload"},
        {[&] { return buffer->GetImageOffset(s); },
         "GetBufferInfo: image offset query not supported  for multi-part and GenDC payloads"}};
    for (const Refusal& r : refusals)
    {
        EXPECT_EQ(r.query(), GenTL::GC_ERR_NO_DATA);
        EXPECT_EQ(LastErrorText(), r.text);
    }
    // Refused with a different code from the queries above, because the reason given is the device
    // and not the payload type.
    EXPECT_EQ(buffer->GetTimestampNs(u), GenTL::GC_ERR_NOT_AVAILABLE);
    EXPECT_EQ(LastErrorText(), "GetBufferInfo: timestamps not supported by the device");
    uint32_t parts = 0;
    EXPECT_EQ(buffer->DoGetNumBufferParts(parts), GenTL::GC_ERR_SUCCESS);
    // Distance, amplitude and the synthesized confidence, so the valid indexes are 0 to 2. Index 2
    // has the confidence purpose 6 and index 3 is the first one refused.
    EXPECT_EQ(parts, 3u);
    EXPECT_EQ(buffer->GetPartDataPurposeID(2, u), GenTL::GC_ERR_SUCCESS);
    EXPECT_EQ(u, 6u);
    EXPECT_EQ(buffer->GetPartDataPurposeID(3, u), GenTL::GC_ERR_INVALID_INDEX);
    EXPECT_EQ(LastErrorText(), "GetBufferPartInfo: invalid part index, exceeding number of reported parts.");
}

TEST_F(BufferLyr, ChunkListCoversTheZChunkAndThenTheParts)
{
    auto buffer = Make(256);
    Fill(*buffer, {S16(TZA_ChannelIdZ, 2, 1, Bytes<int16_t>({1, 2}))});
    std::vector<GenTL::SINGLE_CHUNK_DATA> chunks;
    ASSERT_EQ(buffer->ParseChunkData(chunks), GenTL::GC_ERR_SUCCESS);
    // The list runs from the end of the payload backwards. Two Z floats (8 bytes) and two
    // confidence bytes give the image chunk its length of 10; trailers are not counted in a
    // chunk's length.
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].ChunkID, 0xF000BAAAu);
    EXPECT_EQ(chunks[0].ChunkLength, 52u);
    EXPECT_EQ(chunks[1].ChunkID, 0xDEADBEEFu);
    EXPECT_EQ(chunks[1].ChunkOffset, 0u);
    EXPECT_EQ(chunks[1].ChunkLength, 10u);
}

// A distance + amplitude + Z frame in an auxiliary buffer: parts 16, 16, 32 (floats), 8
// (confidence), image trailer to 80, Z chunk to 140. Copied into smaller buffers.
struct AuxCase
{
    friend void PrintTo(const AuxCase& c, std::ostream* os) { *os << "target " << c.target; }
    size_t target;
    // Expected size of each part in the target; a part that does not fit whole has size 0, not a
    // partial size.
    std::vector<uint64_t> sizes;
    bool chunks;
    // Compared only if `chunks` is true.
    size_t chunk_count;
};

class AuxCopy : public BufferLyr, public ::testing::WithParamInterface<AuxCase>
{
};

TEST_P(AuxCopy, DescribesTheConsumerBufferItLandedIn)
{
    const AuxCase& c = GetParam();
    auto aux = Make(400, true);
    Fill(*aux, {U16(TZA_ChannelIdDistance, 4, 2, Filled<uint16_t>(8, 1000)),
                U16(TZA_ChannelIdAmplitude, 4, 2, Filled<uint16_t>(8, 10)),
                S16(TZA_ChannelIdZ, 4, 2, Filled<int16_t>(8, 5))});
    // 16 + 16 + 32 + 8 bytes of parts make 72, the image trailer brings it to 80 and the 60-byte Z
    // chunk to 140.
    ASSERT_EQ(aux->Description().transfer.size_filled, 140u);
    auto target = Make(c.target);
    target->SetQueuedStatus(true);
    target->CopyFromAuxBuffer(aux.get());
    target->SetQueuedStatus(false);

    const FrameDescription_& d = target->Description();
    EXPECT_EQ(d.frame_id, 31u);
    EXPECT_EQ(d.part_count, 4u);
    EXPECT_TRUE(d.MultiPart());
    EXPECT_EQ(d.data_sizes, c.sizes);
    const uint8_t* own = static_cast<const uint8_t*>(target->GetContiguousBase());
    // Start of each part in the auxiliary buffer. With a 40-byte target, part 2 keeps its offset
    // 32 with size 0, while part 3 is clamped from 64 to 40.
    const uint64_t offsets[] = {0, 16, 32, 64};
    // Parts cut off lie at the end of the consumer's memory, never beyond it.
    for (uint32_t i = 0; i < d.part_count; ++i)
        EXPECT_EQ(d.data_bases[i], own + std::min<uint64_t>(offsets[i], c.target)) << "part " << i;
    EXPECT_EQ(d.chunk_present, c.chunks);
    if (c.chunks)
    {
        std::vector<GenTL::SINGLE_CHUNK_DATA> list;
        ASSERT_EQ(target->ParseChunkData(list), GenTL::GC_ERR_SUCCESS);
        EXPECT_EQ(list.size(), c.chunk_count);
        // The image chunk closes the list whether or not the Z chunk comes before it.
        EXPECT_EQ(list.back().ChunkID, 0xDEADBEEFu);
    }
}

// Each target sits at or just under a limit: 139 loses the Z chunk by one byte, 79 the image
// trailer too, and 71 the confidence, which ends at 72. At 8 even the first 16-byte part is
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Truncations, AuxCopy,
    ::testing::Values(AuxCase{140, {16, 16, 32, 8}, true, 2}, AuxCase{139, {16, 16, 32, 8}, true, 1},
                      AuxCase{80, {16, 16, 32, 8}, true, 1}, AuxCase{79, {16, 16, 32, 8}, false, 0},
                      AuxCase{71, {16, 16, 32, 0}, false, 0}, AuxCase{40, {16, 16, 0, 0}, false, 0},
                      AuxCase{8, {0, 0, 0, 0}, false, 0}),
    [](const ::testing::TestParamInfo<AuxCase>& info) { return "Target" + std::to_string(info.param.target); });

} // namespace
