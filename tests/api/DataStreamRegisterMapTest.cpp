// The DataStream's register map through its port: the registers that mirror the stream's
// state, the settings that are checked and frozen while acquiring, the register-streaming
// bracket, and what each buffer handling mode leaves for a consumer that does not fetch.

#include "DataStreamTestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using namespace DataStreamTest;

// Drives a data stream's registers through GCReadPort and GCWritePort and compares the answers
// with what the stream does when it is started, filled, stopped and reopened. The constants are
// the addresses the tests read and write, and the small helpers add signed access and a read that
// reports just its code. The tests share the fixture's open stream, so each one announces and
// queues its own buffers before it starts an acquisition. A refusal is checked by both its code
// and the thread's last error text, which has to be read before another call can replace it.
constexpr uint64_t STREAM_ID = 0x00000000;
constexpr uint64_t ANNOUNCED_BUFFER_COUNT = 0x10000000;
constexpr uint64_t ANNOUNCE_BUFFER_MINIMUM = 0x10000004;
constexpr uint64_t BUFFER_HANDLING_MODE = 0x10000008;
constexpr uint64_t ACQUISITION_ACTIVE = 0x1000000C;
constexpr uint64_t MODIFIES_PAYLOAD = 0x10000010;
constexpr uint64_t PAYLOAD_SIZE = 0x10000014;
constexpr uint64_t SCHED_POLICY_IMPL = 0x20000000;
constexpr uint64_t SCHED_POLICY = 0x20000004;
constexpr uint64_t PRIORITY = 0x20000008;
constexpr uint64_t APPLY_PRIORITY = 0x2000000C;
constexpr uint64_t AUX_BUFFER_COUNT = 0x20000010;
constexpr uint64_t MAGIC_READ_ZERO = 0x0F000000;
constexpr uint64_t PERSISTENCE_START = 0x0E000000;
constexpr uint64_t PERSISTENCE_END = 0x0E000004;
constexpr uint64_t REGISTERS_STREAMING_START = 0x0E000008;
constexpr uint64_t REGISTERS_STREAMING_END = 0x0E00000C;

class DataStreamRegisterMapTest : public DataStreamFixture
{
protected:
    // Gives the bare result of a four-byte read and drops the value, for reads that are expected
    // to fail.
    GC_ERROR ReadCode(uint64_t address)
    {
        uint32_t value = 0;
        size_t size = sizeof value;
        return api.GCReadPort(stream, address, &value, &size);
    }
    int32_t ReadI32(uint64_t address)
    {
        // Starts at -1 so that a read which fails without writing cannot pass for the 0 the
        // scheduling test expects.
        int32_t value = -1;
        size_t size = sizeof value;
        EXPECT_EQ(api.GCReadPort(stream, address, &value, &size), GC_ERR_SUCCESS) << std::hex << address;
        return value;
    }
    GC_ERROR WriteI32(uint64_t address, int32_t value)
    {
        size_t size = sizeof value;
        return api.GCWritePort(stream, address, &value, &size);
    }
};

TEST_F(DataStreamRegisterMapTest, RegistersMirrorTheStreamAndRefuseTheWrongDirection)
{
    // The two buffers are what ANNOUNCED_BUFFER_COUNT must show below. Nothing is queued or
    // started, so the other numbers are those of an idle stream.
    AnnounceMany(2, 64);
    EXPECT_EQ(ReadString(stream, STREAM_ID, 128), "cam1 0");
    const std::pair<uint64_t, uint32_t> numbers[] = {
        {ANNOUNCED_BUFFER_COUNT, 2}, {ANNOUNCE_BUFFER_MINIMUM, 1}, {BUFFER_HANDLING_MODE, 0}, {ACQUISITION_ACTIVE, 0},
        {MODIFIES_PAYLOAD, 0},       {SCHED_POLICY_IMPL, 1},       {AUX_BUFFER_COUNT, 0},     {MAGIC_READ_ZERO, 0},
    };
    for (const auto& [address, expected] : numbers)
        EXPECT_EQ(ReadU32(stream, address), expected) << std::hex << address;
    EXPECT_EQ(ReadCode(PAYLOAD_SIZE), GC_ERR_NOT_AVAILABLE) << "the remote device defines the payload";

    for (const uint64_t read_only : {STREAM_ID, ANNOUNCED_BUFFER_COUNT, ACQUISITION_ACTIVE, MAGIC_READ_ZERO})
        EXPECT_API_ERROR(WriteU32(stream, read_only, 1), GC_ERR_ACCESS_DENIED,
                         "The write request contains unwritable register(s).")
            << std::hex << read_only;
    for (const uint64_t write_only : {APPLY_PRIORITY, PERSISTENCE_START, REGISTERS_STREAMING_END})
        EXPECT_API_ERROR(ReadCode(write_only), GC_ERR_ACCESS_DENIED,
                         "The read request contains unreadable register(s).")
            << std::hex << write_only;
    // PAYLOAD_SIZE starts at 0x10000014 and takes four bytes, so this is the first address after
    // it. An unmapped address has its own code, distinct from the access refusals above.
    EXPECT_EQ(ReadCode(0x10000018), GC_ERR_INVALID_ADDRESS) << "between the registers";
}

TEST_F(DataStreamRegisterMapTest, SettingsAreCheckedAndFrozenWhileTheAcquisitionIsStarted)
{
    // Each row pairs the first value above the range with the highest one allowed: mode 3 is
    // refused and 2 taken, 21 auxiliary buffers are refused and 20 taken. An off-by-one in either
    // limit fails the row.
    const struct
    {
        uint64_t address;
        uint32_t refused;
        const char* refused_text;
        uint32_t accepted;
        const char* frozen_text;
    } settings[] = {
        {BUFFER_HANDLING_MODE, 3, "Trying to set an unknown buffer handling mode value", 2,
         "Cannot change the buffer handling mode during active acquisition"},
        {AUX_BUFFER_COUNT, 21, "The requested number of auxiliary buffers is out of valid range", 20,
         "Cannot change the number of auxiliary buffers during active acquisition"},
    };
    for (const auto& s : settings)
    {
        EXPECT_API_ERROR(WriteU32(stream, s.address, s.refused), GC_ERR_INVALID_VALUE, s.refused_text);
        ASSERT_EQ(WriteU32(stream, s.address, s.accepted), GC_ERR_SUCCESS);
        // Reading back shows that the refused write before it left no trace and the accepted one
        // was stored.
        EXPECT_EQ(ReadU32(stream, s.address), s.accepted);
    }

    QueueAll(AnnounceMany(2, 64));
    // Asks for a single frame, so that grabbing ends by itself while the acquisition remains
    // started. The checks after Fill depend on that difference.
    ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, 1), GC_ERR_SUCCESS);
    EXPECT_EQ(ReadU32(stream, ACQUISITION_ACTIVE), 1u);
    for (const auto& s : settings)
    {
        // Zero is a valid value for both settings, so the started acquisition is the one reason
        // left to refuse it.
        EXPECT_API_ERROR(WriteU32(stream, s.address, 0), GC_ERR_ACCESS_DENIED, s.frozen_text);
        EXPECT_API_ERROR(WriteU32(stream, s.address, s.refused), GC_ERR_INVALID_VALUE, s.refused_text)
            << "0x" << std::hex << s.address << ": the value is checked before the acquisition state";
    }
    ASSERT_TRUE(Fill(1));
    EXPECT_FALSE(IsGrabbing()) << "one buffer was asked for";
    EXPECT_EQ(ReadU32(stream, ACQUISITION_ACTIVE), 1u) << "started until the consumer stops";
    ASSERT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    EXPECT_EQ(ReadU32(stream, ACQUISITION_ACTIVE), 0u);
    // The same kind of write that was refused above works again once the stream is stopped.
    EXPECT_EQ(WriteU32(stream, BUFFER_HANDLING_MODE, 1), GC_ERR_SUCCESS);

    ASSERT_EQ(api.DSClose(stream), GC_ERR_SUCCESS);
    // The fixture's helpers use this member by default, so it must hold the new handle before they
    // are called again. Mode 1 and 20 auxiliary buffers were set on the closed stream, and neither
    // may show up here.
    stream = OpenStream(device);
    EXPECT_EQ(ReadU32(stream, BUFFER_HANDLING_MODE), 0u) << "a reopened stream starts from its defaults";
    EXPECT_EQ(ReadU32(stream, AUX_BUFFER_COUNT), 0u);
}

TEST_F(DataStreamRegisterMapTest, ARegisterStreamingBracketRefusesAStartAndNoBracketOpensWhileStarted)
{
    // One queued buffer meets the announce minimum of 1, so the open bracket is what refuses the
    // first start. The same start succeeds once the bracket is closed.
    QueueAll(AnnounceMany(1, 64));
    ASSERT_EQ(WriteU32(stream, REGISTERS_STREAMING_START, 1), GC_ERR_SUCCESS);
    EXPECT_API_ERROR(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_BUSY,
                     "StartAcquisition: not allowed during active persistence operation");
    ASSERT_EQ(WriteU32(stream, REGISTERS_STREAMING_END, 1), GC_ERR_SUCCESS);
    ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_SUCCESS);

    // The two kinds of bracket are refused with the same code, and just the text tells which one
    // was asked for.
    EXPECT_API_ERROR(WriteU32(stream, REGISTERS_STREAMING_START, 1), GC_ERR_ACCESS_DENIED,
                     "Core registers refused to prepare for register streaming operation.");
    EXPECT_API_ERROR(WriteU32(stream, PERSISTENCE_START, 1), GC_ERR_ACCESS_DENIED,
                     "Core features refused to prepare for feature persistence operation.");
    ASSERT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    // Stopping lifts the refusal. The bracket is closed again at once, so none is left open when
    // the fixture shuts down.
    EXPECT_EQ(WriteU32(stream, PERSISTENCE_START, 1), GC_ERR_SUCCESS);
    EXPECT_EQ(WriteU32(stream, PERSISTENCE_END, 1), GC_ERR_SUCCESS);
}

TEST_F(DataStreamRegisterMapTest, TheConfiguredSchedulingIsStoredAndApplied)
{
    // Policy and priority are stored first and applied together by the write to APPLY_PRIORITY.
    ASSERT_EQ(WriteI32(SCHED_POLICY, 0), GC_ERR_SUCCESS);
    ASSERT_EQ(WriteI32(PRIORITY, 0), GC_ERR_SUCCESS);
    ASSERT_EQ(WriteU32(stream, APPLY_PRIORITY, 1), GC_ERR_SUCCESS);
    EXPECT_EQ(ReadI32(SCHED_POLICY), 0);
    EXPECT_EQ(ReadI32(PRIORITY), 0);
    QueueAll(AnnounceMany(1, 64));
    const EVENT_HANDLE event = RegisterNewBuffer();
    ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_SUCCESS)
        << GetLastError(api).text;
    EXPECT_EQ(ReadI32(SCHED_POLICY), 0) << "the running engine thread's";
    // A delivered frame shows that the engine thread still does its work after the scheduling was
    // applied. Fill is false if the engine held no buffer, and Take waits up to WAIT_MS for the
    // event.
    ASSERT_TRUE(Fill(1));
    EXPECT_NE(Take(event, WAIT_MS), nullptr);
    ASSERT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

// Three buffers, five frames, a consumer that does not fetch: which frames wait for it,
// oldest first, and how many blocks the stream counted as lost.
TEST_F(DataStreamRegisterMapTest, EachBufferHandlingModeLeavesItsFramesForAConsumerThatDoesNotFetch)
{
    const struct
    {
        uint32_t mode;
        uint32_t aux_buffers;
        std::vector<uint64_t> waiting;
        uint64_t underrun;
    } modes[] = {
        // Frames 4 and 5 find no buffer: the producer loses them before the stream sees them.
        {0, 0, {1, 2, 3}, 0},
        {1, 0, {1, 2, 3}, 0},
        // Every frame hands the previous one's buffer back.
        {2, 0, {5}, 4},
        // Frames 4 and 5 land in the auxiliary buffer: dropped, copied over the oldest.
        {0, 1, {1, 2, 3}, 2},
        {1, 1, {3, 4, 5}, 2},
        {2, 1, {5}, 4},
    };
    // The buffers are announced once and serve all rows, so each row has to return them to a state
    // in which they can be queued again.
    const std::vector<BUFFER_HANDLE> buffers = AnnounceMany(3, 64);
    const EVENT_HANDLE event = RegisterNewBuffer();
    for (const auto& m : modes)
    {
        ASSERT_EQ(WriteU32(stream, BUFFER_HANDLING_MODE, m.mode), GC_ERR_SUCCESS);
        ASSERT_EQ(WriteU32(stream, AUX_BUFFER_COUNT, m.aux_buffers), GC_ERR_SUCCESS);
        QueueAll(buffers);
        // The stream stays open across the rows, so each row counts from the value it finds and
        // not from zero.
        const uint64_t underrun_before = StreamInfo<uint64_t>(STREAM_INFO_NUM_UNDERRUN);
        ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_SUCCESS);
        // The result of Fill is ignored because it is false by design in some rows: without
        // auxiliary buffers, modes 0 and 1 have no buffer left for frames 4 and 5. With mode 2,
        // frame 1 waits until frame 2 replaces it, and so on, which leaves frame 5 and counts four
        // lost.
        for (uint64_t frame = 1; frame <= 5; ++frame)
            Fill(frame, 40);
        EXPECT_EQ(StreamInfo<uint64_t>(STREAM_INFO_NUM_UNDERRUN) - underrun_before, m.underrun)
            << "mode " << m.mode << ", aux " << m.aux_buffers;
        ASSERT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);

        std::vector<uint64_t> waiting;
        // Draining after the stop shows that the waiting frames survive it. Mode 1 with one
        // auxiliary buffer gives 3, 4, 5: frame 4 replaced 1 and frame 5 replaced 2.
        for (const BUFFER_HANDLE buffer : Drain(event))
        {
            const uint64_t frame = BufferInfo<uint64_t>(buffer, BUFFER_INFO_FRAMEID);
            waiting.push_back(frame);
            // Frames are 40 bytes in buffers of 64, so just the filled part is compared. This
            // catches a frame number that was updated without its data, or the reverse.
            EXPECT_TRUE(HoldsFrame(BaseOf(buffer), frame, 40)) << "the data belongs to the frame it names";
        }
        EXPECT_EQ(waiting, m.waiting) << "mode " << m.mode << ", aux " << m.aux_buffers;
        // Takes back what is still queued, such as the two buffers mode 2 leaves unused, before
        // QueueAll queues all three for the next row.
        ASSERT_EQ(api.DSFlushQueue(stream, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
    }
}

} // namespace
