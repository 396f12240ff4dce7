// Frames that land in an auxiliary buffer and are copied over a buffer waiting for a
// consumer who keeps every buffer it is given: in each handling mode that copies, the
// waiting buffer must then describe the newer frame within its own memory, also when it
// is too small for the frame. The consumer's buffers are heap blocks of their exact size,
// so that a query reading past one is caught by the address sanitizer. Beside them the
// stream's own auxiliary buffers stay out of the consumer's queued count.

#include "LyrProducerSupport.h"
#include "ScriptedFrames.h"
#include "ScriptedStreamSupport.h"
#include "StreamRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using namespace LyrFramesTest;
using namespace GenTL;

namespace
{
constexpr size_t LARGE = 4096;
constexpr uint32_t IMAGE_CHUNK = 0xDEADBEEF;
constexpr uint32_t Z_CHUNK = 0xF000BAAA;

// The frame copied out of the auxiliary buffer: Z (float, 8 bytes at 0), amplitude (4 at
// 8), synthesized confidence (2 at 12), the image trailer (to 22), the Z chunk (to 82).
constexpr size_t NEWER_FRAME_SIZE = 82;
constexpr size_t PART_OFFSETS[] = {0, 8, 12};
constexpr size_t IMAGE_DATA_SIZE = 14;

// Which waiting buffer the third frame is copied over. The camera fills the scheduled
// buffers oldest first, the auxiliary one last: the first two frames take the two
// consumer buffers, the third the auxiliary buffer. OldestFirstOverwrite copies it over
// the oldest waiting buffer (the first); NewestOnly has handed the first back for the
// second frame and copies over the only one waiting (the second).
struct ModeCase
{
    const char* name;
    friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
    uint32_t mode;
    size_t target;
    uint64_t underrun; // the frames replaced by newer ones
};

// A consumer buffer of `size` bytes as the copy target, and what the copy leaves of the
// newer frame in it.
struct CutCase
{
    const char* name;
    friend void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }
    size_t size;
    std::vector<size_t> part_sizes;
    size_t chunks; // 0: the image trailer was cut
};

const ModeCase MODES[] = {{"OldestFirstOverwrite", 1, 0, 1}, {"NewestOnly", 2, 1, 2}};

const CutCase CUTS[] = {
    {"WholeFrame", NEWER_FRAME_SIZE, {8, 4, 2}, 2},
    {"ZChunkCut", 60, {8, 4, 2}, 1},
    {"EndsWithTheImageTrailer", 22, {8, 4, 2}, 1},
    {"ImageTrailerCut", 21, {8, 4, 2}, 0},
    {"ConfidenceCut", 13, {8, 4, 0}, 0},
    {"OnlyZFits", 8, {8, 0, 0}, 0},
    {"NoPartFits", 4, {0, 0, 0}, 0},
};

class AuxiliaryCopy : public ScriptedStream, public ::testing::WithParamInterface<std::tuple<ModeCase, CutCase>>
{
protected:
    // A consumer-owned buffer of exactly `size` bytes, announced and queued.
    BUFFER_HANDLE AnnounceOwn(size_t size)
    {
        memory.emplace_back(new uint8_t[size]);
        BUFFER_HANDLE b = nullptr;
        EXPECT_EQ(rig->api.DSAnnounceBuffer(rig->stream, memory.back().get(), size, nullptr, &b), GC_ERR_SUCCESS);
        EXPECT_EQ(rig->api.DSQueueBuffer(rig->stream, b), GC_ERR_SUCCESS);
        rig->buffers.push_back(b);
        return b;
    }
    // Frame k is dealt with: each of the consumer's two buffers is with the camera or
    // waiting for the consumer, and each frame so far waits or was counted as lost (the
    // consumer fetches none until the end).
    void AwaitSettled(uint64_t k)
    {
        ASSERT_TRUE(StreamRig::Eventually([&] {
            const size_t waiting = rig->StreamInfo<size_t>(STREAM_INFO_NUM_AWAIT_DELIVERY);
            return Started() == k && waiting + rig->StreamInfo<size_t>(STREAM_INFO_NUM_QUEUED) == 2 &&
                   waiting + rig->StreamInfo<uint64_t>(STREAM_INFO_NUM_UNDERRUN) == k;
        })) << "frame "
            << k;
    }

    // Released after the stream (TearDown) has revoked the buffers.
    std::vector<std::unique_ptr<uint8_t[]>> memory;
};

TEST_P(AuxiliaryCopy, WaitingBufferDescribesTheNewerFrameWithinItsOwnMemory)
{
    const ModeCase& mode = std::get<0>(GetParam());
    const CutCase& cut = std::get<1>(GetParam());
    rig->SetHandlingMode(mode.mode);
    rig->SetAuxiliaryBufferCount(1);
    BUFFER_HANDLE own[2] = {};
    for (size_t i = 0; i < 2; ++i)
        own[i] = AnnounceOwn(i == mode.target ? cut.size : LARGE);
    const uint8_t* mem = memory[mode.target].get();
    ASSERT_EQ(rig->Start(), GC_ERR_SUCCESS);
    EXPECT_EQ(rig->StreamInfo<size_t>(STREAM_INFO_NUM_QUEUED), 2u) << "the auxiliary buffer is not the consumer's";

    // The older frames are of another shape, so that anything left of them shows.
    Script(DistanceAmplitude(), 11);
    ASSERT_NO_FATAL_FAILURE(AwaitSettled(1));
    Script(DistanceAmplitude(), 12);
    ASSERT_NO_FATAL_FAILURE(AwaitSettled(2));
    Script(
        {S16(TZA_ChannelIdZ, 2, 1, Bytes<int16_t>({5, 6})), U16(TZA_ChannelIdAmplitude, 2, 1, Bytes<uint16_t>({0, 0}))},
        13);
    ASSERT_NO_FATAL_FAILURE(AwaitSettled(3));
    EXPECT_EQ(rig->StreamInfo<uint64_t>(STREAM_INFO_NUM_UNDERRUN), mode.underrun);

    BUFFER_HANDLE b = nullptr;
    while (BUFFER_HANDLE next = rig->Next(0))
        b = next;
    ASSERT_EQ(b, own[mode.target]) << "the copy target comes last";
    EXPECT_EQ(rig->Info<uint64_t>(b, BUFFER_INFO_FRAMEID), 13u);
    EXPECT_EQ(rig->Info<const uint8_t*>(b, BUFFER_INFO_BASE), mem);

    const size_t filled = std::min(cut.size, NEWER_FRAME_SIZE);
    const bool truncated = cut.size < NEWER_FRAME_SIZE;
    EXPECT_EQ(rig->Info<size_t>(b, BUFFER_INFO_SIZE_FILLED), filled);
    EXPECT_EQ(rig->Info<size_t>(b, BUFFER_INFO_DATA_SIZE), filled);
    EXPECT_EQ(rig->Info<uint8_t>(b, BUFFER_INFO_DATA_LARGER_THAN_BUFFER), truncated ? 1 : 0);
    EXPECT_EQ(rig->Info<uint8_t>(b, BUFFER_INFO_IS_INCOMPLETE), truncated ? 1 : 0);

    uint32_t parts = 0;
    ASSERT_EQ(rig->api.DSGetNumBufferParts(rig->stream, b, &parts), GC_ERR_SUCCESS);
    ASSERT_EQ(parts, 3u);
    for (uint32_t p = 0; p < parts; ++p)
    {
        const uint8_t* base = rig->PartInfo<const uint8_t*>(b, p, BUFFER_PART_INFO_BASE);
        const size_t size = rig->PartInfo<size_t>(b, p, BUFFER_PART_INFO_DATA_SIZE);
        EXPECT_EQ(size, cut.part_sizes[p]) << "part " << p;
        EXPECT_TRUE(base >= mem && base <= mem + cut.size && size <= size_t(mem + cut.size - base))
            << "part " << p << " lies outside the consumer's memory";
        if (size != 0)
        {
            EXPECT_EQ(base, mem + PART_OFFSETS[p]) << "part " << p;
        }
    }
    if (cut.part_sizes[0] != 0)
    {
        float z0 = 0;
        std::memcpy(&z0, mem, sizeof z0);
        EXPECT_EQ(z0, 5.0f) << "the newer frame's data was copied";
    }

    EXPECT_EQ(rig->Info<uint8_t>(b, BUFFER_INFO_CONTAINS_CHUNKDATA), cut.chunks != 0 ? 1 : 0);
    std::vector<SINGLE_CHUNK_DATA> list(4);
    size_t count = list.size();
    const GC_ERROR chunk_status = rig->api.DSGetBufferChunkData(rig->stream, b, list.data(), &count);
    if (cut.chunks == 0)
    {
        EXPECT_EQ(chunk_status, GC_ERR_NO_DATA) << "cut bytes are never parsed as a trailer";
        EXPECT_EQ(consumer.GetLastError().text, "GetBufferChunkData: no valid chunk data in the buffer");
        return;
    }
    ASSERT_EQ(chunk_status, GC_ERR_SUCCESS);
    ASSERT_EQ(count, cut.chunks);
    for (size_t i = 0; i < count; ++i)
    {
        EXPECT_GE(list[i].ChunkOffset, 0) << "chunk " << i;
        EXPECT_LE(uint64_t(list[i].ChunkOffset) + list[i].ChunkLength, filled) << "chunk " << i;
    }
    // The list runs from the last chunk to the first, which is the image.
    EXPECT_EQ(list[0].ChunkID, count == 2 ? Z_CHUNK : IMAGE_CHUNK);
    EXPECT_EQ(list[count - 1].ChunkID, IMAGE_CHUNK);
    EXPECT_EQ(list[count - 1].ChunkOffset, 0);
    EXPECT_EQ(list[count - 1].ChunkLength, IMAGE_DATA_SIZE);
}

INSTANTIATE_TEST_SUITE_P(ModesAndCuts, AuxiliaryCopy,
                         ::testing::Combine(::testing::ValuesIn(MODES), ::testing::ValuesIn(CUTS)),
                         [](const ::testing::TestParamInfo<AuxiliaryCopy::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A live camera keeps the acquisition thread taking buffers from the camera's queue while
// the consumer asks for the count: however the buffers move, the count holds only the
// consumer's buffers, never the auxiliary ones scheduled beside them.
TEST(LiveAuxiliaryStream, QueuedCountHoldsOnlyTheConsumersBuffersWhileFramesArrive)
{
    LyrSupport::ConfigureWorld("bus=usb,type=0x0201,delay=0,unpaced=1", "");
    const TzaSimLiveObjects before = LiveObjects();
    LyrSupport::LyrConsumer consumer;
    consumer.UpdateDevices(500);
    StreamRig rig(consumer, LyrSupport::USB_CAMERA_ID);
    rig.SetAuxiliaryBufferCount(2);
    rig.Announce(2, 200000);
    ASSERT_EQ(rig.Start(), GC_ERR_SUCCESS);
    for (int i = 0; i < 50; ++i)
    {
        const BUFFER_HANDLE b = rig.Next();
        ASSERT_NE(b, nullptr) << "frame " << i;
        EXPECT_LE(rig.StreamInfo<size_t>(STREAM_INFO_NUM_QUEUED), 1u) << "the other buffer at most; frame " << i;
        rig.Requeue(b);
        EXPECT_LE(rig.StreamInfo<size_t>(STREAM_INFO_NUM_QUEUED), 2u) << "frame " << i;
    }
    EXPECT_EQ(rig.Stop(), GC_ERR_SUCCESS);
    ExpectEveryFrameGivenBack(before);
}

} // namespace
