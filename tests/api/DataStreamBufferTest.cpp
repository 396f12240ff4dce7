// Buffers of a data stream from the consumer's side, without acquisition: the three
// announce calls and what they refuse, the buffer list, revoke, queueing, the five queue
// flushes, and buffer handles that belong to another stream or to nothing at all.

#include "DataStreamTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace DataStreamTest;

// Three cases of the refusal table share this text: the same memory again, a partial overlap, and
// a range inside memory the producer allocated.
const char* const DUPLICATE = "AnnounceBuffer: attempt to announce duplicate or overlapping buffer/segment";
// Only the tail of the message: a test puts the operation's name in front, giving for instance
// "QueueBuffer: the required buffer was not announced in the data stream." DSRevokeBuffer answers
// with texts of its own, so its checks don't use it.
const char* const NOT_IN_STREAM = ": the required buffer was not announced in the data stream.";

using DataStreamBufferTest = DataStreamFixture;

// Announces one buffer of each kind, consumer memory and producer memory, and runs both through
// the same loop, so everything but base, size and user pointer has to answer alike. The two sizes
// and user pointers differ, which makes a mix-up between the buffers visible.
TEST_F(DataStreamBufferTest, AnnouncedBuffersDescribeTheirMemoryAndAnswerNoDataQuery)
{
    // Only the addresses of these two matter; they serve as distinct user pointers and their
    // values are never read.
    int user_a = 0;
    int user_b = 0;
    uint8_t* const memory_a = Memory(96);
    const BUFFER_HANDLE consumer = Announce(memory_a, 96, &user_a);
    const BUFFER_HANDLE producer = Alloc(128, &user_b);
    ASSERT_NE(consumer, nullptr);
    ASSERT_NE(producer, nullptr);
    EXPECT_NE(consumer, producer);
    EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_ANNOUNCED), 2u);

    EXPECT_EQ(BaseOf(consumer), memory_a);
    // The test has no pointer of its own to compare with here, so a non-null base is all it can
    // ask for.
    EXPECT_NE(BaseOf(producer), nullptr);
    const struct
    {
        BUFFER_HANDLE buffer;
        size_t size;
        void* user;
    } expected[] = {{consumer, 96, &user_a}, {producer, 128, &user_b}};
    for (const auto& e : expected)
    {
        EXPECT_EQ(BufferInfo<size_t>(e.buffer, BUFFER_INFO_SIZE), e.size);
        EXPECT_EQ(BufferInfo<void*>(e.buffer, BUFFER_INFO_USER_PTR), e.user);
        // These state flags can be queried at any time, unlike the data queries below: on a buffer
        // that was never queued they succeed and answer 0.
        for (const BUFFER_INFO_CMD flag :
             {BUFFER_INFO_NEW_DATA, BUFFER_INFO_IS_QUEUED, BUFFER_INFO_IS_ACQUIRING, BUFFER_INFO_IS_COMPOSITE})
            EXPECT_EQ(BufferInfo<bool8_t>(e.buffer, flag), 0) << flag;
        char tl_type[16] = {};
        // The size goes in as the capacity of tl_type and may come back changed, so it is set anew
        // for each buffer.
        size_t size = sizeof tl_type;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        ASSERT_EQ(api.DSGetBufferInfo(stream, e.buffer, BUFFER_INFO_TLTYPE, &type, tl_type, &size), GC_ERR_SUCCESS);
        EXPECT_STREQ(tl_type, "Custom");
        // Nothing has been filled yet, so each of these is refused as a whole instead of answering
        // with a zero that could pass for a real width or frame ID.
        for (const BUFFER_INFO_CMD data : {BUFFER_INFO_WIDTH, BUFFER_INFO_FRAMEID, BUFFER_INFO_SIZE_FILLED,
                                           BUFFER_INFO_TIMESTAMP, BUFFER_INFO_IS_INCOMPLETE})
        {
            EXPECT_API_ERROR(BufferInfoCode(e.buffer, data), GC_ERR_NOT_AVAILABLE,
                             "GetBufferInfo: attempt to query data-related info about a buffer which contains no "
                             "data or is currently owned by the acquisition engine");
        }
        // Parts describe the data in a buffer and are unavailable without any, while segments
        // describe its memory: a buffer that is not composite has exactly one from the moment it
        // is announced.
        uint32_t parts = 0;
        EXPECT_EQ(api.DSGetNumBufferParts(stream, e.buffer, &parts), GC_ERR_NOT_AVAILABLE);
        uint32_t segments = 0;
        ASSERT_EQ(api.DSGetNumBufferSegments(stream, e.buffer, &segments), GC_ERR_SUCCESS);
        EXPECT_EQ(segments, 1u);
    }
    char text[16];
    size_t size = sizeof text;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    EXPECT_EQ(api.GCGetPortInfo(consumer, PORT_INFO_ID, &type, text, &size), GC_ERR_NOT_IMPLEMENTED)
        << "a buffer has no port";
    // DSGetParentDev is called with a buffer handle here, not a stream handle, and goes up one
    // level: the parent of a buffer is its stream, not the device.
    DS_HANDLE parent = GENTL_INVALID_HANDLE;
    ASSERT_EQ(api.DSGetParentDev(consumer, &parent), GC_ERR_SUCCESS);
    EXPECT_EQ(parent, stream) << "a buffer's handle lives under its stream";
}

// Sets up two announced buffers, then makes one refused call after another against that unchanged
// state. After each call the count must still be 2 and the output handle untouched, so no case can
// influence the next.
TEST_F(DataStreamBufferTest, AnnounceRefusesWhatCannotBeAnnouncedAndAnnouncesNothing)
{
    // Bytes 0 to 127 get announced and 128 to 255 stay free. The overlap case asks for 128 bytes
    // from offset 64, that is 64 to 191, and collides on 64 to 127. Cases that must fail for
    // another reason use offset 128, where no overlap can hide that reason.
    uint8_t* const memory_a = Memory(256);
    ASSERT_NE(Announce(memory_a, 128), nullptr);
    const BUFFER_HANDLE allocated = Alloc(64);
    // Eight bytes into a 64-byte allocation: a range that lies wholly inside the buffer and shares
    // neither its start nor its end.
    uint8_t* const inside_allocated = BaseOf(allocated) + 8;
    // A well-formed composite request over free memory, so its refusal cannot be blamed on the
    // arguments; the case without arrays must get the same answer.
    void* segments[1] = {memory_a + 128};
    size_t sizes[1] = {64};
    // A marker that no call may overwrite. A null start value would not reveal a call that fails
    // but still writes null.
    BUFFER_HANDLE out = reinterpret_cast<BUFFER_HANDLE>(0x1);
    // The calls are wrapped in lambdas and run only in the loop below, each directly before its
    // own checks. In the address space case the start leaves 16 bytes up to and including
    // UINTPTR_MAX, so a length of 32 runs past the end by 16.
    const struct
    {
        const char* name;
        GC_ERROR code;
        const char* text;
        std::function<GC_ERROR()> call;
    } cases[] = {
        {"null memory", GC_ERR_INVALID_PARAMETER, "AnnounceBuffer: invalid buffer pointer",
         [&] { return api.DSAnnounceBuffer(stream, nullptr, 64, nullptr, &out); }},
        {"zero size", GC_ERR_BUFFER_TOO_SMALL, "AnnounceBuffer: announcing zero-sized buffer/segment",
         [&] { return api.DSAnnounceBuffer(stream, memory_a + 128, 0, nullptr, &out); }},
        {"zero size to allocate", GC_ERR_BUFFER_TOO_SMALL, "AnnounceBuffer: announcing zero-sized buffer/segment",
         [&] { return api.DSAllocAndAnnounceBuffer(stream, 0, nullptr, &out); }},
        {"the same memory again", GC_ERR_RESOURCE_IN_USE, DUPLICATE,
         [&] { return api.DSAnnounceBuffer(stream, memory_a, 128, nullptr, &out); }},
        {"reaching into an announced buffer", GC_ERR_RESOURCE_IN_USE, DUPLICATE,
         [&] { return api.DSAnnounceBuffer(stream, memory_a + 64, 128, nullptr, &out); }},
        {"inside memory the producer allocated", GC_ERR_RESOURCE_IN_USE, DUPLICATE,
         [&] { return api.DSAnnounceBuffer(stream, inside_allocated, 8, nullptr, &out); }},
        {"past the end of the address space", GC_ERR_INVALID_PARAMETER,
         "AnnounceBuffer: the buffer/segment reaches beyond the end of the address space",
         [&] { return api.DSAnnounceBuffer(stream, reinterpret_cast<void*>(UINTPTR_MAX - 15), 32, nullptr, &out); }},
        {"composite", GC_ERR_NOT_IMPLEMENTED,
         "AnnounceCompositeBuffer: this transport layer implementation does not support composite buffers",
         [&] { return api.DSAnnounceCompositeBuffer(stream, 1, segments, sizes, nullptr, &out); }},
        {"composite without arrays", GC_ERR_NOT_IMPLEMENTED,
         "AnnounceCompositeBuffer: this transport layer implementation does not support composite buffers",
         [&] { return api.DSAnnounceCompositeBuffer(stream, 0, nullptr, nullptr, nullptr, &out); }},
        {"no handle output", GC_ERR_INVALID_PARAMETER, "Open/Register: invalid output handle pointer.",
         [&] { return api.DSAnnounceBuffer(stream, memory_a + 128, 64, nullptr, nullptr); }},
        {"no handle output to allocate", GC_ERR_INVALID_PARAMETER, "Open/Register: invalid output handle pointer.",
         [&] { return api.DSAllocAndAnnounceBuffer(stream, 64, nullptr, nullptr); }},
        {"a stream handle that is none", GC_ERR_INVALID_HANDLE, "Requested handle is of unexpected type",
         [&] { return api.DSAllocAndAnnounceBuffer(device, 64, nullptr, &out); }},
    };
    for (const auto& c : cases)
    {
        EXPECT_API_ERROR(c.call(), c.code, c.text) << c.name;
        EXPECT_EQ(out, reinterpret_cast<BUFFER_HANDLE>(0x1)) << c.name << ": no handle written";
        EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_ANNOUNCED), 2u) << c.name;
    }
    // Several refused calls named this very offset, so success here also shows that none of them
    // left the range marked as taken.
    EXPECT_NE(Announce(memory_a + 128, 128), nullptr) << "memory right behind an announced buffer is free";
}

// A request that no allocator can meet has to come back as an error code through the C interface,
// and the last error must be replaced along with it.
TEST_F(DataStreamBufferTest, AnAllocationOfTheWholeAddressSpaceAnswersOutOfMemoryAndRecordsIt)
{
    BUFFER_HANDLE refused = GENTL_INVALID_HANDLE;
    // With nothing announced even index 0 is out of range. This plants GC_ERR_INVALID_INDEX as the
    // last error, so the GC_ERR_OUT_OF_MEMORY read later can only stem from the allocation.
    ASSERT_EQ(api.DSGetBufferID(stream, 0, &refused), GC_ERR_INVALID_INDEX) << "leaves a known last error";
    EXPECT_EQ(api.DSAllocAndAnnounceBuffer(stream, SIZE_MAX, nullptr, &refused), GC_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(refused, nullptr);
    const TestSupport::LastError after = GetLastError(api);
    EXPECT_EQ(after.code, GC_ERR_OUT_OF_MEMORY) << after.text;
    // The wording is left open; only an empty text would be wrong.
    EXPECT_FALSE(after.text.empty());
    EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_ANNOUNCED), 0u);
    EXPECT_NE(Alloc(64), nullptr) << "the stream goes on announcing";
}

TEST_F(DataStreamBufferTest, BufferIDsListTheAnnouncedBuffersInHandleOrder)
{
    // Both ways of announcing are mixed, so a list that kept them apart by kind would not match
    // the sorted one.
    std::vector<BUFFER_HANDLE> announced = {Alloc(32), Announce(Memory(32), 32), Alloc(32), Alloc(32)};
    std::vector<BUFFER_HANDLE> sorted = announced;
    // std::less orders unrelated pointers consistently, which the plain < operator does not
    // promise.
    std::sort(sorted.begin(), sorted.end(), std::less<BUFFER_HANDLE>());
    // Walks the indices from 0 until the first failure and requires that failure to be the
    // out-of-range error. With four buffers, indices 0 to 3 succeed and 4 ends the walk, so the
    // length of the list is checked as well as its order.
    auto listed = [&] {
        std::vector<BUFFER_HANDLE> ids;
        for (uint32_t i = 0;; ++i)
        {
            BUFFER_HANDLE id = GENTL_INVALID_HANDLE;
            const GC_ERROR err = api.DSGetBufferID(stream, i, &id);
            if (err != GC_ERR_SUCCESS)
            {
                EXPECT_API_ERROR(err, GC_ERR_INVALID_INDEX,
                                 "GetBufferID: invalid buffer index, exceeding number of buffers");
                return ids;
            }
            ids.push_back(id);
        }
    };
    EXPECT_EQ(listed(), sorted);
    // Index 0 is valid at this point, which leaves the null output pointer as the only ground for
    // refusal.
    EXPECT_API_ERROR(api.DSGetBufferID(stream, 0, nullptr), GC_ERR_INVALID_PARAMETER,
                     "GetBufferID: invalid buffer handle pointer.");

    // Takes one out of the middle: the buffers at indices 2 and 3 move to 1 and 2. An index is
    // therefore good only until the next revoke.
    ASSERT_EQ(api.DSRevokeBuffer(stream, sorted[1], nullptr, nullptr), GC_ERR_SUCCESS);
    sorted.erase(sorted.begin() + 1);
    EXPECT_EQ(listed(), sorted) << "the indices behind a revoked buffer shift";
}

// Revokes a consumer buffer and a producer buffer through the same steps, the difference being the
// base pointer handed back.
TEST_F(DataStreamBufferTest, RevokeHandsBackMemoryAndUserPointerAndClosesTheHandleWithItsEvents)
{
    int user = 0;
    uint8_t* const memory_a = Memory(64);
    const BUFFER_HANDLE consumer = Announce(memory_a, 64, &user);
    const BUFFER_HANDLE producer = Alloc(64, &user);
    // Registered on the buffer itself rather than on the stream, so its lifetime hangs on the
    // buffer's handle.
    EVENT_HANDLE buffer_error = GENTL_INVALID_HANDLE;
    ASSERT_EQ(api.GCRegisterEvent(consumer, EVENT_ERROR, &buffer_error), GC_ERR_SUCCESS);

    const struct
    {
        BUFFER_HANDLE buffer;
        void* base;
    } revokes[] = {{consumer, memory_a}, {producer, nullptr}};
    for (const auto& r : revokes)
    {
        // Starts as a non-null marker, because null is the expected answer for the producer's
        // buffer and has to be seen as written.
        void* base = reinterpret_cast<void*>(0x1);
        void* user_out = nullptr;
        ASSERT_EQ(api.DSRevokeBuffer(stream, r.buffer, &base, &user_out), GC_ERR_SUCCESS);
        EXPECT_EQ(base, r.base) << "the consumer's memory back, none for the producer's own";
        EXPECT_EQ(user_out, &user);
        // A second revoke fails already at the handle lookup, before the stream is asked about the
        // buffer. The first call must have removed the handle from the pool.
        EXPECT_API_ERROR(api.DSRevokeBuffer(stream, r.buffer, nullptr, nullptr), GC_ERR_INVALID_HANDLE,
                         "Requested handle not found in the pool");
    }
    size_t size = 0;
    EXPECT_EQ(api.EventGetData(buffer_error, nullptr, &size, 0), GC_ERR_INVALID_HANDLE)
        << "the buffer's event closed with it";
    EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_ANNOUNCED), 0u);
    // The overlap check must have forgotten the range too, or this would be refused as a
    // duplicate.
    EXPECT_NE(Announce(memory_a, 64), nullptr) << "revoked memory can be announced again";
}

// Follows one buffer through input pool and output queue. Revoke is refused in both places and
// succeeds only once the buffer is in neither.
TEST_F(DataStreamBufferTest, RevokeOfAQueuedBufferIsRefusedAndItsHandleStaysValid)
{
    const BUFFER_HANDLE buffer = Alloc(64);
    QueueAll({buffer});
    EXPECT_API_ERROR(api.DSRevokeBuffer(stream, buffer, nullptr, nullptr), GC_ERR_BUSY,
                     "RevokeBuffer: attempt to revoke a queued buffer.");
    // The refused revoke must leave the buffer where it was, still queued.
    EXPECT_TRUE(IsQueued(buffer));
    DS_HANDLE parent = GENTL_INVALID_HANDLE;
    EXPECT_EQ(api.DSGetParentDev(buffer, &parent), GC_ERR_SUCCESS) << "the handle is still open";

    const EVENT_HANDLE event = RegisterNewBuffer();
    ASSERT_EQ(api.DSFlushQueue(stream, ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
    EXPECT_EQ(api.DSRevokeBuffer(stream, buffer, nullptr, nullptr), GC_ERR_BUSY) << "waiting in the output queue";
    // Discarding drops the pending delivery and releases the buffer, which is what lets the next
    // revoke through.
    ASSERT_EQ(api.DSFlushQueue(stream, ACQ_QUEUE_OUTPUT_DISCARD), GC_ERR_SUCCESS);
    EXPECT_EQ(api.DSRevokeBuffer(stream, buffer, nullptr, nullptr), GC_ERR_SUCCESS);
    // The event must not hand out a buffer that has been revoked since it was waiting.
    EXPECT_EQ(Take(event), nullptr);
}

TEST_F(DataStreamBufferTest, QueueRefusesABufferTwiceAndHandlesThatAreNoBuffersOfTheStream)
{
    const BUFFER_HANDLE buffer = Alloc(64);
    QueueAll({buffer});
    EXPECT_API_ERROR(api.DSQueueBuffer(stream, buffer), GC_ERR_RESOURCE_IN_USE,
                     "QueueBuffer: the buffer is already queued");
    EVENT_HANDLE event = RegisterNewBuffer();
    // None of them is looked at as an object: the stream only looks its own buffers up.
    const BUFFER_HANDLE strangers[] = {nullptr,
                                       stream,
                                       device,
                                       event,
                                       reinterpret_cast<BUFFER_HANDLE>(0x10),
                                       reinterpret_cast<BUFFER_HANDLE>(UINTPTR_MAX)};
    for (const BUFFER_HANDLE stranger : strangers)
    {
        // Queueing and info queries answer alike for null, for live handles of another kind and
        // for plain numbers: the buffer is not one of this stream's.
        EXPECT_API_ERROR(api.DSQueueBuffer(stream, stranger), GC_ERR_INVALID_HANDLE,
                         std::string("QueueBuffer") + NOT_IN_STREAM);
        EXPECT_API_ERROR(BufferInfoCode(stranger, BUFFER_INFO_SIZE), GC_ERR_INVALID_HANDLE,
                         std::string("GetBufferInfo") + NOT_IN_STREAM);
    }
    // Revoke consults the handle pool first, so here the kind of stranger does matter: a live
    // event handle has the wrong type, while an unknown number is not found at all.
    EXPECT_API_ERROR(api.DSRevokeBuffer(stream, event, nullptr, nullptr), GC_ERR_INVALID_HANDLE,
                     "Requested handle is of unexpected type");
    EXPECT_API_ERROR(api.DSRevokeBuffer(stream, reinterpret_cast<BUFFER_HANDLE>(0x10), nullptr, nullptr),
                     GC_ERR_INVALID_HANDLE, "Requested handle not found in the pool");
    // The one buffer queued at the start; neither the repeated call nor the strangers added an
    // entry.
    EXPECT_EQ(NumQueued(), 1u);
}

// Three buffers in three places before each flush: A with the consumer (delivered from
// the output queue), B in the input pool, C waiting in the output queue.
TEST_F(DataStreamBufferTest, EveryFlushMovesEachBufferToItsPlace)
{
    // Each row is the state expected after one flush. For ACQ_QUEUE_INPUT_TO_OUTPUT, C is already
    // waiting and B is appended, hence C before B. For ACQ_QUEUE_UNQUEUED_TO_INPUT, only A is with
    // the consumer, so A joins B in the pool and C goes on waiting.
    const struct
    {
        ACQ_QUEUE_TYPE type;
        std::vector<char> kept;     // stays in the input pool, at its front
        std::vector<char> requeued; // joins the input pool behind, in handle order
        std::vector<char> output;   // the output queue afterwards, oldest first
    } flushes[] = {
        {ACQ_QUEUE_INPUT_TO_OUTPUT, {}, {}, {'C', 'B'}},
        {ACQ_QUEUE_OUTPUT_DISCARD, {'B'}, {}, {}},
        {ACQ_QUEUE_ALL_TO_INPUT, {'B'}, {'A', 'C'}, {}},
        {ACQ_QUEUE_UNQUEUED_TO_INPUT, {'B'}, {'A'}, {'C'}},
        {ACQ_QUEUE_ALL_DISCARD, {}, {}, {}},
    };
    // One registration serves all rounds, so each round has to leave the output queue empty for
    // the next.
    const EVENT_HANDLE event = RegisterNewBuffer();
    for (const auto& flush : flushes)
    {
        const std::vector<BUFFER_HANDLE> abc = {Alloc(32), Alloc(32), Alloc(32)};
        // Turns a handle into its letter by its position in abc. A handle that is not among the
        // three lands on 'D' and fails the comparison instead of passing unnoticed.
        auto name = [&](BUFFER_HANDLE handle) {
            return static_cast<char>('A' + (std::find(abc.begin(), abc.end(), handle) - abc.begin()));
        };
        auto names = [&](const std::vector<BUFFER_HANDLE>& handles) {
            std::vector<char> result;
            for (const BUFFER_HANDLE handle : handles)
                result.push_back(name(handle));
            return result;
        };
        // The order of these steps puts the buffers in their places: A and C move to the output
        // queue, A is taken as the oldest, and B is queued only afterwards so that the flush does
        // not carry it along.
        QueueAll({abc[0], abc[2]});
        ASSERT_EQ(api.DSFlushQueue(stream, ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
        ASSERT_EQ(Take(event), abc[0]);
        QueueAll({abc[1]});

        ASSERT_EQ(api.DSFlushQueue(stream, flush.type), GC_ERR_SUCCESS) << flush.type;
        std::vector<BUFFER_HANDLE> requeued;
        for (const char c : flush.requeued)
            requeued.push_back(abc[c - 'A']);
        // Letters follow the order of allocation, which need not be the order of handles. If C's
        // handle is lower than A's, the pool after ACQ_QUEUE_ALL_TO_INPUT is expected as B, C, A.
        std::sort(requeued.begin(), requeued.end(), std::less<BUFFER_HANDLE>());
        std::vector<char> input = flush.kept;
        for (const char c : names(requeued))
            input.push_back(c);

        EXPECT_EQ(NumQueued(), input.size()) << flush.type;
        EXPECT_EQ(NumAwaitingDelivery(), flush.output.size()) << flush.type;
        std::vector<char> queued;
        // IsQueued holds for a buffer in the input pool and for one waiting in the output queue,
        // so the expected set below joins both. Walking abc yields the letters already sorted,
        // whereas the joined list has to be sorted first: B, A and C become A, B, C.
        for (const BUFFER_HANDLE handle : abc)
            if (IsQueued(handle))
                queued.push_back(name(handle));
        std::vector<char> expected_queued = input;
        expected_queued.insert(expected_queued.end(), flush.output.begin(), flush.output.end());
        std::sort(expected_queued.begin(), expected_queued.end());
        EXPECT_EQ(queued, expected_queued) << flush.type;
        // Must come before the next flush: entries still waiting here would otherwise mix with
        // those arriving from the input pool.
        EXPECT_EQ(names(Drain(event)), flush.output) << flush.type;
        // The input pool's order shows once it moves to the output queue.
        ASSERT_EQ(api.DSFlushQueue(stream, ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
        EXPECT_EQ(names(Drain(event)), input) << flush.type;

        // Both queues are empty by now, so no revoke meets a busy buffer, and the next round's
        // counts start from zero.
        for (const BUFFER_HANDLE handle : abc)
            ASSERT_EQ(api.DSRevokeBuffer(stream, handle, nullptr, nullptr), GC_ERR_SUCCESS) << flush.type;
    }
    // The five known operations have the values 0 to 4, so 5 is the first one beyond them; a
    // negative and a large value cover the other directions.
    for (const ACQ_QUEUE_TYPE unknown : {5, -1, 1000})
        EXPECT_API_ERROR(api.DSFlushQueue(stream, unknown), GC_ERR_NOT_IMPLEMENTED,
                         "FlushQueue: unknown queue flush operation requested");
}

// Buffers moved over by a flush pass through the same event as filled ones, so a consumer has to
// tell them apart by BUFFER_INFO_NEW_DATA.
TEST_F(DataStreamBufferTest, ABufferFlushedToTheOutputIsDeliveredWithoutData)
{
    int user = 0;
    const BUFFER_HANDLE buffer = Alloc(64, &user);
    QueueAll({buffer});
    const EVENT_HANDLE event = RegisterNewBuffer();
    ASSERT_EQ(api.DSFlushQueue(stream, ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
    void* user_out = nullptr;
    // Starts as an error so that the success checked below must have been written by the delivery.
    GC_ERROR result = GC_ERR_ERROR;
    EXPECT_EQ(Take(event, 0, &result, &user_out), buffer);
    EXPECT_EQ(result, GC_ERR_SUCCESS);
    EXPECT_EQ(user_out, &user);
    EXPECT_FALSE(IsQueued(buffer));
    EXPECT_EQ(BufferInfo<bool8_t>(buffer, BUFFER_INFO_NEW_DATA), 0);
    EXPECT_EQ(BufferInfoCode(buffer, BUFFER_INFO_SIZE_FILLED), GC_ERR_NOT_AVAILABLE);
    // The delivery counts although no frame came with it.
    EXPECT_EQ(StreamInfo<uint64_t>(STREAM_INFO_NUM_DELIVERED), 1u);
}

// The foreign handle is valid and really is a buffer, so the pool accepts it; the refusal has to
// come from the stream's own list. Each call that takes a buffer is tried on the wrong stream
// first, and then a few on the right one.
TEST_F(DataStreamBufferTest, AnotherStreamsBufferIsRefusedByTheStreamNotByThePool)
{
    // Device and stream are closed before the number of streams changes, then opened again into
    // the same fixture members, so helpers that use the default stream work on the new one.
    ASSERT_EQ(api.DSClose(stream), GC_ERR_SUCCESS);
    ASSERT_EQ(api.DevClose(device), GC_ERR_SUCCESS);
    script.streams_per_device = 2;
    device = OpenDevice("cam1");
    stream = OpenStream(device);
    DS_HANDLE other = GENTL_INVALID_HANDLE;
    ASSERT_EQ(api.DevOpenDataStream(device, "cam1 1", &other), GC_ERR_SUCCESS);
    // The third argument makes the second stream the owner.
    const BUFFER_HANDLE foreign = Alloc(64, nullptr, other);

    uint64_t value = 0;
    size_t size = sizeof value;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    uint32_t count = 0;
    // Used twice: in the refused query on the wrong stream and again on the owner, where the entry
    // writes the buffer's size into value.
    DS_BUFFER_INFO_STACKED info[1] = {};
    info[0].iInfoCmd = BUFFER_INFO_SIZE;
    info[0].pBuffer = &value;
    info[0].iSize = sizeof value;
    // Left zeroed, since the call is expected to fail over the buffer handle whatever its entries
    // say.
    DS_BUFFER_PART_INFO_STACKED part_info[1] = {};
    // The operation is the name that the error text must begin with, so each row also proves that
    // the message names the call that was made.
    const struct
    {
        const char* operation;
        std::function<GC_ERROR()> call;
    } queries[] = {
        {"QueueBuffer", [&] { return api.DSQueueBuffer(stream, foreign); }},
        {"GetBufferInfo", [&] { return api.DSGetBufferInfo(stream, foreign, BUFFER_INFO_SIZE, &type, &value, &size); }},
        {"GetBufferChunkData", [&] { return api.DSGetBufferChunkData(stream, foreign, nullptr, &size); }},
        {"GetNumBufferParts", [&] { return api.DSGetNumBufferParts(stream, foreign, &count); }},
        {"GetBufferPartInfo",
         [&] { return api.DSGetBufferPartInfo(stream, foreign, 0, BUFFER_PART_INFO_BASE, &type, &value, &size); }},
        {"GetBufferInfoStacked", [&] { return api.DSGetBufferInfoStacked(stream, foreign, info, 1); }},
        {"GetBufferPartInfoStacked", [&] { return api.DSGetBufferPartInfoStacked(stream, foreign, part_info, 1); }},
        {"GetNumBufferSegments", [&] { return api.DSGetNumBufferSegments(stream, foreign, &count); }},
        {"GetBufferSegmentInfo",
         [&] { return api.DSGetBufferSegmentInfo(stream, foreign, 0, SEGMENT_INFO_BASE, &type, &value, &size); }},
    };
    for (const auto& query : queries)
        EXPECT_API_ERROR(query.call(), GC_ERR_INVALID_HANDLE, std::string(query.operation) + NOT_IN_STREAM);
    // Compare the strangers refused with pool messages earlier: this handle passes the pool's
    // lookup and type check, and the stream answers with its own text.
    EXPECT_API_ERROR(api.DSRevokeBuffer(stream, foreign, nullptr, nullptr), GC_ERR_INVALID_HANDLE,
                     "RevokeBuffer: no such buffer object exists within  this stream.");

    // Its own stream knows it, and the refused revoke left its handle open.
    ASSERT_EQ(api.DSGetBufferInfoStacked(other, foreign, info, 1), GC_ERR_SUCCESS);
    // A stacked query reports twice, once for the call and once for each entry, and a successful
    // call alone does not say that the entry was answered.
    const GC_ERROR entry_result = info[0].iResult;
    EXPECT_EQ(entry_result, GC_ERR_SUCCESS);
    EXPECT_EQ(value, 64u);
    EXPECT_EQ(api.DSQueueBuffer(other, foreign), GC_ERR_SUCCESS);
    // Queueing shows only in the owner's count; the stream that refused the buffer still has none.
    EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_QUEUED, other), 1u);
    EXPECT_EQ(NumQueued(), 0u);
    // The buffer was just queued, and revoking it in that state would be refused as busy.
    ASSERT_EQ(api.DSFlushQueue(other, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
    EXPECT_EQ(api.DSRevokeBuffer(other, foreign, nullptr, nullptr), GC_ERR_SUCCESS);
}

} // namespace
