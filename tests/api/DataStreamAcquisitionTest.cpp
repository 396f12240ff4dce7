// Acquisition from the consumer's side: what a start refuses before anything reaches the
// device, frames the producer's engine fills reaching the consumer through EventGetData
// with their data, user pointers and metadata, a finite count ending the acquisition by
// itself, the stop flags and failed stops, queueing while streaming, an engine failure,
// and announce and revoke while the acquisition runs.

#include "DataStreamTestSupport.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace DataStreamTest;
using TestProducer::FrameLayout;

using DataStreamAcquisitionTest = DataStreamFixture;

// The producer calls that a consumer's stop makes while the device still streams, in this order.
// When a finite count has already ended the streaming, StopStream is missing from the consumer's
// stop.
const std::vector<std::string> STOP_SEQUENCE = {"StopStream", "Abort", "Release", "DeconfigureStream"};

// Goes from refusals that are decided before the producer is asked to those that come from the
// producer itself. The same two queued buffers serve all the rows, so a row that consumed or lost
// one would disturb those after it. The successful start at the end shows that the stream is still
// fit for use.
TEST_F(DataStreamAcquisitionTest, RefusedStartsLeaveTheDeviceAndTheBuffersUntouched)
{
    // Has to come before the announcements, since this refusal depends on there being no buffer at
    // all.
    EXPECT_API_ERROR(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_INVALID_BUFFER,
                     "StartAcquisition: no buffers announced, nothing to be acquired");
    // Buffers of 64 bytes, so that the payload of 65 in the table is too large by a single byte.
    const std::vector<BUFFER_HANDLE> buffers = AnnounceMany(2, 64);
    QueueAll(buffers);

    // clang-format off
    const struct
    {
        const char* name;
        // Sets the one script value that makes this row fail; rows whose flags or count are wrong
        // in themselves arrange nothing.
        std::function<void()> arrange;
        ACQ_START_FLAGS flags;
        uint64_t count;
        GC_ERROR code;
        const char* text;
        std::vector<std::string> hooks;  // what reached the producer
    } refusals[] = {
        {"start flags", [] {}, 1, INFINITE_COUNT, GC_ERR_NOT_IMPLEMENTED,
         "StartAcquisition: the requested acquisition start flag(s) not implemented", {}},
        {"zero buffers to acquire", [] {}, ACQ_START_FLAGS_DEFAULT, 0, GC_ERR_INVALID_PARAMETER,
         "StartAcquisition: the consumer requested to acquire zero buffers", {}},
        {"buffers below the payload", [&] { script.stream_payload_size = 65; }, ACQ_START_FLAGS_DEFAULT,
         INFINITE_COUNT, GC_ERR_BUFFER_TOO_SMALL,
         "StartAcquisition: one or more of the announced buffers are smaller than required", {}},
        {"configuration refused", [&] { script.configure_stream_error = GC_ERR_IO; }, ACQ_START_FLAGS_DEFAULT,
         INFINITE_COUNT, GC_ERR_IO, "ConfigureStream: the test stream refused its configuration",
         {"ConfigureStream"}},
        {"preparation refused", [&] { script.prepare_buffer_result = false; }, ACQ_START_FLAGS_DEFAULT,
         INFINITE_COUNT, GC_ERR_OUT_OF_MEMORY, "StartAcquisition: failed to prepare the buffers for streaming",
         {"ConfigureStream", "Prepare", "DeconfigureStream"}},
        {"streaming refused", [&] { script.start_stream_error = GC_ERR_BUSY; }, ACQ_START_FLAGS_DEFAULT,
         INFINITE_COUNT, GC_ERR_BUSY, "StartStream: the test device refused to stream",
         {"ConfigureStream", "Prepare", "Prepare", "StartStream", "DeconfigureStream"}},
    };
    // clang-format on
    for (const auto& r : refusals)
    {
        r.arrange();
        // Remembers how long the call log is, so that the row is compared with its own calls and
        // not with those of the rows before it.
        const size_t before = Calls().size();
        EXPECT_API_ERROR(api.DSStartAcquisition(stream, r.flags, r.count), r.code, r.text) << r.name;
        // The log tells how far the start came and what it undid. A refused configuration leaves
        // nothing to undo. A refused preparation ends at the first of the two buffers, hence one
        // Prepare, and the configuration is taken back. When the device refuses to stream, both
        // buffers have been prepared and the configuration is taken back again.
        EXPECT_EQ(CallsSince(before), r.hooks) << r.name;
        EXPECT_FALSE(IsGrabbing()) << r.name;
        EXPECT_EQ(NumQueued(), 2u) << r.name << ": both still wait in the input pool";
        EXPECT_EQ(NumScheduled(), 0u) << r.name;
        // All four values are put back, whichever the row changed. A payload size left at 65, for
        // example, would make the next row fail as too small before it reached ConfigureStream.
        script.stream_payload_size = 0;
        script.configure_stream_error = GC_ERR_SUCCESS;
        script.prepare_buffer_result = true;
        script.start_stream_error = GC_ERR_SUCCESS;
    }

    const size_t before = Calls().size();
    ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_SUCCESS);
    // Each of the two buffers is prepared before the device streams, and each is scheduled after
    // the engine is armed, hence two entries of either kind.
    EXPECT_EQ(CallsSince(before), (std::vector<std::string>{"ConfigureStream", "Prepare", "Prepare", "StartStream",
                                                            "Arm", "Schedule", "Schedule"}));
    EXPECT_TRUE(IsGrabbing());
    EXPECT_EQ(NumQueued(), 0u) << "the engine holds them";
    EXPECT_EQ(NumScheduled(), 2u);
    EXPECT_API_ERROR(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_RESOURCE_IN_USE,
                     "StartAcquisition: acquisition already started");
    ASSERT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

// Frame n brings 100 + n bytes, that is 101, 102 and 103, so a buffer that was swapped or
// delivered twice would show in its size as well as in its frame number.
TEST_F(DataStreamAcquisitionTest, FilledBuffersReachTheConsumerOldestFirstWithTheirDataAndUserPointers)
{
    const std::vector<BUFFER_HANDLE> buffers = AnnounceMany(3, 256);
    QueueAll(buffers);
    // Registered before the start, so that no frame can be filled before there is an event to
    // report it.
    const EVENT_HANDLE event = RegisterNewBuffer();
    ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_SUCCESS);
    for (uint64_t frame = 1; frame <= 3; ++frame)
        ASSERT_TRUE(Fill(frame, 100 + frame));
    // Three buffers were scheduled and none has been queued again, so a fourth frame finds no
    // place.
    EXPECT_FALSE(Fill(4)) << "the engine holds no more buffers: the frame is lost";
    EXPECT_EQ(NumAwaitingDelivery(), 3u);

    for (size_t i = 0; i < 3; ++i)
    {
        void* user = nullptr;
        // Starts as an error, so success has to be written by Take and cannot be left over.
        GC_ERROR result = GC_ERR_ERROR;
        const BUFFER_HANDLE taken = Take(event, WAIT_MS, &result, &user);
        ASSERT_EQ(result, GC_ERR_SUCCESS) << i;
        EXPECT_EQ(taken, buffers[i]) << "in the order the engine was given them";
        EXPECT_EQ(user, UserOf(i));
        // Frames count from 1 and buffers from 0.
        const uint64_t frame = i + 1;
        EXPECT_EQ(BufferInfo<uint64_t>(taken, BUFFER_INFO_FRAMEID), frame);
        EXPECT_EQ(BufferInfo<size_t>(taken, BUFFER_INFO_SIZE_FILLED), 100 + frame);
        EXPECT_TRUE(HoldsFrame(BaseOf(taken), frame, 100 + frame)) << "the frame's bytes in the consumer's memory";
        // Frame 1 fills bytes 0 to 100, so byte 101 is the first that must still be zero.
        EXPECT_EQ(BaseOf(taken)[100 + frame], 0) << "nothing written past the frame";
    }
    EXPECT_EQ(StreamInfo<uint64_t>(STREAM_INFO_NUM_DELIVERED), 3u);
    EXPECT_EQ(StreamInfo<uint64_t>(STREAM_INFO_NUM_UNDERRUN), 0u) << "the lost frame never reached the stream";
    EXPECT_TRUE(IsGrabbing());

    // Queued again, a delivered buffer carries the next frame.
    QueueAll({buffers[1]});
    ASSERT_TRUE(Fill(9, 50));
    EXPECT_EQ(Take(event, WAIT_MS), buffers[1]);
    EXPECT_EQ(BufferInfo<uint64_t>(buffers[1], BUFFER_INFO_FRAMEID), 9u);
    EXPECT_TRUE(HoldsFrame(BaseOf(buffers[1]), 9, 50));
    ASSERT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

// Uses one buffer of 64 bytes and a frame of 48, so that answers about the buffer and answers
// about the data cannot be mistaken for each other. The queries are made in two states: while the
// engine holds the buffer, and after the consumer has taken it.
TEST_F(DataStreamAcquisitionTest, ADeliveredBufferAnswersItsBufferPartAndSegmentQueries)
{
    const BUFFER_HANDLE buffer = Alloc(64);
    QueueAll({buffer});
    const EVENT_HANDLE event = RegisterNewBuffer();
    ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_SUCCESS);
    EXPECT_EQ(BufferInfoCode(buffer, BUFFER_INFO_NEW_DATA), GC_ERR_NOT_AVAILABLE) << "the engine holds it";
    EXPECT_EQ(BufferInfo<bool8_t>(buffer, BUFFER_INFO_IS_ACQUIRING), 1);
    ASSERT_TRUE(Fill(5, 48));

    // The new-buffer event's entry names the buffer and its user pointer.
    S_EVENT_NEW_BUFFER entry{};
    size_t size = sizeof entry;
    // Taking the entry is what hands the buffer to the consumer; from here on it counts as neither
    // queued nor acquiring.
    ASSERT_EQ(api.EventGetData(event, &entry, &size, WAIT_MS), GC_ERR_SUCCESS);
    void* id = nullptr;
    size = sizeof id;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    // The entry is passed back as raw bytes, and the producer reads the buffer handle out of it.
    ASSERT_EQ(api.EventGetDataInfo(event, &entry, sizeof entry, EVENT_DATA_ID, &type, &id, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(id, buffer);
    EXPECT_EQ(type, INFO_DATATYPE_PTR);

    const struct
    {
        BUFFER_INFO_CMD cmd;
        INFO_DATATYPE type;
        // Wide enough for the size, integer and boolean answers alike, so that one loop can check
        // them all. For frame 5 the timestamp is 5 and its nanosecond form 5000.
        uint64_t value;
    } answers[] = {
        {BUFFER_INFO_SIZE, INFO_DATATYPE_SIZET, 64},
        {BUFFER_INFO_TIMESTAMP, INFO_DATATYPE_UINT64, 5},
        {BUFFER_INFO_TIMESTAMP_NS, INFO_DATATYPE_UINT64, 5000},
        {BUFFER_INFO_NEW_DATA, INFO_DATATYPE_BOOL8, 1},
        {BUFFER_INFO_IS_QUEUED, INFO_DATATYPE_BOOL8, 0},
        {BUFFER_INFO_IS_ACQUIRING, INFO_DATATYPE_BOOL8, 0},
        {BUFFER_INFO_IS_INCOMPLETE, INFO_DATATYPE_BOOL8, 0},
        {BUFFER_INFO_SIZE_FILLED, INFO_DATATYPE_SIZET, 48},
        {BUFFER_INFO_DATA_SIZE, INFO_DATATYPE_SIZET, 48},
        {BUFFER_INFO_DATA_LARGER_THAN_BUFFER, INFO_DATATYPE_BOOL8, 0},
        {BUFFER_INFO_WIDTH, INFO_DATATYPE_SIZET, FrameLayout::width},
        {BUFFER_INFO_HEIGHT, INFO_DATATYPE_SIZET, FrameLayout::height},
        {BUFFER_INFO_FRAMEID, INFO_DATATYPE_UINT64, 5},
        {BUFFER_INFO_PAYLOADTYPE, INFO_DATATYPE_SIZET, PAYLOAD_TYPE_MULTI_PART},
        {BUFFER_INFO_PIXELFORMAT, INFO_DATATYPE_UINT64, FrameLayout::pixel_format},
        {BUFFER_INFO_CONTAINS_CHUNKDATA, INFO_DATATYPE_BOOL8, 1},
    };
    for (const auto& a : answers)
    {
        // Cleared for each command, because an answer shorter than 8 bytes fills only part of it.
        uint64_t value = 0;
        size = sizeof value;
        type = INFO_DATATYPE_UNKNOWN;
        ASSERT_EQ(api.DSGetBufferInfo(stream, buffer, a.cmd, &type, &value, &size), GC_ERR_SUCCESS) << a.cmd;
        EXPECT_EQ(type, a.type) << a.cmd;
        // A bool8_t is a single byte, so only the lowest one belongs to the answer.
        const uint64_t answered = a.type == INFO_DATATYPE_BOOL8 ? (value & 0xFF) : value;
        EXPECT_EQ(answered, a.value) << a.cmd;
    }

    // Stacked: every entry answers for itself, the call succeeds and the last error stays.
    ASSERT_EQ(api.DSGetBufferID(stream, 1, &id), GC_ERR_INVALID_INDEX);
    const TestSupport::LastError before = GetLastError(api);
    uint64_t frame = 0;
    size_t width = 0;
    uint8_t unknown[8] = {};
    DS_BUFFER_INFO_STACKED stacked[3] = {};
    stacked[0].iInfoCmd = BUFFER_INFO_FRAMEID;
    stacked[0].pBuffer = &frame;
    stacked[0].iSize = sizeof frame;
    // An unknown command between two good ones. If the call gave up at the first failing entry,
    // width would still be 0 afterwards.
    stacked[1].iInfoCmd = 31 + 1;
    stacked[1].pBuffer = unknown;
    stacked[1].iSize = sizeof unknown;
    stacked[2].iInfoCmd = BUFFER_INFO_WIDTH;
    stacked[2].pBuffer = &width;
    stacked[2].iSize = sizeof width;
    ASSERT_EQ(api.DSGetBufferInfoStacked(stream, buffer, stacked, 3), GC_ERR_SUCCESS);
    // The stacked structures of GenTL are packed, and EXPECT_EQ takes its arguments by reference,
    // so the results are copied to ordinary variables first.
    const GC_ERROR results[3] = {stacked[0].iResult, stacked[1].iResult, stacked[2].iResult};
    EXPECT_EQ(results[0], GC_ERR_SUCCESS);
    EXPECT_EQ(results[1], GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(results[2], GC_ERR_SUCCESS);
    EXPECT_EQ(frame, 5u);
    EXPECT_EQ(width, FrameLayout::width);
    EXPECT_EQ(GetLastError(api).text, before.text);

    // Two parts of the frame, at their offsets in the buffer.
    uint32_t parts = 0;
    ASSERT_EQ(api.DSGetNumBufferParts(stream, buffer, &parts), GC_ERR_SUCCESS);
    EXPECT_EQ(parts, FrameLayout::parts);
    uint8_t* const base = BaseOf(buffer);
    for (uint32_t part = 0; part < parts; ++part)
    {
        void* part_base = nullptr;
        size = sizeof part_base;
        ASSERT_EQ(api.DSGetBufferPartInfo(stream, buffer, part, BUFFER_PART_INFO_BASE, &type, &part_base, &size),
                  GC_ERR_SUCCESS);
        // The parts lie one behind the other: part 0 at the base, part 1 one part size further on.
        EXPECT_EQ(part_base, base + FrameLayout::part_size * part);
        // Both commands have to give the same region, 20 for part 0 and 21 for part 1.
        const BUFFER_PART_INFO_CMD region_commands[] = {BUFFER_PART_INFO_REGION_ID, 3300};
        for (const BUFFER_PART_INFO_CMD region : region_commands)
        {
            uint64_t value = 0;
            size = sizeof value;
            ASSERT_EQ(api.DSGetBufferPartInfo(stream, buffer, part, region, &type, &value, &size), GC_ERR_SUCCESS);
            EXPECT_EQ(value, 20u + part) << region;
        }
    }
    void* part_base = nullptr;
    size = sizeof part_base;
    // Indices count from 0, so the number of parts is itself the first index beyond them.
    EXPECT_EQ(api.DSGetBufferPartInfo(stream, buffer, parts, BUFFER_PART_INFO_BASE, &type, &part_base, &size),
              GC_ERR_INVALID_INDEX);
    size_t part_size = 0;
    DS_BUFFER_PART_INFO_STACKED part_stacked[1] = {};
    // Asks about the second part, so that an entry whose index was ignored could not pass for part
    // 0 by chance of position in the array.
    part_stacked[0].iPartIndex = 1;
    part_stacked[0].iInfoCmd = BUFFER_PART_INFO_DATA_SIZE;
    part_stacked[0].pBuffer = &part_size;
    part_stacked[0].iSize = sizeof part_size;
    ASSERT_EQ(api.DSGetBufferPartInfoStacked(stream, buffer, part_stacked, 1), GC_ERR_SUCCESS);
    const GC_ERROR part_result = part_stacked[0].iResult;
    EXPECT_EQ(part_result, GC_ERR_SUCCESS);
    EXPECT_EQ(part_size, FrameLayout::part_size);

    // One virtual segment of the data the frame brought.
    uint32_t segments = 0;
    // The segment describes the data and not the memory: its size is the 48 bytes received,
    // although the buffer has 64.
    ASSERT_EQ(api.DSGetNumBufferSegments(stream, buffer, &segments), GC_ERR_SUCCESS);
    EXPECT_EQ(segments, 1u);
    // clang-format off
    const std::pair<SEGMENT_INFO_CMD, uint64_t> segment_answers[] = {
        {SEGMENT_INFO_BASE, reinterpret_cast<uintptr_t>(base)}, {SEGMENT_INFO_SIZE, 48},
        {SEGMENT_INFO_SIZE_FILLED, 48}, {SEGMENT_INFO_DATA_SIZE, 48}, {SEGMENT_INFO_IS_INCOMPLETE, 0}};
    // clang-format on
    for (const auto& [cmd, expected] : segment_answers)
    {
        uint64_t value = 0;
        size = sizeof value;
        ASSERT_EQ(api.DSGetBufferSegmentInfo(stream, buffer, 0, cmd, &type, &value, &size), GC_ERR_SUCCESS) << cmd;
        // The flag is one byte, so the rest of value is masked off, as with the buffer's own
        // flags.
        EXPECT_EQ(cmd == SEGMENT_INFO_IS_INCOMPLETE ? (value & 0xFF) : value, expected) << cmd;
    }
    uint64_t value = 0;
    size = sizeof value;
    EXPECT_API_ERROR(api.DSGetBufferSegmentInfo(stream, buffer, 1, SEGMENT_INFO_BASE, &type, &value, &size),
                     GC_ERR_INVALID_INDEX,
                     "GetBufferSegmentInfo: invalid segment index, exceeding number of virtual segments in contiguous "
                     "buffer");

    // Starts at 7, so that the 0 expected below must have been written by the call.
    size_t chunks = 7;
    // The null list asks for the count alone, which is allowed as long as there is a place for the
    // count.
    ASSERT_EQ(api.DSGetBufferChunkData(stream, buffer, nullptr, &chunks), GC_ERR_SUCCESS);
    EXPECT_EQ(chunks, 0u) << "the test frames carry no chunks";
    ASSERT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

// Of 40 bytes only the first 32 are announced, and the last 8 keep a pattern that would betray a
// write past the end. The frame of 1000 bytes exceeds both, so the limit has to come from the
// announced size.
TEST_F(DataStreamAcquisitionTest, AFrameLongerThanItsBufferFillsItAndIsFlagged)
{
    uint8_t* const memory_a = Memory(40, 0xEE);
    const BUFFER_HANDLE buffer = Announce(memory_a, 32);
    QueueAll({buffer});
    const EVENT_HANDLE event = RegisterNewBuffer();
    ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_SUCCESS);
    ASSERT_TRUE(Fill(3, 1000));
    ASSERT_EQ(Take(event, WAIT_MS), buffer);
    EXPECT_EQ(BufferInfo<size_t>(buffer, BUFFER_INFO_SIZE_FILLED), 32u);
    EXPECT_EQ(BufferInfo<bool8_t>(buffer, BUFFER_INFO_DATA_LARGER_THAN_BUFFER), 1);
    // The bytes that did fit are the beginning of the frame and are kept, so the flag marks a
    // frame cut short, not a lost one.
    EXPECT_TRUE(HoldsFrame(memory_a, 3, 32));
    for (size_t i = 32; i < 40; ++i)
        EXPECT_EQ(memory_a[i], 0xEE) << "the engine stayed inside the announced size";
    ASSERT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

// Five buffers are queued for a count of 3, so the end comes from the count and not from a lack of
// buffers. It also leaves two in the engine, which makes visible when they are given back.
TEST_F(DataStreamAcquisitionTest, AFiniteCountEndsTheAcquisitionByItselfUntilTheConsumerStops)
{
    const std::vector<BUFFER_HANDLE> buffers = AnnounceMany(5, 64);
    QueueAll(buffers);
    const EVENT_HANDLE event = RegisterNewBuffer();
    ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, 3), GC_ERR_SUCCESS);
    for (uint64_t frame = 1; frame <= 3; ++frame)
    {
        // Asked before each fill, so the stream must still be grabbing with 0, 1 and 2 frames
        // done.
        EXPECT_TRUE(IsGrabbing()) << frame;
        ASSERT_TRUE(Fill(frame));
    }
    EXPECT_FALSE(IsGrabbing()) << "the third buffer ended it";
    // The consumer has not called stop, so this last entry in the log can only come from the
    // acquisition ending itself.
    EXPECT_EQ(CallsSince(Calls().size() - 1), std::vector<std::string>{"StopStream"}) << "stopped by the engine";
    EXPECT_EQ(Drain(event), (std::vector<BUFFER_HANDLE>{buffers[0], buffers[1], buffers[2]}));
    GC_ERROR result = GC_ERR_SUCCESS;
    // A short wait, as nothing is expected. The result starts as success, so the timeout must have
    // been reported by the call.
    EXPECT_EQ(Take(event, 50, &result), nullptr);
    EXPECT_EQ(result, GC_ERR_TIMEOUT) << "nothing more comes";
    EXPECT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, 3), GC_ERR_RESOURCE_IN_USE)
        << "still started until the consumer stops";

    QueueAll({buffers[0]});
    EXPECT_EQ(NumQueued(), 1u) << "no longer streaming: into the input pool";
    const size_t before = Calls().size();
    ASSERT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    EXPECT_EQ(CallsSince(before), (std::vector<std::string>{"Abort", "Release", "DeconfigureStream"}))
        << "the device was stopped already";
    // The buffer queued a moment ago plus the two of the five that were not filled.
    EXPECT_EQ(NumQueued(), 3u) << "the two the engine still held joined it";
    EXPECT_API_ERROR(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_RESOURCE_IN_USE,
                     "StopAcquisition: attempt to stop acquisition when it is not started");

    // A new start is possible once the consumer has stopped, and the count of 3 delivered buffers
    // from the first run begins again at 0.
    ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, 1), GC_ERR_SUCCESS);
    EXPECT_EQ(StreamInfo<uint64_t>(STREAM_INFO_NUM_DELIVERED), 0u) << "counted from each start";
    ASSERT_TRUE(Fill(10));
    EXPECT_EQ(Take(event, WAIT_MS), buffers[0]) << "queued first, ahead of those the stop took back";
    EXPECT_FALSE(IsGrabbing());
    // The count of 1 has already ended the streaming, and the consumer's stop is still accepted
    // once more.
    ASSERT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_KILL), GC_ERR_SUCCESS);
}

// An unknown flag is reported, but after the work is done: the producer sees the same stop
// sequence, and the stream is stopped just as with a known flag. A caller that gets this error
// must therefore not stop again.
TEST_F(DataStreamAcquisitionTest, EveryKnownStopFlagStopsAndOthersAreRefusedOnlyAfterStopping)
{
    const std::vector<BUFFER_HANDLE> buffers = AnnounceMany(3, 64);
    QueueAll(buffers);
    const EVENT_HANDLE event = RegisterNewBuffer();
    const struct
    {
        ACQ_STOP_FLAGS flags;
        GC_ERROR code;
        // Null marks a row that is expected to succeed and so has no error text to compare.
        const char* text;
    } stops[] = {
        {ACQ_STOP_FLAGS_DEFAULT, GC_ERR_SUCCESS, nullptr},
        {ACQ_STOP_FLAGS_KILL, GC_ERR_SUCCESS, nullptr},
        {2, GC_ERR_NOT_IMPLEMENTED, "StopAcquisition: the requested acquisition stop flag(s) not implemented"},
    };
    for (const auto& s : stops)
    {
        ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_SUCCESS);
        // Fills one of the three buffers, so the engine has two left for the stop to give back.
        ASSERT_TRUE(Fill(1));
        const size_t before = Calls().size();
        if (s.text == nullptr)
            EXPECT_EQ(api.DSStopAcquisition(stream, s.flags), s.code) << s.flags;
        else
            EXPECT_API_ERROR(api.DSStopAcquisition(stream, s.flags), s.code, s.text) << s.flags;
        EXPECT_EQ(CallsSince(before), STOP_SEQUENCE) << s.flags;
        EXPECT_FALSE(IsGrabbing()) << s.flags;
        EXPECT_EQ(NumQueued(), 2u) << s.flags << ": what the engine held is back in the input pool";
        EXPECT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_RESOURCE_IN_USE) << s.flags;
        // The delivered buffer goes back behind the others.
        const BUFFER_HANDLE delivered = Take(event, WAIT_MS);
        ASSERT_NE(delivered, nullptr) << s.flags;
        // Brings the pool back to three buffers, which the next round counts on.
        QueueAll({delivered});
    }
}

// The two hooks stand at the beginning and the end of the stop sequence. Whichever of them fails,
// the consumer gets the same error, the buffers come back, and the stream counts as stopped.
TEST_F(DataStreamAcquisitionTest, AStopTheDeviceFailsIsReportedAndStillStopsTheStream)
{
    const std::vector<BUFFER_HANDLE> buffers = AnnounceMany(2, 64);
    QueueAll(buffers);
    // Points at the script's own switches, so that the loop can turn one off for the stop and on
    // again before the next round starts.
    const std::pair<const char*, std::atomic<bool>*> failures[] = {
        {"StopStream", &script.stop_stream_result}, {"DeconfigureStream", &script.deconfigure_stream_result}};
    for (const auto& [name, knob] : failures)
    {
        ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_SUCCESS);
        *knob = false;
        EXPECT_API_ERROR(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_IO,
                         "StopAcquisition: failed to stop the streaming")
            << name;
        *knob = true;
        EXPECT_FALSE(IsGrabbing()) << name;
        EXPECT_EQ(NumQueued(), 2u) << name;
        // The failed stop must not be repeated, because it has already ended the acquisition.
        EXPECT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_RESOURCE_IN_USE) << name;
    }
}

// One buffer is queued before the start and one after it, to show that both end up with the engine
// and are filled in the order they were queued.
TEST_F(DataStreamAcquisitionTest, WhileStreamingAQueuedBufferGoesStraightToTheEngine)
{
    const std::vector<BUFFER_HANDLE> buffers = AnnounceMany(2, 64);
    QueueAll({buffers[0]});
    const EVENT_HANDLE event = RegisterNewBuffer();
    ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_SUCCESS);
    QueueAll({buffers[1]});
    EXPECT_EQ(NumScheduled(), 2u);
    EXPECT_EQ(NumQueued(), 0u);
    EXPECT_EQ(BufferInfo<bool8_t>(buffers[1], BUFFER_INFO_IS_ACQUIRING), 1);
    ASSERT_TRUE(Fill(1));
    ASSERT_TRUE(Fill(2));
    EXPECT_EQ(Drain(event), buffers);

    // Flushing the unqueued ones back while streaming hands them to the engine as well.
    ASSERT_EQ(api.DSFlushQueue(stream, ACQ_QUEUE_UNQUEUED_TO_INPUT), GC_ERR_SUCCESS);
    EXPECT_EQ(NumScheduled(), 2u);
    ASSERT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

TEST_F(DataStreamAcquisitionTest, FlushesThatTakeBackTheEnginesBuffersStopTheAcquisition)
{
    const std::vector<BUFFER_HANDLE> buffers = AnnounceMany(2, 64);
    const EVENT_HANDLE event = RegisterNewBuffer();
    // The second number is how many buffers the input pool holds after the flush: both when
    // everything goes back to the input, none when everything is discarded.
    const std::pair<ACQ_QUEUE_TYPE, size_t> flushes[] = {{ACQ_QUEUE_ALL_TO_INPUT, 2}, {ACQ_QUEUE_ALL_DISCARD, 0}};
    for (const auto& [type, queued] : flushes)
    {
        // Starts each round with both buffers in the pool: in the first they are merely announced,
        // in the second the earlier flush has already put them there.
        ASSERT_EQ(api.DSFlushQueue(stream, ACQ_QUEUE_UNQUEUED_TO_INPUT), GC_ERR_SUCCESS);
        ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_SUCCESS);
        // Leaves one buffer filled and undelivered and the other in the engine, so the flush has
        // to collect from both places.
        ASSERT_TRUE(Fill(1));
        ASSERT_EQ(api.DSFlushQueue(stream, type), GC_ERR_SUCCESS) << type;
        EXPECT_FALSE(IsGrabbing()) << type;
        EXPECT_EQ(NumQueued(), queued) << type;
        EXPECT_EQ(NumAwaitingDelivery(), 0u) << type;
        // The flush has already stopped the acquisition completely, so there is nothing left for
        // the consumer to stop.
        EXPECT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_RESOURCE_IN_USE) << type;
        EXPECT_EQ(NumScheduled(), 0u) << type;
    }
    // The event holds no stale entry for the frames that were filled and then flushed.
    EXPECT_EQ(Take(event), nullptr);
}

// A failed engine ends the grabbing but not the started state. The consumer still has to stop, and
// even then the stream takes no buffer until it is closed and opened again. The sequence is run
// for two different engine statuses, which must have the same effect.
TEST_F(DataStreamAcquisitionTest, AnEngineFailureLeavesTheStreamStartedButUnusableUntilReopened)
{
    for (const int32_t status : {2, 3})
    {
        const std::vector<BUFFER_HANDLE> buffers = AnnounceMany(2, 64);
        // The second buffer stays out of the queue so that there is one left whose queueing must
        // be refused.
        QueueAll({buffers[0]});
        ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_SUCCESS);
        // Makes the engine of this stream end with the given status, from inside the producer.
        OnStream([&](StreamControl& control) { control.FailEngine(status); }, stream_id);
        // The engine thread marks the stream on its own time; queueing a buffer that is
        // queued already changes nothing until then.
        EXPECT_TRUE(TestSupport::WaitFor([&] { return api.DSQueueBuffer(stream, buffers[0]) == GC_ERR_ACCESS_DENIED; }))
            << status;
        EXPECT_FALSE(IsGrabbing()) << status;
        const char* const refused = "QueueBuffer: the stream is marked as non-functional, check and reopen the device.";
        EXPECT_API_ERROR(api.DSQueueBuffer(stream, buffers[1]), GC_ERR_ACCESS_DENIED, refused) << status;
        EXPECT_API_ERROR(api.DSFlushQueue(stream, ACQ_QUEUE_UNQUEUED_TO_INPUT), GC_ERR_ACCESS_DENIED,
                         "FlushQueue (unqueued to input): the stream is marked as non-functional, check and reopen "
                         "the device.")
            << status;
        // Discarding the output gives the engine no new buffer, so it is allowed where the flush
        // to the input is refused.
        EXPECT_EQ(api.DSFlushQueue(stream, ACQ_QUEUE_OUTPUT_DISCARD), GC_ERR_SUCCESS) << status;
        EXPECT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, 1), GC_ERR_RESOURCE_IN_USE) << status;
        ASSERT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS) << status;
        // Stopping does not clear the mark.
        EXPECT_EQ(api.DSQueueBuffer(stream, buffers[1]), GC_ERR_ACCESS_DENIED) << status << ": until reopened";

        ASSERT_EQ(api.DSClose(stream), GC_ERR_SUCCESS);
        // Stored in the fixture's member, because the next round and the helpers work on that
        // handle.
        stream = OpenStream(device);
        const BUFFER_HANDLE fresh = Alloc(64);
        EXPECT_EQ(api.DSQueueBuffer(stream, fresh), GC_ERR_SUCCESS) << status;
        // Takes the queued buffer back first, so that it can be revoked and the next round begins
        // with an empty stream.
        ASSERT_EQ(api.DSFlushQueue(stream, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
        ASSERT_EQ(api.DSRevokeBuffer(stream, fresh, nullptr, nullptr), GC_ERR_SUCCESS);
    }
}

// Announcing during an acquisition must meet the conditions of a start, namely a sufficient size
// and a successful preparation, since the new buffer may go to the engine at once. Revoking is
// possible too, but only for buffers the engine does not hold.
TEST_F(DataStreamAcquisitionTest, BuffersAreAnnouncedAndRevokedWhileTheAcquisitionRuns)
{
    const std::vector<BUFFER_HANDLE> buffers = AnnounceMany(2, 64);
    QueueAll(buffers);
    const EVENT_HANDLE event = RegisterNewBuffer();
    // Set to exactly the size of the buffers, so that 64 is accepted and 63 is the largest size
    // that must be refused.
    script.stream_payload_size = 64;
    ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_SUCCESS);

    BUFFER_HANDLE refused = GENTL_INVALID_HANDLE;
    EXPECT_API_ERROR(api.DSAllocAndAnnounceBuffer(stream, 63, nullptr, &refused), GC_ERR_BUFFER_TOO_SMALL,
                     "AnnounceBuffer: the buffer announced while actively streaming is smaller than required");
    script.prepare_buffer_result = false;
    EXPECT_API_ERROR(api.DSAllocAndAnnounceBuffer(stream, 64, nullptr, &refused), GC_ERR_OUT_OF_MEMORY,
                     "AnnounceBuffer: failed to prepare the buffer for streaming");
    // Put back before the announcement that has to succeed.
    script.prepare_buffer_result = true;
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_ANNOUNCED), 2u);

    const size_t before = Calls().size();
    const BUFFER_HANDLE late = Alloc(64, UserOf(7));
    EXPECT_EQ(CallsSince(before), std::vector<std::string>{"Prepare"}) << "made ready for the running acquisition";
    QueueAll({late});
    EXPECT_EQ(NumScheduled(), 3u);

    ASSERT_TRUE(Fill(1));
    const BUFFER_HANDLE delivered = Take(event, WAIT_MS);
    ASSERT_EQ(delivered, buffers[0]);
    // Of the three scheduled buffers one has been delivered, so the engine still has this one and
    // the late one.
    EXPECT_EQ(api.DSRevokeBuffer(stream, buffers[1], nullptr, nullptr), GC_ERR_BUSY) << "the engine holds it";
    void* user = nullptr;
    // The delivered buffer can go while the acquisition runs, and its user pointer is handed back
    // on request.
    ASSERT_EQ(api.DSRevokeBuffer(stream, delivered, nullptr, &user), GC_ERR_SUCCESS);
    EXPECT_EQ(user, UserOf(0));

    ASSERT_TRUE(Fill(2));
    ASSERT_TRUE(Fill(3));
    void* late_user = nullptr;
    // The buffer whose revoke was refused is filled next, as if nothing had happened, and the late
    // one follows in the order of queueing.
    EXPECT_EQ(Take(event, WAIT_MS), buffers[1]);
    EXPECT_EQ(Take(event, WAIT_MS, nullptr, &late_user), late);
    EXPECT_EQ(late_user, UserOf(7));
    EXPECT_TRUE(HoldsFrame(BaseOf(late), 3, 64));
    ASSERT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

} // namespace
