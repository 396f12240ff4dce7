// Frames streamed through LyrTL.cti as a consumer sees them: scripted frames of a camera in
// single-frame mode (so that only they arrive) with every buffer and part answer, each
// buffer handling mode with a consumer that falls behind, start, stop and restart, a
// camera unplugged while streaming, a library that refuses frames back, and a stream file
// played past its end.

#include "LyrProducerSupport.h"
#include "ScriptedFrames.h"
#include "ScriptedStreamSupport.h"
#include "StreamRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace LyrFramesTest;
using namespace GenTL;

namespace
{
constexpr size_t BUFFER_SIZE = 4096;

TEST_F(ScriptedStream, MultiPartFrameAnswersPerPart)
{
    rig->Announce(2, BUFFER_SIZE);
    ASSERT_EQ(rig->Start(), GC_ERR_SUCCESS);
    Script(DistanceAmplitude(), 41);
    BUFFER_HANDLE b = rig->Next();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(rig->Info<uint64_t>(b, BUFFER_INFO_FRAMEID), 41u);
    EXPECT_EQ(rig->Info<size_t>(b, BUFFER_INFO_PAYLOADTYPE), size_t(PAYLOAD_TYPE_MULTI_PART));
    EXPECT_EQ(rig->Info<uint8_t>(b, BUFFER_INFO_IMAGEPRESENT), 0);
    // 16 bytes of distance, 16 of amplitude and 8 of confidence make 40; the other 8 are the chunk
    // trailer.
    EXPECT_EQ(rig->Info<size_t>(b, BUFFER_INFO_SIZE_FILLED), 48u);
    EXPECT_EQ(rig->Info<uint8_t>(b, BUFFER_INFO_IS_INCOMPLETE), 0);
    EXPECT_EQ(rig->Info<uint8_t>(b, BUFFER_INFO_CONTAINS_CHUNKDATA), 1);
    // Width belongs to a part here, so the whole buffer has none to report. The error text is read
    // straight after the failing call, before another failure can replace it.
    EXPECT_EQ(rig->InfoCode(b, BUFFER_INFO_WIDTH), GC_ERR_NO_DATA);
    EXPECT_EQ(consumer.GetLastError().text, "GetBufferInfo: width should be queried per-part for multi-part payload");
    EXPECT_EQ(rig->InfoCode(b, BUFFER_INFO_YPADDING), GC_ERR_NO_DATA);
    EXPECT_EQ(consumer.GetLastError().text, "GetBufferInfo: y-padding not available for multi-part payload");
    EXPECT_EQ(rig->InfoCode(b, BUFFER_INFO_TIMESTAMP_NS), GC_ERR_NOT_AVAILABLE);

    uint32_t parts = 0;
    ASSERT_EQ(rig->api.DSGetNumBufferParts(rig->stream, b, &parts), GC_ERR_SUCCESS);
    ASSERT_EQ(parts, 3u);
    // The parts lie back to back from the buffer's base: 4 x 2 pixels of two bytes take 16 bytes,
    // the one-byte confidence takes 8. Since only the last part is shorter, part p starts at base
    // + 16 * p, that is at 0, 16 and 32.
    const uint8_t* base = rig->Info<uint8_t*>(b, BUFFER_INFO_BASE);
    const uint64_t formats[] = {0x01100118, 0x01100118, 0x010800C6};
    const uint64_t purposes[] = {4, 5, 6};
    const size_t sizes[] = {16, 16, 8};
    for (uint32_t p = 0; p < parts; ++p)
    {
        EXPECT_EQ(rig->PartInfo<uint64_t>(b, p, BUFFER_PART_INFO_DATA_FORMAT), formats[p]);
        EXPECT_EQ(rig->PartInfo<uint64_t>(b, p, BUFFER_PART_INFO_DATA_PURPOSE_ID), purposes[p]);
        EXPECT_EQ(rig->PartInfo<size_t>(b, p, BUFFER_PART_INFO_DATA_SIZE), sizes[p]);
        EXPECT_EQ(rig->PartInfo<size_t>(b, p, BUFFER_PART_INFO_WIDTH), 4u);
        EXPECT_EQ(rig->PartInfo<uint8_t*>(b, p, BUFFER_PART_INFO_BASE), base + 16 * p);
    }
    // The first confidence byte, right after 32 bytes of distance and amplitude. 2920 / 292 is 10,
    // and 30 + 10 gives 40.
    EXPECT_EQ(base[32], 40) << "synthesized confidence 30 + 2920 / 292";
    uint8_t value[8];
    size_t size = sizeof value;
    INFO_DATATYPE type{};
    EXPECT_EQ(rig->api.DSGetBufferPartInfo(rig->stream, b, 3, BUFFER_PART_INFO_WIDTH, &type, value, &size),
              GC_ERR_INVALID_INDEX);

    size_t chunks = 0;
    ASSERT_EQ(rig->api.DSGetBufferChunkData(rig->stream, b, nullptr, &chunks), GC_ERR_SUCCESS);
    EXPECT_EQ(chunks, 1u);
}

// A lone amplitude channel is delivered as a plain image, so the buffer itself answers for size
// and pixel format and there are no parts to count. A Z channel brings a second chunk.
TEST_F(ScriptedStream, SinglePartAndZFrames)
{
    rig->Announce(2, BUFFER_SIZE);
    ASSERT_EQ(rig->Start(), GC_ERR_SUCCESS);
    Script({U16(TZA_ChannelIdAmplitude, 4, 2, Filled<uint16_t>(8, 9))}, 1);
    BUFFER_HANDLE b = rig->Next();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(rig->Info<size_t>(b, BUFFER_INFO_PAYLOADTYPE), size_t(PAYLOAD_TYPE_IMAGE));
    EXPECT_EQ(rig->Info<uint8_t>(b, BUFFER_INFO_IMAGEPRESENT), 1);
    EXPECT_EQ(rig->Info<size_t>(b, BUFFER_INFO_WIDTH), 4u);
    EXPECT_EQ(rig->Info<size_t>(b, BUFFER_INFO_HEIGHT), 2u);
    EXPECT_EQ(rig->Info<uint64_t>(b, BUFFER_INFO_PIXELFORMAT), 0x01100118u);
    uint32_t parts = 0;
    EXPECT_EQ(rig->api.DSGetNumBufferParts(rig->stream, b, &parts), GC_ERR_NO_DATA);
    rig->Requeue(b);

    Script({S16(TZA_ChannelIdZ, 2, 1, Bytes<int16_t>({-32768, 100}))}, 2);
    b = rig->Next();
    ASSERT_NE(b, nullptr);
    // Z samples arrive as 16-bit integers and leave as 4-byte floats: two pixels take 8 bytes,
    // plus 2 for one confidence byte each and 68 of chunk data.
    EXPECT_EQ(rig->Info<size_t>(b, BUFFER_INFO_SIZE_FILLED), 8u + 2u + 68u);
    std::vector<SINGLE_CHUNK_DATA> list(4);
    size_t count = list.size();
    ASSERT_EQ(rig->api.DSGetBufferChunkData(rig->stream, b, list.data(), &count), GC_ERR_SUCCESS);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(list[0].ChunkID, 0xF000BAAAu);
    EXPECT_EQ(list[1].ChunkID, 0xDEADBEEFu);
}

// With a single buffer, an empty frame that took it would leave none for frame 3, and Next would
// show the wrong frame id.
TEST_F(ScriptedStream, FrameWithoutUsableChannelsUsesNoBuffer)
{
    rig->Announce(1, BUFFER_SIZE);
    ASSERT_EQ(rig->Start(), GC_ERR_SUCCESS);
    // Frame 1 has channels, but neither gives a part: one is of a kind the producer does not
    // deliver, the other is a distance image of 0 x 0 pixels. Frame 2 has no channels at all.
    Script({Channel{0x40, 2, 1, 18, Bytes<uint16_t>({1, 2})}, U16(TZA_ChannelIdDistance, 0, 0, {})}, 1);
    Script({}, 2);
    Script(DistanceAmplitude(), 3);
    BUFFER_HANDLE b = rig->Next();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(rig->Info<uint64_t>(b, BUFFER_INFO_FRAMEID), 3u) << "the empty frames took no buffer";
    EXPECT_EQ(rig->StreamInfo<uint64_t>(STREAM_INFO_NUM_UNDERRUN), 0u);
}

// The frame needs 48 bytes, 40 of image data and 8 of trailer, so in a 40-byte buffer the images
// fit exactly and only the trailer is missing. The buffer is still delivered, flagged as too small
// and without chunk data.
TEST_F(ScriptedStream, TooSmallBufferReportsTheDataLargerThanIt)
{
    rig->Announce(1, 40); // room for the distance, the amplitude and the confidence, no trailer
    ASSERT_EQ(rig->Start(), GC_ERR_SUCCESS);
    Script(DistanceAmplitude(), 1);
    BUFFER_HANDLE b = rig->Next();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(rig->Info<uint8_t>(b, BUFFER_INFO_DATA_LARGER_THAN_BUFFER), 1);
    EXPECT_EQ(rig->Info<uint8_t>(b, BUFFER_INFO_CONTAINS_CHUNKDATA), 0);
    size_t chunks = 0;
    EXPECT_EQ(rig->api.DSGetBufferChunkData(rig->stream, b, nullptr, &chunks), GC_ERR_NO_DATA)
        << "pixel bytes are never parsed as a trailer";
}

// Ten frames for a consumer who takes none of them until the end, with two buffers. The
// next frame is scripted only once the previous one is dealt with, so that every mode's
// outcome is exact.
struct ModeCase
{
    // Also the suffix of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
    uint32_t mode;
    std::vector<uint64_t> delivered;
    uint64_t underrun;
};

// ScriptedStream is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BufferHandling : public ScriptedStream, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(BufferHandling, ConsumerFallingBehind)
{
    const ModeCase& c = GetParam();
    rig->SetHandlingMode(c.mode);
    rig->Announce(2, BUFFER_SIZE);
    ASSERT_EQ(rig->Start(), GC_ERR_SUCCESS);
    for (uint32_t k = 1; k <= 10; ++k)
    {
        Script(DistanceAmplitude(), k);
        // Started is checked first because the buffer counts still add up to 2 before the engine
        // has picked up frame k, which would end the wait too early.
        ASSERT_TRUE(StreamRig::Eventually([&] {
            if (Started() != k)
                return false;
            // Settled: every buffer with the engine or waiting for the consumer.
            return rig->StreamInfo<size_t>(STREAM_INFO_NUM_AWAIT_DELIVERY) +
                       rig->StreamInfo<size_t>(STREAM_INFO_NUM_QUEUED) ==
                   2;
        })) << "frame "
            << k;
    }
    std::vector<uint64_t> delivered;
    // No wait is needed, as the delivered frames are already waiting, and with nothing requeued
    // the loop ends after two buffers at most.
    while (BUFFER_HANDLE b = rig->Next(0))
        delivered.push_back(rig->Info<uint64_t>(b, BUFFER_INFO_FRAMEID));
    EXPECT_EQ(delivered, c.delivered);
    EXPECT_EQ(rig->StreamInfo<uint64_t>(STREAM_INFO_NUM_UNDERRUN), c.underrun);
    EXPECT_EQ(rig->StreamInfo<uint64_t>(STREAM_INFO_NUM_STARTED), 10u);
}

// In the first two modes frames 1 and 2 fill both buffers and 3 to 10 find none free, so 8 are
// lost. In NewestOnly frames 1 to 9 each give way to the next one, so only 10 is left and 9 are
// lost.
INSTANTIATE_TEST_SUITE_P(Modes, BufferHandling,
                         ::testing::Values(ModeCase{"OldestFirst", 0, {1, 2}, 8},
                                           ModeCase{"OldestFirstOverwrite", 1, {1, 2}, 8},
                                           // Each newer frame replaced the waiting one.
                                           ModeCase{"NewestOnly", 2, {10}, 9}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// The buffers are announced once, before the loop, so the second and third rounds can run only on
// what Stop has handed back.
TEST_F(ScriptedStream, StopHandsBackEveryBufferAndRestartStreamsAgain)
{
    rig->Announce(3, BUFFER_SIZE);
    for (uint32_t round = 0; round < 3; ++round)
    {
        ASSERT_EQ(rig->Start(), GC_ERR_SUCCESS) << "round " << round;
        EXPECT_EQ(rig->StreamInfo<size_t>(STREAM_INFO_NUM_QUEUED), 3u) << "scheduled with the camera";
        Script(DistanceAmplitude(), 100 + round);
        BUFFER_HANDLE b = rig->Next();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(rig->Info<uint64_t>(b, BUFFER_INFO_FRAMEID), 100u + round);
        EXPECT_EQ(rig->StreamInfo<size_t>(STREAM_INFO_NUM_QUEUED), 2u);
        rig->Requeue(b);
        EXPECT_EQ(rig->StreamInfo<size_t>(STREAM_INFO_NUM_QUEUED), 3u);
        ASSERT_EQ(rig->Stop(), GC_ERR_SUCCESS);
        EXPECT_EQ(rig->StreamInfo<size_t>(STREAM_INFO_NUM_QUEUED), 3u) << "back in the input pool";
    }
}

TEST_F(ScriptedStream, LibraryRefusingFramesBackDoesNotEndTheStream)
{
    rig->Announce(1, BUFFER_SIZE);
    ASSERT_EQ(rig->Start(), GC_ERR_SUCCESS);
    // The next two releases fail, one for each frame scripted below. Both frames stay out, so
    // refused_frames makes TearDown expect 2 frames and 4 channels more than at the start.
    ASSERT_EQ(TzaSimFailNextCalls("TZAfreeFrame", TZA_StatusInternalError, 2), TZA_StatusOk);
    refused_frames = 2;
    Script(DistanceAmplitude(), 1);
    BUFFER_HANDLE b = rig->Next();
    ASSERT_NE(b, nullptr);
    // The only buffer must go back, or frame 2 would have none to land in.
    rig->Requeue(b);
    Script(DistanceAmplitude(), 2);
    b = rig->Next();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(rig->Info<uint64_t>(b, BUFFER_INFO_FRAMEID), 2u);
    ASSERT_EQ(TzaSimFailNextCalls("TZAfreeFrame", TZA_StatusOk, 0), TZA_StatusOk);
}

// ---- Live cameras ----

TEST(LiveStream, UnpluggedCameraDuringAcquisitionStopsCleanly)
{
    LyrSupport::ConfigureWorld("bus=usb,type=0x0201,delay=0,unpaced=1", "");
    const TzaSimLiveObjects before = LiveObjects();
    LyrSupport::LyrConsumer consumer;
    consumer.UpdateDevices(500);
    StreamRig rig(consumer, LyrSupport::USB_CAMERA_ID);
    rig.Announce(3, 200000);
    ASSERT_EQ(rig.Start(), GC_ERR_SUCCESS);
    BUFFER_HANDLE b = rig.Next();
    ASSERT_NE(b, nullptr);
    rig.Requeue(b);
    ASSERT_EQ(TzaSimSetConnected(0, 0), TZA_StatusOk);
    // Whatever was under way is delivered; then nothing more comes.
    while (rig.Next(300) != nullptr)
    {
    }
    // Read after the drain, so frames under way at the unplugging are already counted; a later
    // rise would mean a frame from a camera that is gone.
    const uint64_t started = rig.StreamInfo<uint64_t>(STREAM_INFO_NUM_STARTED);
    EXPECT_EQ(rig.Next(200), nullptr);
    EXPECT_EQ(rig.StreamInfo<uint64_t>(STREAM_INFO_NUM_STARTED), started);
    EXPECT_EQ(rig.Stop(), GC_ERR_SUCCESS);
    ExpectEveryFrameGivenBack(before);
}

// Seven frames from a file of three: the fourth and the seventh start the second and third pass,
// and the counter must still rise there although the recording begins again.
TEST(LiveStream, StreamFilePlaysOnPastItsEnd)
{
    LyrSupport::ScopedWorkingDirectory cwd;
    LyrSupport::ConfigureWorld("bus=usb,type=0x0101,delay=0", "");
    LyrSupport::RecordStreamFile(cwd.Path() + "/three.vlkstream", 3);
    const TzaSimLiveObjects before = LiveObjects();
    LyrSupport::LyrConsumer consumer;
    std::string file_device;
    for (const std::string& id : consumer.UpdateDevices(500))
        if (id.find("(three.vlkstream)") != std::string::npos)
            file_device = id;
    ASSERT_FALSE(file_device.empty());
    StreamRig rig(consumer, file_device);
    rig.Announce(2, 4096);
    ASSERT_EQ(rig.Start(), GC_ERR_SUCCESS);
    uint64_t previous = 0;
    for (int i = 0; i < 7; ++i)
    {
        BUFFER_HANDLE b = rig.Next();
        ASSERT_NE(b, nullptr) << "frame " << i;
        const uint64_t id = rig.Info<uint64_t>(b, BUFFER_INFO_FRAMEID);
        if (i > 0)
        {
            EXPECT_GT(id, previous) << "the counters go on above the recorded ones";
        }
        previous = id;
        uint32_t parts = 0;
        EXPECT_EQ(rig.api.DSGetNumBufferParts(rig.stream, b, &parts), GC_ERR_SUCCESS);
        EXPECT_EQ(parts, 3u);
        rig.Requeue(b);
    }
    EXPECT_EQ(rig.Stop(), GC_ERR_SUCCESS);
    ExpectEveryFrameGivenBack(before);
}

} // namespace

namespace
{
// A finite acquisition ends by itself after its frames; the camera goes on delivering,
// and every frame fetched after the end still goes back to the library.
TEST(LiveStream, FiniteAcquisitionEndsAndGivesEveryFrameBack)
{
    LyrSupport::ConfigureWorld("bus=usb,type=0x0201,delay=0,unpaced=1", "");
    const TzaSimLiveObjects before = LiveObjects();
    {
        LyrSupport::LyrConsumer consumer;
        consumer.UpdateDevices(500);
        StreamRig rig(consumer, LyrSupport::USB_CAMERA_ID);
        rig.Announce(2, 200000);
        // Calls the export itself because Start asks for an endless acquisition; 3 is the number
        // of frames to acquire.
        ASSERT_EQ(rig.api.DSStartAcquisition(rig.stream, ACQ_START_FLAGS_DEFAULT, 3), GC_ERR_SUCCESS);
        for (int i = 0; i < 3; ++i)
        {
            BUFFER_HANDLE b = rig.Next();
            ASSERT_NE(b, nullptr);
            rig.Requeue(b);
        }
        // Both buffers are queued again, so the silence comes from the frame limit and not from a
        // lack of buffers.
        EXPECT_EQ(rig.Next(100), nullptr);
        EXPECT_EQ(rig.Stop(), GC_ERR_SUCCESS);
        ExpectEveryFrameGivenBack(before);
    }
    ExpectEveryFrameGivenBack(before);
}
} // namespace

namespace
{
// NewestOnly with an auxiliary buffer and a consumer that keeps its only buffer: the newer
// frame lands in the auxiliary buffer and is copied over the waiting one, which must then
// describe that frame within its own memory.
TEST_F(ScriptedStream, FrameCopiedFromAnAuxiliaryBufferDescribesTheConsumerBuffer)
{
    // Both registers are written before Start. The auxiliary buffer gives the engine somewhere to
    // put frame 2 while the only announced buffer waits with frame 1.
    rig->SetHandlingMode(2);
    rig->SetAuxiliaryBufferCount(1);
    rig->Announce(1, BUFFER_SIZE);
    ASSERT_EQ(rig->Start(), GC_ERR_SUCCESS);
    Script(DistanceAmplitude(), 1);
    // Frame 1 has to be under way before frame 2 is scripted, so that there is a waiting frame for
    // the newer one to replace.
    ASSERT_TRUE(StreamRig::Eventually([&] { return Started() == 1; }));
    // The layout differs from frame 1, whose parts start at 0, 16 and 32, so offsets left over
    // from it would show.
    Script(
        {S16(TZA_ChannelIdZ, 2, 1, Bytes<int16_t>({5, 6})), U16(TZA_ChannelIdAmplitude, 2, 1, Bytes<uint16_t>({0, 0}))},
        2);
    // Settled once the copy has replaced the first frame, which counts it as lost.
    ASSERT_TRUE(StreamRig::Eventually(
        [&] { return Started() == 2 && rig->StreamInfo<uint64_t>(STREAM_INFO_NUM_UNDERRUN) == 1; }));
    BUFFER_HANDLE b = rig->Next(0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(rig->Next(0), nullptr);
    EXPECT_EQ(rig->Info<uint64_t>(b, BUFFER_INFO_FRAMEID), 2u);
    const uint8_t* base = rig->Info<uint8_t*>(b, BUFFER_INFO_BASE);
    uint32_t parts = 0;
    ASSERT_EQ(rig->api.DSGetNumBufferParts(rig->stream, b, &parts), GC_ERR_SUCCESS);
    ASSERT_EQ(parts, 3u);
    // Two Z floats take 8 bytes and two 16-bit amplitudes 4, which puts the confidence at 12. The
    // addresses must lie in the consumer's buffer, not in the auxiliary one the frame first landed
    // in.
    const size_t offsets[] = {0, 8, 12};
    for (uint32_t p = 0; p < parts; ++p)
        EXPECT_EQ(rig->PartInfo<uint8_t*>(b, p, BUFFER_PART_INFO_BASE), base + offsets[p]) << "part " << p;
    // The Z sample 5 must read back as 5.0f, which shows that the pixels were copied along with
    // the description.
    float z0 = 0;
    std::memcpy(&z0, base, sizeof z0);
    EXPECT_EQ(z0, 5.0f);
    std::vector<SINGLE_CHUNK_DATA> list(4);
    size_t count = list.size();
    ASSERT_EQ(rig->api.DSGetBufferChunkData(rig->stream, b, list.data(), &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 2u);
}
} // namespace
