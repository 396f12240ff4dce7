// Announcing and revoking buffers: the entry checks, the overlap test (also near the top
// of the address space), allocation failures, the buffer list order, and what changes
// while an acquisition runs.

#include "AcquisitionTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace StreamTest;

namespace
{
using DataStreamAnnounceTest = StreamFixture;

void* At(uintptr_t address)
{
    return reinterpret_cast<void*>(address);
}

struct Segment
{
    uintptr_t base;
    size_t size;
};

// Segments are only described, never touched: no test here fills a buffer.
struct OverlapCase
{
    const char* name;
    std::vector<Segment> announced; // contiguous consumer buffers announced first
    std::vector<Segment> candidate; // one segment: contiguous; more: composite
    GC_ERROR expected;
    const char* text;
};

const char* const DUPLICATE = "AnnounceBuffer: attempt to announce duplicate or overlapping buffer/segment";
const char* const MUTUAL = "AnnounceBuffer: attempt to announce composite buffer with mutually overlapping segments";
const char* const ZERO = "AnnounceBuffer: announcing zero-sized buffer/segment";
const char* const WRAPS = "AnnounceBuffer: the buffer/segment reaches beyond the end of the address space";
constexpr uintptr_t TOP = UINTPTR_MAX - 0xFFF; // the last page of the address space

// clang-format off
const OverlapCase overlap_cases[] = {
    {"same memory twice", {{0x10000, 0x100}}, {{0x10000, 0x100}}, GC_ERR_RESOURCE_IN_USE, DUPLICATE},
    {"inside an announced buffer", {{0x10000, 0x100}}, {{0x10080, 0x10}}, GC_ERR_RESOURCE_IN_USE, DUPLICATE},
    {"covering an announced buffer", {{0x10080, 0x10}}, {{0x10000, 0x100}}, GC_ERR_RESOURCE_IN_USE, DUPLICATE},
    {"touching end to start", {{0x10000, 0x100}}, {{0x10100, 0x100}}, GC_ERR_SUCCESS, ""},
    {"touching start to end", {{0x10100, 0x100}}, {{0x10000, 0x100}}, GC_ERR_SUCCESS, ""},
    {"composite segment inside", {{0x10000, 0x100}}, {{0x20000, 0x10}, {0x100F0, 0x20}}, GC_ERR_RESOURCE_IN_USE,
     DUPLICATE},
    {"composite segments overlapping", {}, {{0x20000, 0x100}, {0x200FF, 0x10}}, GC_ERR_RESOURCE_IN_USE, MUTUAL},
    {"composite segments adjacent", {}, {{0x20000, 0x100}, {0x20100, 0x10}}, GC_ERR_SUCCESS, ""},
    // The overlap test runs over every segment before a later segment's size is checked.
    {"zero-sized second segment at the first base", {}, {{0x20000, 0x100}, {0x20000, 0}}, GC_ERR_RESOURCE_IN_USE,
     MUTUAL},
    {"zero-sized first segment", {}, {{0x20000, 0}, {0x30000, 0x10}}, GC_ERR_BUFFER_TOO_SMALL, ZERO},
    {"zero-sized segment just past another", {}, {{0x20000, 0x100}, {0x20100, 0}}, GC_ERR_BUFFER_TOO_SMALL, ZERO},
    // A buffer that ends exactly at the top of the address space: base + size is 0 in 64
    // bits, which must not hide an overlap.
    {"overlap in the last page", {{TOP, 0x1000}}, {{TOP + 0x800, 0x10}}, GC_ERR_RESOURCE_IN_USE, DUPLICATE},
    {"last page covering the other", {{TOP + 0x800, 0x10}}, {{TOP, 0x1000}}, GC_ERR_RESOURCE_IN_USE, DUPLICATE},
    {"wrapping past the top", {}, {{TOP, 0x1001}}, GC_ERR_INVALID_PARAMETER, WRAPS},
    {"composite segment wrapping", {}, {{0x20000, 0x10}, {UINTPTR_MAX, 2}}, GC_ERR_INVALID_PARAMETER, WRAPS},
};
// clang-format on

TEST_F(DataStreamAnnounceTest, OverlapTableDecidesWhatMayBeAnnounced)
{
    for (const OverlapCase& c : overlap_cases)
    {
        SCOPED_TRACE(c.name);
        CloseStream();
        branding->composite = true;
        OpenStream();
        for (const Segment& s : c.announced)
            AnnounceAt(At(s.base), s.size);

        SharedPointer<GenTLBuffer> out;
        GC_ERROR err;
        if (c.candidate.size() == 1)
        {
            err = stream->AnnounceBufferToOpen(At(c.candidate[0].base), c.candidate[0].size, nullptr, out);
        }
        else
        {
            std::vector<void*> bases;
            std::vector<size_t> sizes;
            for (const Segment& s : c.candidate)
            {
                bases.push_back(At(s.base));
                sizes.push_back(s.size);
            }
            err = stream->AnnounceCompositeBufferToOpen(bases.size(), bases.data(), sizes.data(), nullptr, out);
        }
        EXPECT_EQ(err, c.expected);
        if (c.expected != GC_ERR_SUCCESS)
        {
            EXPECT_EQ(LastError().text, c.text);
            EXPECT_FALSE(out);
            EXPECT_EQ(stream->GetNumAnnounced(), c.announced.size()) << "a refused announce changes nothing";
        }
        else
        {
            Opened(out);
            EXPECT_EQ(stream->GetNumAnnounced(), c.announced.size() + 1);
        }
    }
}

TEST_F(DataStreamAnnounceTest, MemoryOfAProducerAllocatedBufferCannotBeAnnouncedAgain)
{
    const BUFFER_HANDLE own = Alloc(256);
    uint8_t* base = static_cast<uint8_t*>(Buf(own)->GetContiguousBase());
    SharedPointer<GenTLBuffer> out;
    EXPECT_STREAM_ERROR(stream->AnnounceBufferToOpen(base + 16, 16, nullptr, out), GC_ERR_RESOURCE_IN_USE, DUPLICATE);
}

TEST_F(DataStreamAnnounceTest, EntryChecksComeInOrder)
{
    SharedPointer<GenTLBuffer> out;
    int memory[4];
    EXPECT_STREAM_ERROR(stream->AnnounceBufferToOpen(nullptr, 16, nullptr, out), GC_ERR_INVALID_PARAMETER,
                        "AnnounceBuffer: invalid buffer pointer");
    EXPECT_STREAM_ERROR(stream->AnnounceBufferToOpen(memory, 0, nullptr, out), GC_ERR_BUFFER_TOO_SMALL, ZERO);
    EXPECT_STREAM_ERROR(stream->AllocAndAnnounceBufferToOpen(0, nullptr, out), GC_ERR_BUFFER_TOO_SMALL, ZERO);

    void* bases[2] = {memory, nullptr};
    size_t sizes[2] = {4, 4};
    EXPECT_STREAM_ERROR(stream->AnnounceCompositeBufferToOpen(2, bases, sizes, nullptr, out), GC_ERR_NOT_IMPLEMENTED,
                        "AnnounceCompositeBuffer: this transport layer implementation does not support composite "
                        "buffers");
    branding->composite = true;
    EXPECT_STREAM_ERROR(stream->AnnounceCompositeBufferToOpen(2, nullptr, sizes, nullptr, out),
                        GC_ERR_INVALID_PARAMETER, "AnnounceCompositeBuffer: invalid input array pointer");
    EXPECT_STREAM_ERROR(stream->AnnounceCompositeBufferToOpen(2, bases, nullptr, nullptr, out),
                        GC_ERR_INVALID_PARAMETER, "AnnounceCompositeBuffer: invalid input array pointer");
    EXPECT_STREAM_ERROR(stream->AnnounceCompositeBufferToOpen(0, bases, sizes, nullptr, out), GC_ERR_INVALID_PARAMETER,
                        "AnnounceCompositeBuffer: announced zero segments");
    EXPECT_STREAM_ERROR(stream->AnnounceCompositeBufferToOpen(2, bases, sizes, nullptr, out), GC_ERR_INVALID_PARAMETER,
                        "AnnounceCompositeBuffer: invalid segment pointer");
    EXPECT_FALSE(out);
    EXPECT_EQ(stream->GetNumAnnounced(), 0u);
}

// Out of memory is recorded like any failure: the consumer must not read an older error.
TEST_F(DataStreamAnnounceTest, ImpossibleAllocationAnswersOutOfMemoryAndRecordsIt)
{
    SharedPointer<GenTLBuffer> out;
    MarkLastError();
    EXPECT_STREAM_ERROR(stream->AllocAndAnnounceBufferToOpen(SIZE_MAX, nullptr, out), GC_ERR_OUT_OF_MEMORY,
                        "Out of memory while answering the request");
    EXPECT_EQ(stream->AllocAndAnnounceBufferToOpen(SIZE_MAX / 2 + 1, nullptr, out), GC_ERR_OUT_OF_MEMORY);

    stream->create_throws = true;
    int memory[4];
    MarkLastError();
    EXPECT_STREAM_ERROR(stream->AnnounceBufferToOpen(memory, sizeof(memory), nullptr, out), GC_ERR_OUT_OF_MEMORY,
                        "Out of memory while answering the request");
    EXPECT_FALSE(out);
    EXPECT_EQ(stream->GetNumAnnounced(), 0u);

    // Nothing is left half-announced: the same memory is accepted afterwards.
    stream->create_throws = false;
    AnnounceAt(memory, sizeof(memory));
    EXPECT_EQ(stream->GetNumAnnounced(), 1u);
}

TEST_F(DataStreamAnnounceTest, BufferIDsFollowAscendingHandlesAndShiftAfterARevoke)
{
    std::vector<BUFFER_HANDLE> handles = AllocMany(5);
    std::vector<BUFFER_HANDLE> sorted = handles;
    std::sort(sorted.begin(), sorted.end(), std::less<BUFFER_HANDLE>());
    for (uint32_t i = 0; i < sorted.size(); ++i)
    {
        BUFFER_HANDLE id = nullptr;
        ASSERT_EQ(stream->GetBufferID(i, &id), GC_ERR_SUCCESS);
        EXPECT_EQ(id, sorted[i]) << "index " << i;
    }
    BUFFER_HANDLE id = nullptr;
    EXPECT_STREAM_ERROR(stream->GetBufferID(5, &id), GC_ERR_INVALID_INDEX,
                        "GetBufferID: invalid buffer index, exceeding number of buffers");
    EXPECT_STREAM_ERROR(stream->GetBufferID(0, nullptr), GC_ERR_INVALID_PARAMETER,
                        "GetBufferID: invalid buffer handle pointer.");

    ASSERT_EQ(Revoke(sorted[1]), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->GetBufferID(1, &id), GC_ERR_SUCCESS);
    EXPECT_EQ(id, sorted[2]);
    EXPECT_EQ(stream->GetNumAnnounced(), 4u);
}

TEST_F(DataStreamAnnounceTest, RevokeHandsBackConsumerMemoryAndUserPointer)
{
    uint8_t memory[64];
    int user_a = 0;
    int user_b = 0;
    const BUFFER_HANDLE consumer = AnnounceAt(memory, sizeof(memory), &user_a);
    const BUFFER_HANDLE own = Alloc(64, &user_b);

    void* base = At(1);
    void* user = nullptr;
    ASSERT_EQ(Revoke(consumer, &base, &user), GC_ERR_SUCCESS);
    EXPECT_EQ(base, memory);
    EXPECT_EQ(user, &user_a);
    base = At(1);
    ASSERT_EQ(Revoke(own, &base, &user), GC_ERR_SUCCESS);
    EXPECT_EQ(base, nullptr) << "producer memory is not the consumer's to free";
    EXPECT_EQ(user, &user_b);
    EXPECT_EQ(stream->GetNumAnnounced(), 0u);
    // The memory is free to be announced again.
    AnnounceAt(memory, sizeof(memory));
}

TEST_F(DataStreamAnnounceTest, RevokeRefusesQueuedAndForeignBuffers)
{
    const std::vector<BUFFER_HANDLE> handles = AllocMany(2);
    ASSERT_EQ(stream->QueueBuffer(handles[0]), GC_ERR_SUCCESS);
    EXPECT_STREAM_ERROR(Revoke(handles[0]), GC_ERR_BUSY, "RevokeBuffer: attempt to revoke a queued buffer.");

    // In the output queue it is still queued; discarding the queue frees it.
    ASSERT_EQ(stream->FlushQueue(ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
    EXPECT_STREAM_ERROR(Revoke(handles[0]), GC_ERR_BUSY, "RevokeBuffer: attempt to revoke a queued buffer.");
    ASSERT_EQ(stream->FlushQueue(ACQ_QUEUE_OUTPUT_DISCARD), GC_ERR_SUCCESS);
    EXPECT_EQ(Revoke(handles[0]), GC_ERR_SUCCESS);

    // A buffer of another stream.
    SharedPointer<ScriptedStream> other = MakeSharedPointer<ScriptedStream>(MakeTestTag());
    other->PostConstruct();
    ASSERT_EQ(other->Open(), GC_ERR_SUCCESS);
    SharedPointer<GenTLBuffer> foreign;
    ASSERT_EQ(other->AllocAndAnnounceBufferToOpen(16, nullptr, foreign), GC_ERR_SUCCESS);
    EXPECT_STREAM_ERROR(stream->RevokeBufferBeingClosed(foreign, nullptr, nullptr), GC_ERR_INVALID_HANDLE,
                        "RevokeBuffer: no such buffer object exists within  this stream.");
    EXPECT_EQ(other->Close(), GC_ERR_SUCCESS);
}

TEST_F(DataStreamAnnounceTest, RefusedHandleOpenMakesTheStreamForgetTheBuffer)
{
    uint8_t memory[32];
    SharedPointer<GenTLBuffer> out;
    ASSERT_EQ(stream->AnnounceBufferToOpen(memory, sizeof(memory), nullptr, out), GC_ERR_SUCCESS);
    EXPECT_EQ(stream->GetNumAnnounced(), 1u);
    stream->OnBufferAnnounceFailure(out);
    EXPECT_EQ(stream->GetNumAnnounced(), 0u);
    EXPECT_EQ(stream->QueueBuffer(out->GetHandle()), GC_ERR_INVALID_HANDLE);
    out.reset();
    AnnounceAt(memory, sizeof(memory));
}

TEST_F(DataStreamAnnounceTest, ABufferQueuedBeforeItsRefusedHandleOpenStaysAnnouncedUntilTheClose)
{
    // Another thread found it through GetBufferID and queued it before the pool refused
    // its handle: whoever holds it now keeps a live buffer.
    SharedPointer<GenTLBuffer> out;
    ASSERT_EQ(stream->AllocAndAnnounceBufferToOpen(32, nullptr, out), GC_ERR_SUCCESS);
    BUFFER_HANDLE listed = nullptr;
    ASSERT_EQ(stream->GetBufferID(0, &listed), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->QueueBuffer(listed), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);

    stream->OnBufferAnnounceFailure(out);
    EXPECT_EQ(stream->GetNumAnnounced(), 1u);
    ASSERT_NE(stream->Fill(1), nullptr);
    ASSERT_TRUE(stream->Settle());
    EXPECT_EQ(Take(), listed) << "the engine delivered it";
    ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    stream->OnBufferAnnounceFailure(out);
    EXPECT_EQ(stream->GetNumAnnounced(), 0u) << "unqueued, it is forgotten";
}

TEST_F(DataStreamAnnounceTest, ABufferAnnouncedBeforeACloseAndReopenIsNotOpenedUnderTheReopenedStream)
{
    // The service announces, then opens the handle without the stream lock: a close and a
    // reopen of the stream by another thread may come in between.
    SharedPointer<GenTLBuffer> stale;
    ASSERT_EQ(stream->AllocAndAnnounceBufferToOpen(32, nullptr, stale), GC_ERR_SUCCESS);
    stream->GetNewBufferEvent()->Close();
    ASSERT_EQ(stream->Close(), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->Open(), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->GetNewBufferEvent()->Open(), GC_ERR_SUCCESS);

    EXPECT_STREAM_ERROR(stale->Open(), GC_ERR_INVALID_HANDLE,
                        "AnnounceBuffer: the data stream was closed while the buffer was announced");
    EXPECT_FALSE(stale->IsOpen());
    stream->OnBufferAnnounceFailure(stale);
    EXPECT_EQ(stream->GetNumAnnounced(), 0u);
    Alloc(32);
    EXPECT_EQ(stream->GetNumAnnounced(), 1u) << "the reopened stream announces afresh";
}

TEST_F(DataStreamAnnounceTest, BufferQueriesResolveOnlyThisStreamsBuffers)
{
    SharedPointer<ScriptedStream> other = MakeSharedPointer<ScriptedStream>(MakeTestTag());
    other->PostConstruct();
    ASSERT_EQ(other->Open(), GC_ERR_SUCCESS);
    SharedPointer<GenTLBuffer> foreign;
    ASSERT_EQ(other->AllocAndAnnounceBufferToOpen(16, nullptr, foreign), GC_ERR_SUCCESS);
    const BUFFER_HANDLE h = foreign->GetHandle();

    uint64_t value = 0;
    size_t size = sizeof(value);
    INFO_DATATYPE type = 0;
    uint32_t count = 0;
    DS_BUFFER_INFO_STACKED info{};
    DS_BUFFER_PART_INFO_STACKED part_info{};
    const struct
    {
        const char* operation;
        std::function<GC_ERROR()> call;
    } queries[] = {
        {"GetBufferInfo", [&] { return stream->GetBufferInfo(h, BUFFER_INFO_SIZE, &type, &value, &size); }},
        {"GetBufferChunkData", [&] { return stream->GetBufferChunkData(h, nullptr, &size); }},
        {"GetNumBufferParts", [&] { return stream->GetNumBufferParts(h, &count); }},
        {"GetBufferPartInfo", [&] { return stream->GetBufferPartInfo(h, 0, 0, &type, &value, &size); }},
        {"GetBufferInfoStacked", [&] { return stream->GetBufferInfoStacked(h, &info, 1); }},
        {"GetBufferPartInfoStacked", [&] { return stream->GetBufferPartInfoStacked(h, &part_info, 1); }},
        {"GetNumBufferSegments", [&] { return stream->GetNumBufferSegments(h, &count); }},
        {"GetBufferSegmentInfo", [&] { return stream->GetBufferSegmentInfo(h, 0, 0, &type, &value, &size); }},
        {"QueueBuffer", [&] { return stream->QueueBuffer(h); }},
    };
    for (const auto& query : queries)
        EXPECT_STREAM_ERROR(query.call(), GC_ERR_INVALID_HANDLE,
                            std::string(query.operation) +
                                ": the required buffer was not announced in the data stream.");
    EXPECT_EQ(stream->QueueBuffer(nullptr), GC_ERR_INVALID_HANDLE);

    // The same handle in its own stream answers.
    EXPECT_EQ(other->GetBufferInfo(h, BUFFER_INFO_SIZE, &type, &value, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(value, 16u);
    EXPECT_EQ(other->Close(), GC_ERR_SUCCESS);
}

// ---- During acquisition ----

TEST_F(DataStreamAnnounceTest, AnnounceAndRevokeDuringAcquisitionFollowTheBranding)
{
    const std::vector<BUFFER_HANDLE> handles = AllocMany(2);
    ASSERT_EQ(stream->QueueBuffer(handles[0]), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);

    SharedPointer<GenTLBuffer> out;
    EXPECT_STREAM_ERROR(stream->AllocAndAnnounceBufferToOpen(64, nullptr, out), GC_ERR_BUSY,
                        "AnnounceBuffer: announcing buffers during acquisition not supported");
    EXPECT_STREAM_ERROR(Revoke(handles[1]), GC_ERR_BUSY,
                        "RevokeBuffer: revoking buffers during acquisition not supported");

    branding->allow_announce_during_acq = true;
    stream->ClearCalls();
    const BUFFER_HANDLE late = Alloc(64);
    EXPECT_EQ(stream->CountCalls("Prepare"), 1u) << "a buffer announced while started is prepared at once";
    EXPECT_EQ(Revoke(handles[1]), GC_ERR_SUCCESS) << "an unqueued buffer may go while started";
    EXPECT_STREAM_ERROR(Revoke(handles[0]), GC_ERR_BUSY, "RevokeBuffer: attempt to revoke a queued buffer.");

    // The late buffer takes part in the running acquisition.
    ASSERT_EQ(stream->QueueBuffer(late), GC_ERR_SUCCESS);
    EXPECT_EQ(stream->Scheduled().size(), 2u);
    ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

TEST_F(DataStreamAnnounceTest, BufferAnnouncedDuringAcquisitionMustFitAndBePrepared)
{
    branding->allow_announce_during_acq = true;
    Alloc(128);
    stream->knows_payload = true;
    stream->payload = 100;
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);

    SharedPointer<GenTLBuffer> out;
    EXPECT_STREAM_ERROR(stream->AllocAndAnnounceBufferToOpen(99, nullptr, out), GC_ERR_BUFFER_TOO_SMALL,
                        "AnnounceBuffer: the buffer announced while actively streaming is smaller than required");
    stream->prepare = [](GenTLBuffer*) { return false; };
    EXPECT_STREAM_ERROR(stream->AllocAndAnnounceBufferToOpen(100, nullptr, out), GC_ERR_OUT_OF_MEMORY,
                        "AnnounceBuffer: failed to prepare the buffer for streaming");
    EXPECT_FALSE(out);
    EXPECT_EQ(stream->GetNumAnnounced(), 1u);
    ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

TEST_F(DataStreamAnnounceTest, CompositeBufferAnnouncedDuringAcquisitionMustMatchTheFlows)
{
    branding->allow_announce_during_acq = true;
    branding->composite = true;
    stream->flows = {100, 50};
    Alloc(256);
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);

    std::vector<uint8_t> a(100), b(50), c(49);
    SharedPointer<GenTLBuffer> out;
    void* one[1] = {a.data()};
    size_t one_size[1] = {100};
    EXPECT_STREAM_ERROR(stream->AnnounceCompositeBufferToOpen(1, one, one_size, nullptr, out), GC_ERR_BUFFER_TOO_SMALL,
                        "AnnounceBuffer: the buffer announced while actively streaming has less segments than "
                        "required");
    void* two[2] = {a.data(), c.data()};
    size_t two_sizes[2] = {100, 49};
    EXPECT_STREAM_ERROR(stream->AnnounceCompositeBufferToOpen(2, two, two_sizes, nullptr, out), GC_ERR_BUFFER_TOO_SMALL,
                        "AnnounceBuffer: the buffer announced while actively streaming contains segments with size "
                        "insufficient for the flow mapping table");
    two[1] = b.data();
    two_sizes[1] = 50;
    ASSERT_EQ(stream->AnnounceCompositeBufferToOpen(2, two, two_sizes, nullptr, out), GC_ERR_SUCCESS);
    Opened(out);
    ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

} // namespace
