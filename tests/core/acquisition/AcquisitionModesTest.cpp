// The three buffer handling modes against a consumer that keeps up, falls behind or
// pauses: exactly which buffer carries which frame to the consumer, which frames are
// overwritten or dropped, which buffers go back to the engine, and the counters.

#include "AcquisitionTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace StreamTest;

namespace
{
constexpr int AUX = -1; // an auxiliary buffer in a list of buffer indices

struct Taken
{
    int buffer;     // index in announce order
    uint64_t frame; // the frame it carries
};

bool operator==(const Taken& a, const Taken& b)
{
    return a.buffer == b.buffer && a.frame == b.frame;
}

std::ostream& operator<<(std::ostream& out, const Taken& t)
{
    return out << "{buffer " << t.buffer << ", frame " << t.frame << "}";
}

// Script steps: f = the producer fills the next frame (numbered from 1) and the engine
// thread deals with it; t = the consumer takes an entry and keeps the buffer; k = takes
// one and queues it again at once; n = finds no entry waiting.
struct ModeCase
{
    const char* name;
    uint32_t mode;
    uint32_t aux_buffers;
    const char* script;
    std::vector<Taken> taken;
    uint64_t underrun;            // frames dropped or overwritten by the framework
    uint64_t delivered_to_output; // blocks of this acquisition counted in the output queue
    uint64_t producer_drops;      // frames that found no scheduled buffer
    std::vector<int> scheduled;   // what the engine holds at the end, oldest first
    // The first buffers, flushed from the input pool into the output queue before the
    // start: they wait there without data, the others are queued for the engine.
    size_t waiting_before_start = 0;
};

// clang-format off
const ModeCase mode_cases[] = {
    {"OldestFirst, consumer keeps up", BUFHMODE_OLDEST_FIRST, 0, "fkfkfk", {{0, 1}, {1, 2}, {2, 3}}, 0, 3, 0,
     {0, 1, 2}},
    {"OldestFirst, consumer falls behind", BUFHMODE_OLDEST_FIRST, 0, "ffffttt", {{0, 1}, {1, 2}, {2, 3}}, 0, 3, 1,
     {}},
    {"OldestFirst, consumer pauses", BUFHMODE_OLDEST_FIRST, 0, "fkffffkkkfk",
     {{0, 1}, {1, 2}, {2, 3}, {0, 4}, {1, 6}}, 0, 5, 1, {2, 0, 1}},
    {"OldestFirst with an auxiliary buffer, consumer falls behind", BUFHMODE_OLDEST_FIRST, 1, "fffffttt",
     {{0, 1}, {1, 2}, {2, 3}}, 2, 3, 0, {AUX}},
    {"OldestFirstOverwrite, consumer keeps up", BUFHMODE_OLDEST_FIRST_OVERWRITE, 0, "fkfkfk",
     {{0, 1}, {1, 2}, {2, 3}}, 0, 3, 0, {0, 1, 2}},
    {"OldestFirstOverwrite, consumer falls behind", BUFHMODE_OLDEST_FIRST_OVERWRITE, 0, "ffffttt",
     {{0, 1}, {1, 2}, {2, 3}}, 0, 3, 1, {}},
    {"OldestFirstOverwrite with an auxiliary buffer, consumer falls behind", BUFHMODE_OLDEST_FIRST_OVERWRITE, 1,
     "fffffttt", {{2, 3}, {0, 4}, {1, 5}}, 2, 3, 0, {AUX}},
    {"OldestFirstOverwrite with an auxiliary buffer, consumer pauses", BUFHMODE_OLDEST_FIRST_OVERWRITE, 1,
     "fkfffffkkkffk", {{0, 1}, {1, 4}, {0, 5}, {2, 6}, {1, 8}}, 3, 5, 0, {0, 2, AUX, 1}},
    {"NewestOnly, consumer keeps up", BUFHMODE_NEWEST_ONLY, 0, "fkfkfk", {{0, 1}, {1, 2}, {2, 3}}, 0, 3, 0,
     {0, 1, 2}},
    {"NewestOnly, consumer falls behind", BUFHMODE_NEWEST_ONLY, 0, "fffftnn", {{0, 4}}, 3, 1, 0, {1, 2}},
    {"NewestOnly with an auxiliary buffer, consumer falls behind", BUFHMODE_NEWEST_ONLY, 1, "ffffft", {{0, 5}}, 4,
     1, 0, {1, AUX, 2}},
    {"NewestOnly, consumer pauses", BUFHMODE_NEWEST_ONLY, 0, "fkfffkfk", {{0, 1}, {0, 4}, {1, 5}}, 2, 3, 0,
     {2, 0, 1}},
    // The auxiliary frame goes into the oldest entry and hands back the two others.
    {"NewestOnly with an auxiliary buffer and three entries waiting", BUFHMODE_NEWEST_ONLY, 1, "ftn", {{0, 1}}, 3,
     1, 0, {AUX, 1, 2}, 3},
};
// clang-format on

class AcquisitionModesTest : public StreamFixture
{
protected:
    int IndexOf(const GenTLBuffer* buffer) const
    {
        for (size_t i = 0; i < handles.size(); ++i)
            if (BufferFromOwnHandle(handles[i]) == buffer)
                return static_cast<int>(i);
        EXPECT_TRUE(buffer->IsAuxiliary()) << "only auxiliary buffers are not announced";
        return AUX;
    }

    std::vector<BUFFER_HANDLE> handles;
};

TEST_F(AcquisitionModesTest, EachModeDeliversOverwritesAndDropsExactlyAsSpecified)
{
    for (const ModeCase& c : mode_cases)
    {
        SCOPED_TRACE(c.name);
        CloseStream();
        OpenStream();
        handles = AllocMany(3);
        QueueAll({handles.begin(), handles.begin() + c.waiting_before_start});
        ASSERT_EQ(stream->FlushQueue(ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
        QueueAll({handles.begin() + c.waiting_before_start, handles.end()});
        ASSERT_EQ(stream->SetBufferHandlingMode(c.mode), GC_ERR_SUCCESS);
        ASSERT_EQ(stream->SetNumAuxBuffers(c.aux_buffers), GC_ERR_SUCCESS);
        ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);

        uint64_t frame = 0;
        std::vector<Taken> taken;
        for (const char* step = c.script; *step != '\0'; ++step)
        {
            SCOPED_TRACE(testing::Message() << "step " << (step - c.script) << " '" << *step << "'");
            switch (*step)
            {
            case 'f': FillAndSettle(++frame); break;
            case 't':
            case 'k':
            {
                const BUFFER_HANDLE h = Take();
                ASSERT_NE(h, nullptr);
                const uint64_t carried = BufferInfo<uint64_t>(h, BUFFER_INFO_FRAMEID);
                EXPECT_EQ(Buf(h)->StampInMemory(), carried) << "data and metadata of one frame";
                EXPECT_EQ(BufferInfo<size_t>(h, BUFFER_INFO_DATA_SIZE), 64u);
                taken.push_back({IndexOf(Buf(h)), carried});
                if (*step == 'k')
                {
                    ASSERT_EQ(stream->QueueBuffer(h), GC_ERR_SUCCESS);
                }
                break;
            }
            case 'n':
            {
                GC_ERROR result = GC_ERR_SUCCESS;
                EXPECT_EQ(Take(0, &result), nullptr);
                EXPECT_EQ(result, GC_ERR_TIMEOUT);
                break;
            }
            default: FAIL() << "unknown script step";
            }
        }

        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(InfoU64(STREAM_INFO_NUM_UNDERRUN), c.underrun);
        EXPECT_EQ(stream->GetNumDeliveredToOutput(), c.delivered_to_output);
        EXPECT_EQ(InfoU64(STREAM_INFO_NUM_DELIVERED), c.taken.size());
        EXPECT_EQ(InfoSize(STREAM_INFO_NUM_AWAIT_DELIVERY), 0u);
        EXPECT_EQ(stream->ProducerDrops(), c.producer_drops);
        std::vector<int> scheduled;
        for (const GenTLBuffer* buffer : stream->Scheduled())
            scheduled.push_back(IndexOf(buffer));
        EXPECT_EQ(scheduled, c.scheduled);
        EXPECT_TRUE(stream->IsStreaming()) << "an unlimited acquisition never stops by itself";
        ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    }
}

TEST_F(AcquisitionModesTest, WithEveryBufferWaitingAnAuxiliaryFrameKeepsTheQueueLength)
{
    handles = AllocMany(2);
    QueueAll(handles);
    ASSERT_EQ(stream->SetBufferHandlingMode(BUFHMODE_OLDEST_FIRST_OVERWRITE), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->SetNumAuxBuffers(1), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
    FillAndSettle(1);
    FillAndSettle(2);
    for (uint64_t frame = 3; frame < 10; ++frame)
    {
        FillAndSettle(frame);
        EXPECT_EQ(InfoSize(STREAM_INFO_NUM_AWAIT_DELIVERY), 2u);
        EXPECT_EQ(InfoU64(STREAM_INFO_NUM_UNDERRUN), frame - 2);
    }
    // The two newest frames wait, oldest first, in the consumer's own buffers.
    const BUFFER_HANDLE first = Take();
    const BUFFER_HANDLE second = Take();
    EXPECT_EQ(BufferInfo<uint64_t>(first, BUFFER_INFO_FRAMEID), 8u);
    EXPECT_EQ(BufferInfo<uint64_t>(second, BUFFER_INFO_FRAMEID), 9u);
    EXPECT_NE(first, second);
}

TEST_F(AcquisitionModesTest, OutputQueueThatRefusesAFrameDropsItAndKeepsTheBuffer)
{
    handles = AllocMany(2);
    QueueAll(handles);
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
    stream->output_queue_refuses = true;
    FillAndSettle(1);
    EXPECT_EQ(InfoU64(STREAM_INFO_NUM_UNDERRUN), 1u);
    EXPECT_EQ(InfoSize(STREAM_INFO_NUM_AWAIT_DELIVERY), 0u);
    // The buffer went back to the engine, behind the other one.
    const std::vector<GenTLBuffer*> expected = {Buf(handles[1]), Buf(handles[0])};
    EXPECT_EQ(stream->Scheduled(), expected);
    EXPECT_TRUE(Buf(handles[0])->IsQueued());
    EXPECT_TRUE(Buf(handles[0])->IsScheduled());

    stream->output_queue_refuses = false;
    FillAndSettle(2);
    EXPECT_EQ(Take(), handles[1]);
}

// The engine thread takes no stream lock: it delivers, overwrites and hands back while a
// consumer thread holds that lock (a wait for it would never end here).
TEST_F(AcquisitionModesTest, EngineThreadNeverWaitsForTheStreamLock)
{
    for (uint32_t mode : {BUFHMODE_OLDEST_FIRST, BUFHMODE_OLDEST_FIRST_OVERWRITE, BUFHMODE_NEWEST_ONLY})
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        CloseStream();
        OpenStream();
        handles = AllocMany(2);
        QueueAll(handles);
        ASSERT_EQ(stream->SetBufferHandlingMode(mode), GC_ERR_SUCCESS);
        ASSERT_EQ(stream->SetNumAuxBuffers(1), GC_ERR_SUCCESS);
        ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
        stream->Lock();
        for (uint64_t frame = 1; frame <= 5; ++frame)
        {
            ASSERT_NE(stream->Fill(frame), nullptr);
            EXPECT_TRUE(stream->Settle(2s)) << "frame " << frame;
        }
        stream->Unlock();
        ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    }
}

// Entries that wait in the output queue from before the start (flushed there from the
// input pool) were never counted by this acquisition; handing them back must not take
// the count below zero, which would end a limited acquisition at once.
TEST_F(AcquisitionModesTest, HandedBackEntriesNeverTakeTheDeliveredCountBelowZero)
{
    handles = AllocMany(4);
    ASSERT_EQ(stream->QueueBuffer(handles[0]), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->QueueBuffer(handles[1]), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->FlushQueue(ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->QueueBuffer(handles[2]), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->QueueBuffer(handles[3]), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->SetBufferHandlingMode(BUFHMODE_NEWEST_ONLY), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, 2), GC_ERR_SUCCESS);

    FillAndSettle(1); // replaces the two old entries
    EXPECT_EQ(stream->GetNumDeliveredToOutput(), 1u);
    EXPECT_EQ(InfoU64(STREAM_INFO_NUM_UNDERRUN), 2u);
    EXPECT_TRUE(stream->IsStreaming()) << "one of two buffers acquired";

    EXPECT_EQ(Take(), handles[2]);
    FillAndSettle(2);
    EXPECT_EQ(stream->GetNumDeliveredToOutput(), 2u);
    EXPECT_FALSE(stream->IsStreaming()) << "the second buffer ends the acquisition";
    EXPECT_TRUE(stream->StopStreamCalledByEngine());
}

} // namespace
