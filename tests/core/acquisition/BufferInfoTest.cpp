// The buffer module's own answers: buffer, part and segment information in every queue
// state, the stacked forms over packed records, chunk lists, and the copy of an
// auxiliary buffer's frame.

#include "AcquisitionTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace StreamTest;

namespace
{
// One text for two situations: a buffer that was never filled, and one that is filled but still
// queued or scheduled.
const char* const NO_DATA_TEXT =
    "GetBufferInfo: attempt to query data-related info about a buffer which contains no data or is currently owned "
    "by the acquisition engine";

// Works on buffers without a stream or an engine thread. The tests move a buffer through its
// states by calling the status setters themselves, so every transition happens on the test's own
// thread.
class BufferTest : public ::testing::Test
{
protected:
    SharedPointer<ScriptedBuffer> Contiguous(size_t size, void* user = nullptr, bool own_memory = false)
    {
        // Added even with own_memory, so memory.back() exists then too but is not what the buffer
        // uses.
        memory.emplace_back(size, 0);
        // A null base makes the buffer provide its own memory, which
        // RevokePointerIsTheConsumerMemoryOnly relies on.
        void* base = own_memory ? nullptr : memory.back().data();
        auto buffer = MakeSharedPointer<ScriptedBuffer>(base, size, user, false, tag);
        buffer->PostConstruct();
        return buffer;
    }
    SharedPointer<ScriptedBuffer> Composite(const std::vector<size_t>& sizes)
    {
        SegmentInfos segments;
        for (size_t size : sizes)
        {
            // One entry per segment, in segment order. After Composite({100, 200, 50}) the three
            // segments are the last three entries of memory.
            memory.emplace_back(size, 0);
            segments.push_back(SegmentInfo_{memory.back().data(), size});
        }
        auto buffer = MakeSharedPointer<ScriptedBuffer>(segments, nullptr, false, tag);
        buffer->PostConstruct();
        return buffer;
    }
    SharedPointer<ScriptedBuffer> Aux(size_t size)
    {
        // Auxiliary buffers bring their own memory and add no entry to the list, so memory.back()
        // still belongs to the consumer buffer built last.
        auto buffer = MakeSharedPointer<ScriptedBuffer>(nullptr, size, nullptr, true, tag);
        buffer->PostConstruct();
        return buffer;
    }

    // Through the engine and the output queue to the consumer, as the stream moves it.
    static void Deliver(ScriptedBuffer& buffer, const BufferTransferResults_& results,
                        const SegmentTransferResultsList& segments = {})
    {
        // Queued comes before scheduled and is cleared after it. The results are stored while both
        // are set, and they can be queried once both are cleared. Calling Deliver again on the
        // same buffer replaces the earlier fill.
        buffer.SetQueuedStatus(true);
        buffer.SetScheduledStatus(true);
        // The checks on frame ID and timestamps rest on this number.
        buffer.SetFrame(42);
        buffer.StoreTransferResults(results, segments);
        buffer.SetScheduledStatus(false);
        buffer.SetQueuedStatus(false);
    }

    template <class T>
    static T Info(const GenTLBuffer& buffer, BUFFER_INFO_CMD cmd, INFO_DATATYPE expected_type)
    {
        // T must match the answer exactly, since the reported type and size are checked along with
        // the result. A size_t command read as uint64_t would fail on the type even where both are
        // 8 bytes wide.
        T value{};
        size_t size = sizeof(value);
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        EXPECT_EQ(buffer.GetBufferInfo(cmd, &type, &value, &size), GC_ERR_SUCCESS) << "command " << cmd;
        EXPECT_EQ(type, expected_type) << "command " << cmd;
        EXPECT_EQ(size, sizeof(T)) << "command " << cmd;
        return value;
    }

    static GC_ERROR InfoCode(const GenTLBuffer& buffer, BUFFER_INFO_CMD cmd)
    {
        // Roomy enough that the code returned speaks about the state or the command and not about
        // a buffer that is too small.
        uint8_t value[64] = {};
        size_t size = sizeof(value);
        INFO_DATATYPE type = 0;
        return buffer.GetBufferInfo(cmd, &type, value, &size);
    }

    template <class T>
    static T SegmentInfo(const GenTLBuffer& buffer, uint32_t index, SEGMENT_INFO_CMD cmd)
    {
        // Unlike Info, this checks the result code alone; type and size are left unchecked.
        T value{};
        size_t size = sizeof(value);
        INFO_DATATYPE type = 0;
        EXPECT_EQ(buffer.GetBufferSegmentInfo(index, cmd, &type, &value, &size), GC_ERR_SUCCESS)
            << "segment " << index << " command " << cmd;
        return value;
    }

    static uint32_t NumSegments(const GenTLBuffer& buffer)
    {
        uint32_t count = 0;
        EXPECT_EQ(buffer.GetNumBufferSegments(&count), GC_ERR_SUCCESS);
        return count;
    }

    // Declared before everything else, so the branding is active before a test builds its first
    // buffer.
    ScopedStreamBranding branding;
    SharedPointer<StreamTag> tag = MakeTestTag();
    // Owns the consumer memory. Adding an entry may move the inner vectors, but their heap blocks
    // stay where they are, so base pointers handed to earlier buffers remain valid. An inner
    // vector must not be resized once a buffer uses it.
    std::vector<std::vector<uint8_t>> memory;
};

TEST_F(BufferTest, FreshBufferAnswersOnlyDataFreeCommands)
{
    // Its address serves as a user pointer that the buffer has to hand back unchanged.
    int user = 0;
    auto buffer = Contiguous(256, &user);

    EXPECT_EQ(Info<void*>(*buffer, BUFFER_INFO_BASE, INFO_DATATYPE_PTR), memory.back().data());
    EXPECT_EQ(Info<size_t>(*buffer, BUFFER_INFO_SIZE, INFO_DATATYPE_SIZET), 256u);
    EXPECT_EQ(Info<void*>(*buffer, BUFFER_INFO_USER_PTR, INFO_DATATYPE_PTR), &user);
    EXPECT_EQ(Info<uint8_t>(*buffer, BUFFER_INFO_NEW_DATA, INFO_DATATYPE_BOOL8), 0);
    EXPECT_EQ(Info<uint8_t>(*buffer, BUFFER_INFO_IS_QUEUED, INFO_DATATYPE_BOOL8), 0);
    EXPECT_EQ(Info<uint8_t>(*buffer, BUFFER_INFO_IS_ACQUIRING, INFO_DATATYPE_BOOL8), 0);
    EXPECT_EQ(Info<uint8_t>(*buffer, BUFFER_INFO_IS_COMPOSITE, INFO_DATATYPE_BOOL8), 0);
    char tl_type[16] = {};
    size_t size = sizeof(tl_type);
    INFO_DATATYPE type = 0;
    EXPECT_EQ(buffer->GetBufferInfo(BUFFER_INFO_TLTYPE, &type, tl_type, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(tl_type, "Custom");

    // Walks all the standard commands, 0 to 31. Eight of them are skipped as data-free and the
    // other 24 must be refused with the same code and text.
    for (BUFFER_INFO_CMD cmd = 0; cmd <= BUFFER_INFO_IS_COMPOSITE; ++cmd)
    {
        // These numbers are the eight commands queried one by one above; a new command that needs
        // no data has to be added in both places.
        const bool data_free =
            cmd == 0 || cmd == 1 || cmd == 2 || cmd == 4 || cmd == 5 || cmd == 6 || cmd == 8 || cmd == 31;
        if (data_free)
            continue;
        EXPECT_STREAM_ERROR(InfoCode(*buffer, cmd), GC_ERR_NOT_AVAILABLE, NO_DATA_TEXT);
    }
}

TEST_F(BufferTest, QueuedBufferRefusesItsNewDataStatus)
{
    auto buffer = Contiguous(64);
    // Queued but not yet scheduled: the new-data flag is refused, while the queue state itself can
    // still be asked for.
    buffer->SetQueuedStatus(true);
    EXPECT_STREAM_ERROR(InfoCode(*buffer, BUFFER_INFO_NEW_DATA), GC_ERR_NOT_AVAILABLE,
                        "GetBufferInfo: attempt to query new data status for buffer which is currently owned by the "
                        "acquisition engine");
    EXPECT_EQ(Info<uint8_t>(*buffer, BUFFER_INFO_IS_QUEUED, INFO_DATATYPE_BOOL8), 1);

    // Filled but still in the engine's or the output queue's hands: no data query reaches
    // the producer.
    buffer->SetScheduledStatus(true);
    EXPECT_EQ(Info<uint8_t>(*buffer, BUFFER_INFO_IS_ACQUIRING, INFO_DATATYPE_BOOL8), 1);
    // The results are complete at this point, yet the width is refused until both flags are
    // cleared. It is the ownership, not the lack of data, that blocks the query.
    buffer->StoreTransferResults(BufferTransferResults_(64, 64, true, false));
    EXPECT_STREAM_ERROR(InfoCode(*buffer, BUFFER_INFO_WIDTH), GC_ERR_NOT_AVAILABLE, NO_DATA_TEXT);
    buffer->SetScheduledStatus(false);
    buffer->SetQueuedStatus(false);
    EXPECT_EQ(Info<size_t>(*buffer, BUFFER_INFO_WIDTH, INFO_DATATYPE_SIZET), ScriptedBuffer::IMG_WIDTH);
}

TEST_F(BufferTest, DeliveredBufferAnswersFromResultsAndProducerHooks)
{
    auto buffer = Contiguous(100);
    // The arguments are filled size, data size, complete and larger-than-buffer. With 80, 120,
    // false and true, the buffer reports 80 bytes filled, 120 bytes of data, incomplete and too
    // large, each taken over as given even though the buffer holds 100 bytes.
    Deliver(*buffer, BufferTransferResults_(80, 120, false, true));

    EXPECT_EQ(Info<uint8_t>(*buffer, BUFFER_INFO_NEW_DATA, INFO_DATATYPE_BOOL8), 1);
    EXPECT_EQ(Info<size_t>(*buffer, BUFFER_INFO_SIZE_FILLED, INFO_DATATYPE_SIZET), 80u);
    EXPECT_EQ(Info<size_t>(*buffer, BUFFER_INFO_DATA_SIZE, INFO_DATATYPE_SIZET), 120u);
    EXPECT_EQ(Info<uint8_t>(*buffer, BUFFER_INFO_IS_INCOMPLETE, INFO_DATATYPE_BOOL8), 1);
    EXPECT_EQ(Info<uint8_t>(*buffer, BUFFER_INFO_DATA_LARGER_THAN_BUFFER, INFO_DATATYPE_BOOL8), 1);
    EXPECT_EQ(Info<uint64_t>(*buffer, BUFFER_INFO_FRAMEID, INFO_DATATYPE_UINT64), 42u);
    // The scripted producer derives its time from the frame number: frame 42 gives timestamp 42
    // and 42000 in nanoseconds.
    EXPECT_EQ(Info<uint64_t>(*buffer, BUFFER_INFO_TIMESTAMP, INFO_DATATYPE_UINT64), 42u);
    EXPECT_EQ(Info<uint64_t>(*buffer, BUFFER_INFO_TIMESTAMP_NS, INFO_DATATYPE_UINT64), 42000u);
    EXPECT_EQ(Info<size_t>(*buffer, BUFFER_INFO_WIDTH, INFO_DATATYPE_SIZET), ScriptedBuffer::IMG_WIDTH);
    // Enumerations travel in the widths the standard gives them.
    EXPECT_EQ(Info<size_t>(*buffer, BUFFER_INFO_PAYLOADTYPE, INFO_DATATYPE_SIZET), size_t(PAYLOAD_TYPE_MULTI_PART));
    EXPECT_EQ(Info<uint64_t>(*buffer, BUFFER_INFO_PIXELFORMAT_NAMESPACE, INFO_DATATYPE_UINT64),
              uint64_t(PIXELFORMAT_NAMESPACE_PFNC_32BIT));
    EXPECT_EQ(Info<int32_t>(*buffer, BUFFER_INFO_PIXEL_ENDIANNESS, INFO_DATATYPE_INT32), PIXELENDIANNESS_LITTLE);
    EXPECT_EQ(Info<uint8_t>(*buffer, BUFFER_INFO_CONTAINS_CHUNKDATA, INFO_DATATYPE_BOOL8), 1);

    // A hook's refusal reaches the consumer as the hook gave it.
    buffer->width_result = GC_ERR_IO;
    EXPECT_STREAM_ERROR(InfoCode(*buffer, BUFFER_INFO_WIDTH), GC_ERR_IO,
                        "GetBufferInfo: the producer refused the width");

    // Queueing it again forgets the fill.
    buffer->SetQueuedStatus(true);
    // Queueing alone is enough: both the new-data flag and the stored length are gone before the
    // engine gets the buffer.
    EXPECT_FALSE(buffer->HasNewData());
    EXPECT_EQ(buffer->GetRealDataLength(), 0u);
}

TEST_F(BufferTest, UnknownCommandsAreRefusedAndCustomOnesReachTheProducer)
{
    auto buffer = Contiguous(64);
    // Without a delivery the commands might be refused for lack of data, which would hide how
    // unknown numbers are treated.
    Deliver(*buffer, BufferTransferResults_(64, 64, true, false));
    // -1 and 32 lie right outside the standard's range of 0 to 31, 999 is the last number before
    // the custom range, and 1000 and 5000 are inside it. All five must end in the same code and
    // text.
    for (BUFFER_INFO_CMD cmd : {-1, 32, 999, 1000, 5000})
        EXPECT_STREAM_ERROR(InfoCode(*buffer, cmd), GC_ERR_NOT_IMPLEMENTED,
                            "GetBufferInfo: unknown buffer info command requested");
}

TEST_F(BufferTest, CompositeBufferHasNoSingleBaseAndReportsItsRealSegments)
{
    auto buffer = Composite({100, 200});
    // Refused for good, not just for now: the code is NO_DATA rather than NOT_AVAILABLE, and a
    // delivery would not change it.
    EXPECT_STREAM_ERROR(InfoCode(*buffer, BUFFER_INFO_BASE), GC_ERR_NO_DATA,
                        "GetBufferInfo: base address query not applicable for composite buffers");
    EXPECT_EQ(Info<uint8_t>(*buffer, BUFFER_INFO_IS_COMPOSITE, INFO_DATATYPE_BOOL8), 1);
    // The sum of the segments, 100 + 200.
    EXPECT_EQ(Info<size_t>(*buffer, BUFFER_INFO_SIZE, INFO_DATATYPE_SIZET), 300u);
    EXPECT_EQ(buffer->GetRevokePtr(), nullptr);

    // The real segments are known from the announcement, so count, base and size are available
    // before any fill.
    EXPECT_EQ(NumSegments(*buffer), 2u);
    // Index 1 fits because this test has built nothing else, so entries 0 and 1 are the two
    // segments.
    EXPECT_EQ(SegmentInfo<void*>(*buffer, 1, SEGMENT_INFO_BASE), memory[1].data());
    EXPECT_EQ(SegmentInfo<size_t>(*buffer, 1, SEGMENT_INFO_SIZE), 200u);
    size_t value = 0;
    size_t size = sizeof(value);
    INFO_DATATYPE type = 0;
    EXPECT_STREAM_ERROR(buffer->GetBufferSegmentInfo(2, SEGMENT_INFO_BASE, &type, &value, &size), GC_ERR_INVALID_INDEX,
                        "GetBufferSegmentInfo: invalid segment index, exceeding number of real segments in composite "
                        "buffer");

    // The first segment is full with 100 of 100 bytes, the second holds 50 of 200 and is not
    // complete. Completeness is reported per segment, so the first one must not inherit the state
    // of the second.
    Deliver(*buffer, BufferTransferResults_(150, 150, false, false),
            {SegmentTransferResults_(100, 100, 100, true, false, false),
             SegmentTransferResults_(50, 50, 200, false, false, false)});
    EXPECT_EQ(SegmentInfo<size_t>(*buffer, 1, SEGMENT_INFO_DATA_SIZE), 50u);
    EXPECT_EQ(SegmentInfo<uint8_t>(*buffer, 1, SEGMENT_INFO_IS_INCOMPLETE), 1);
    EXPECT_EQ(SegmentInfo<uint8_t>(*buffer, 0, SEGMENT_INFO_IS_INCOMPLETE), 0);
}

TEST_F(BufferTest, StackedInfoAnswersEachPackedEntryAndKeepsTheLastError)
{
    // The fields take 4 + 4 + 8 + 8 + 4 = 28 bytes without padding. Callers pass arrays of these
    // records, so a padded 32-byte version would shift every entry after the first.
    static_assert(sizeof(DS_BUFFER_INFO_STACKED) == 28, "packed record");
    static_assert(offsetof(DS_BUFFER_INFO_STACKED, iInfoCmd) == 0, "layout");
    static_assert(offsetof(DS_BUFFER_INFO_STACKED, iType) == 4, "layout");
    static_assert(offsetof(DS_BUFFER_INFO_STACKED, pBuffer) == 8, "layout");
    static_assert(offsetof(DS_BUFFER_INFO_STACKED, iSize) == 16, "layout");
    static_assert(offsetof(DS_BUFFER_INFO_STACKED, iResult) == 24, "layout");

    auto buffer = Contiguous(64);
    size_t size_value = 0;
    uint64_t unknown_value = 0;
    // Starts at 7 so that the expected 0 must have been written by the call.
    uint8_t queued_value = 7;
    // The second entry's 8-byte fields are misaligned; the checks read them by value.
    DS_BUFFER_INFO_STACKED entries[3] = {};
    // The last field is the result. It starts at 1 so that a success has to be stored and cannot
    // be a leftover zero.
    entries[0] = {BUFFER_INFO_SIZE, 0, &size_value, sizeof(size_value), 1};
    entries[1] = {BUFFER_INFO_WIDTH, 0, &unknown_value, sizeof(unknown_value), 1};
    entries[2] = {BUFFER_INFO_IS_QUEUED, 0, &queued_value, 1, 1};

    // The second entry fails. The marker shows that its error stays in the entry's own result
    // field and does not become the thread's last error.
    MarkLastError();
    EXPECT_EQ(buffer->GetBufferInfoStacked(entries, 3), GC_ERR_SUCCESS);
    ExpectLastErrorMarked();
    // The braces make a copy. EXPECT_EQ takes its arguments by reference, and a reference must not
    // be bound to a field of a packed record.
    EXPECT_EQ(int32_t{entries[0].iResult}, GC_ERR_SUCCESS);
    EXPECT_EQ(int32_t{entries[0].iType}, INFO_DATATYPE_SIZET);
    EXPECT_EQ(size_value, 64u);
    // The refused middle entry neither stops the call nor turns its overall result into an error;
    // the entry after it is still answered.
    EXPECT_EQ(int32_t{entries[1].iResult}, GC_ERR_NOT_AVAILABLE);
    EXPECT_EQ(size_t{entries[1].iSize}, sizeof(unknown_value)) << "a refused entry keeps its size";
    EXPECT_EQ(int32_t{entries[2].iResult}, GC_ERR_SUCCESS);
    EXPECT_EQ(size_t{entries[2].iSize}, 1u);
    EXPECT_EQ(queued_value, 0);

    // Errors in the arguments of the call itself do fail it, and they do set the last error.
    EXPECT_STREAM_ERROR(buffer->GetBufferInfoStacked(nullptr, 1), GC_ERR_INVALID_PARAMETER,
                        "GetBufferInfoStacked: invalid info_stacked pointer");
    EXPECT_STREAM_ERROR(buffer->GetBufferInfoStacked(entries, 0), GC_ERR_INVALID_PARAMETER,
                        "GetBufferInfoStacked: zero infos requested");
}

TEST_F(BufferTest, PartQueriesNeedMultiPartSupportBeforeAnyOtherCheck)
{
    auto buffer = Contiguous(64); // built while the branding says no multi-part
    Deliver(*buffer, BufferTransferResults_(64, 64, true, false));
    // The null pointer here, and the null list below, would be refused as invalid parameters if
    // support were present. Getting NOT_IMPLEMENTED shows that support is checked first.
    EXPECT_STREAM_ERROR(buffer->GetNumBufferParts(nullptr), GC_ERR_NOT_IMPLEMENTED,
                        "GetNumBufferParts: this transport layer implementation does not support multi-part payloads.");
    EXPECT_STREAM_ERROR(buffer->GetBufferPartInfo(0, BUFFER_PART_INFO_BASE, nullptr, nullptr, nullptr),
                        GC_ERR_NOT_IMPLEMENTED,
                        "GetBufferPartInfo: this transport layer implementation does not support multi-part payloads.");
    EXPECT_STREAM_ERROR(buffer->GetBufferPartInfoStacked(nullptr, 0), GC_ERR_NOT_IMPLEMENTED,
                        "GetBufferPartInfoStacked: this transport layer implementation does not support multi-part "
                        "payloads.");
}

TEST_F(BufferTest, PartQueriesAnswerThroughTheProducerOnceDelivered)
{
    // Has to precede Contiguous, because the buffer goes by the branding in force when it is
    // built.
    branding->multi_part = true;
    auto buffer = Contiguous(64);
    uint32_t parts = 0;
    // With support present the state of the buffer is what counts: nothing has been delivered, so
    // even a valid pointer gets NOT_AVAILABLE.
    EXPECT_STREAM_ERROR(
        buffer->GetNumBufferParts(&parts), GC_ERR_NOT_AVAILABLE,
        "GetNumBufferParts: attempt to query data-related info about a buffer which contains no data or "
        "is currently owned by the acquisition engine");
    uint64_t value = 0;
    size_t size = sizeof(value);
    INFO_DATATYPE type = 0;
    EXPECT_STREAM_ERROR(
        buffer->GetBufferPartInfo(0, BUFFER_PART_INFO_DATA_SIZE, &type, &value, &size), GC_ERR_NOT_AVAILABLE,
        "GetBufferPartInfo: attempt to query data-related info about a buffer which contains no data or "
        "is currently owned by the acquisition engine");

    Deliver(*buffer, BufferTransferResults_(64, 64, true, false));
    EXPECT_STREAM_ERROR(buffer->GetNumBufferParts(nullptr), GC_ERR_INVALID_PARAMETER,
                        "GetNumBufferParts: invalid num_parts pointer");
    ASSERT_EQ(buffer->GetNumBufferParts(&parts), GC_ERR_SUCCESS);
    EXPECT_EQ(parts, ScriptedBuffer::NUM_PARTS);

    // Clears value and size before each query, so no answer can be left over from the one before.
    // It also fills the outer type variable, which the checks right after a call read.
    auto part_info = [&](uint32_t part, BUFFER_PART_INFO_CMD cmd) {
        value = 0;
        size = sizeof(value);
        const GC_ERROR err = buffer->GetBufferPartInfo(part, cmd, &type, &value, &size);
        EXPECT_EQ(err, GC_ERR_SUCCESS) << "part " << part << " command " << cmd;
        return value;
    };
    // Part 1 starts 16 bytes into the buffer, so the address has to be computed from the base and
    // not simply repeat it.
    EXPECT_EQ(part_info(1, BUFFER_PART_INFO_BASE), reinterpret_cast<uintptr_t>(memory.back().data()) + 16);
    EXPECT_EQ(type, INFO_DATATYPE_PTR);
    EXPECT_EQ(part_info(1, BUFFER_PART_INFO_DATA_TYPE), uint64_t(PART_DATATYPE_CONFIDENCE_MAP));
    EXPECT_EQ(type, INFO_DATATYPE_SIZET);
    // The SFNC numbers of region and data purpose ID answer like the GenTL ones.
    EXPECT_EQ(part_info(1, 3300), part_info(1, BUFFER_PART_INFO_REGION_ID));
    EXPECT_EQ(part_info(1, 3301), part_info(1, BUFFER_PART_INFO_DATA_PURPOSE_ID));
    EXPECT_EQ(part_info(1, 3301), 31u);

    // 14 and 1000 are refused with different texts: the first speaks of a buffer info command, the
    // second of a buffer part info command. Both are compared literally.
    EXPECT_STREAM_ERROR(buffer->GetBufferPartInfo(0, 14, &type, &value, &size), GC_ERR_NOT_IMPLEMENTED,
                        "GetBufferPartInfo: unknown buffer info command requested");
    EXPECT_STREAM_ERROR(buffer->GetBufferPartInfo(0, 1000, &type, &value, &size), GC_ERR_NOT_IMPLEMENTED,
                        "GetBufferPartInfo: unknown buffer part info command requested");
    // Parts count from 0, so index 2 asks for a third part, which the scripted buffer does not
    // have.
    EXPECT_STREAM_ERROR(buffer->GetBufferPartInfo(2, BUFFER_PART_INFO_WIDTH, &type, &value, &size),
                        GC_ERR_INVALID_INDEX, "GetBufferPartInfo: no such part in the buffer");

    // In this record the result sits in front of the pointer, at offset 8. The 8-byte fields start
    // at 16 and 24 and a record takes 32 bytes, so they line up in every entry of an array.
    static_assert(sizeof(DS_BUFFER_PART_INFO_STACKED) == 32, "packed record");
    static_assert(offsetof(DS_BUFFER_PART_INFO_STACKED, iResult) == 8, "layout");
    static_assert(offsetof(DS_BUFFER_PART_INFO_STACKED, pBuffer) == 16, "layout");
    static_assert(offsetof(DS_BUFFER_PART_INFO_STACKED, iSize) == 24, "layout");
    size_t width = 0;
    uint64_t missing = 0;
    DS_BUFFER_PART_INFO_STACKED entries[2] = {};
    // The third value is the result field, again preset to 1, and the fourth is the type. The
    // order differs from DS_BUFFER_INFO_STACKED, where the result comes last.
    entries[0] = {0, BUFFER_PART_INFO_WIDTH, 1, 0, &width, sizeof(width)};
    // There is no part 9, so this entry gets INVALID_INDEX while the call and its neighbour
    // succeed.
    entries[1] = {9, BUFFER_PART_INFO_WIDTH, 1, 0, &missing, sizeof(missing)};
    MarkLastError();
    EXPECT_EQ(buffer->GetBufferPartInfoStacked(entries, 2), GC_ERR_SUCCESS);
    ExpectLastErrorMarked();
    EXPECT_EQ(int32_t{entries[0].iResult}, GC_ERR_SUCCESS);
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(int32_t{entries[1].iResult}, GC_ERR_INVALID_INDEX);
    EXPECT_STREAM_ERROR(buffer->GetBufferPartInfoStacked(nullptr, 1), GC_ERR_INVALID_PARAMETER,
                        "GetBufferPartInfoStacked: invalid info_stacked pointer.");
    EXPECT_STREAM_ERROR(buffer->GetBufferPartInfoStacked(entries, 0), GC_ERR_INVALID_PARAMETER,
                        "GetBufferPartInfoStacked: zero infos requested");
}

TEST_F(BufferTest, ContiguousBufferReportsVirtualSegmentsOfItsFill)
{
    auto buffer = Contiguous(400);
    uint8_t* const base = memory.back().data();
    size_t value = 0;
    size_t size = sizeof(value);
    INFO_DATATYPE type = 0;

    // Before any fill: one segment of the whole buffer, no data.
    EXPECT_EQ(NumSegments(*buffer), 1u);
    EXPECT_EQ(SegmentInfo<void*>(*buffer, 0, SEGMENT_INFO_BASE), base);
    EXPECT_EQ(SegmentInfo<size_t>(*buffer, 0, SEGMENT_INFO_SIZE), 400u);
    // Base and size of the single segment need no data, but its filled size does.
    EXPECT_STREAM_ERROR(
        buffer->GetBufferSegmentInfo(0, SEGMENT_INFO_SIZE_FILLED, &type, &value, &size), GC_ERR_NOT_AVAILABLE,
        "GetBufferSegmentInfo: attempt to query data-related info about a buffer which contains no data "
        "or is currently owned by the acquisition engine");
    EXPECT_STREAM_ERROR(buffer->GetNumBufferSegments(nullptr), GC_ERR_INVALID_PARAMETER,
                        "GetNumBufferSegments: invalid num_segments pointer");

    // Results without a segment list: one virtual segment of the data size.
    Deliver(*buffer, BufferTransferResults_(300, 250, true, false));
    EXPECT_EQ(NumSegments(*buffer), 1u);
    // The segment takes the data size of 250 and not the 400 bytes of the buffer, so its size
    // changes with the fill. The filled size of 300 is passed on unchanged.
    EXPECT_EQ(SegmentInfo<size_t>(*buffer, 0, SEGMENT_INFO_SIZE), 250u);
    EXPECT_EQ(SegmentInfo<size_t>(*buffer, 0, SEGMENT_INFO_SIZE_FILLED), 300u);
    EXPECT_EQ(SegmentInfo<uint8_t>(*buffer, 0, SEGMENT_INFO_IS_INCOMPLETE), 0);

    // The second number of each segment is its data size and the third its segment size; the first
    // flag means complete, the last that completeness is unknown.
    Deliver(*buffer, BufferTransferResults_(350, 350, true, false),
            {SegmentTransferResults_(100, 100, 100, true, false, false),
             SegmentTransferResults_(200, 180, 200, true, false, true),
             SegmentTransferResults_(50, 50, 50, false, false, false)});
    EXPECT_EQ(NumSegments(*buffer), 3u);
    EXPECT_EQ(SegmentInfo<void*>(*buffer, 0, SEGMENT_INFO_BASE), base);
    EXPECT_EQ(SegmentInfo<void*>(*buffer, 1, SEGMENT_INFO_BASE), base + 100);
    // A segment's base is the sum of the segment sizes before it: 0, then 100, then 100 + 200 =
    // 300. The 180 bytes of data in the middle segment play no part, or the third would start at
    // 280.
    EXPECT_EQ(SegmentInfo<void*>(*buffer, 2, SEGMENT_INFO_BASE), base + 300);
    EXPECT_EQ(SegmentInfo<size_t>(*buffer, 1, SEGMENT_INFO_SIZE), 200u);
    EXPECT_EQ(SegmentInfo<size_t>(*buffer, 1, SEGMENT_INFO_DATA_SIZE), 180u);
    EXPECT_EQ(SegmentInfo<uint8_t>(*buffer, 2, SEGMENT_INFO_IS_INCOMPLETE), 1);
    // The unknown flag outweighs the complete flag, which is true for this segment; the query is
    // refused instead of answered with a guess.
    EXPECT_STREAM_ERROR(buffer->GetBufferSegmentInfo(1, SEGMENT_INFO_IS_INCOMPLETE, &type, &value, &size),
                        GC_ERR_NOT_AVAILABLE, "GetBufferSegmentInfo: completeness of the segment is unknown");
    // Indexes 0 to 2 are valid after this fill. The same index can be valid or not depending on
    // how many segments the last delivery reported.
    EXPECT_STREAM_ERROR(buffer->GetBufferSegmentInfo(3, SEGMENT_INFO_BASE, &type, &value, &size), GC_ERR_INVALID_INDEX,
                        "GetBufferSegmentInfo: invalid segment index, exceeding number of virtual segments in "
                        "contiguous buffer");
    // The index is valid, so the refusal is about command 5 alone.
    EXPECT_STREAM_ERROR(buffer->GetBufferSegmentInfo(0, 5, &type, &value, &size), GC_ERR_NOT_IMPLEMENTED,
                        "GetBufferSegmentInfo: unknown segment info command requested");
}

TEST_F(BufferTest, BuffersAreNumberedProcessWideAndIdentifiedByTheirBase)
{
    auto first = Contiguous(16);
    auto aux = Aux(16);
    auto third = Contiguous(16);
    EXPECT_EQ(first->GetSimpleID(), "LyrTL_STMSTM0_DEV1_BUF1");
    // Auxiliary buffers draw from the same sequence as consumer buffers, so the buffer built after
    // this one gets 3 and not 2.
    EXPECT_EQ(aux->GetSimpleID(), "LyrTL_STMSTM0_DEV1_BUF2");
    EXPECT_EQ(third->GetSimpleID(), "LyrTL_STMSTM0_DEV1_BUF3");

    char expected[32];
    // The ID is the base address in lowercase hexadecimal without a 0x prefix. memory.back() is
    // the memory of the third buffer, the last consumer buffer built.
    std::snprintf(expected, sizeof(expected), "%jx",
                  static_cast<uintmax_t>(reinterpret_cast<uintptr_t>(memory.back().data())));
    EXPECT_EQ(third->GetID(), expected);
    EXPECT_EQ(third->GetModuleName(), "TLBuffer");
    EXPECT_FALSE(third->PortImplemented());
    // Buffers carry their own error event; auxiliary ones have no events at all.
    EXPECT_TRUE(third->SupportsEvent(EVENT_ERROR));
    EXPECT_FALSE(aux->SupportsEvent(EVENT_ERROR));
}

TEST_F(BufferTest, RevokePointerIsTheConsumerMemoryOnly)
{
    auto consumer = Contiguous(32);
    auto own = Contiguous(32, nullptr, true);
    // front() and not back(): building the second buffer added an entry that it does not use.
    EXPECT_EQ(consumer->GetRevokePtr(), memory.front().data());
    // Memory the buffer provided itself is never handed to the consumer on revoking, as null
    // shows, although the buffer does have a base.
    EXPECT_EQ(own->GetRevokePtr(), nullptr);
    ASSERT_NE(own->GetContiguousBase(), nullptr);
    const std::vector<uint8_t> zeros(32, 0);
    EXPECT_EQ(std::memcmp(own->GetContiguousBase(), zeros.data(), 32), 0) << "own memory starts zero-filled";
}

TEST_F(BufferTest, ChunkListFollowsTheGetInfoProtocol)
{
    auto buffer = Contiguous(64);
    // Any value other than the 2 expected later would do; it shows that the size query overwrites
    // what the caller had in it.
    size_t count = 5;
    EXPECT_STREAM_ERROR(buffer->GetBufferChunkData(nullptr, nullptr), GC_ERR_INVALID_PARAMETER,
                        "GetBufferChunkData: invalid number-of_chunks pointer");
    EXPECT_STREAM_ERROR(buffer->GetBufferChunkData(nullptr, &count), GC_ERR_NOT_AVAILABLE,
                        "GetBufferChunkData: attempt to query data-related info about a buffer which contains no data "
                        "or is currently owned by the acquisition engine");

    Deliver(*buffer, BufferTransferResults_(64, 64, true, false));
    // Tells two refusals apart: before a delivery the answer is NOT_AVAILABLE, while a delivered
    // frame without chunks gives NO_DATA.
    buffer->chunk_present = false;
    EXPECT_STREAM_ERROR(buffer->GetBufferChunkData(nullptr, &count), GC_ERR_NO_DATA,
                        "GetBufferChunkData: no valid chunk data in the buffer");

    buffer->chunk_present = true;
    // Each entry is ID, offset and length. The chunk at offset 108 comes first on purpose: the
    // list must be passed on in the producer's order and not sorted by offset.
    buffer->chunks = {{0xB, 108, 16}, {0xA, 0, 100}};
    // A null list asks for the number of chunks, so a caller can size its array before the second
    // call.
    ASSERT_EQ(buffer->GetBufferChunkData(nullptr, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 2u);
    SINGLE_CHUNK_DATA list[2] = {};
    // Room for one of two chunks: the call fails as a whole and leaves the count at 1, so the
    // needed number has to come from the null-list query.
    count = 1;
    EXPECT_STREAM_ERROR(buffer->GetBufferChunkData(list, &count), GC_ERR_BUFFER_TOO_SMALL,
                        "GetBufferChunkData: the buffer is not sufficient for the complete chunk data.");
    EXPECT_EQ(count, 1u);
    count = 2;
    ASSERT_EQ(buffer->GetBufferChunkData(list, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(list[0].ChunkID, 0xBu);
    EXPECT_EQ(list[0].ChunkOffset, 108);
    EXPECT_EQ(list[1].ChunkLength, 100u);
}

// ---- Auxiliary buffers ----

void FillAux(ScriptedBuffer& aux, uint64_t data_size, const SegmentTransferResultsList& flows = {})
{
    // Unlike Deliver, this sets no queued flag, because an auxiliary buffer is filled by the
    // engine without being queued by a consumer.
    aux.SetScheduledStatus(true);
    uint8_t* base = static_cast<uint8_t*>(aux.GetContiguousBase());
    // Fills the whole memory, whatever data_size says, so that a copy running past the data would
    // show. The pattern repeats every 251 bytes: offsets 0, 100 and 200 hold 0, 100 and 200, so a
    // copy from a wrong offset is noticed.
    for (uint64_t i = 0; i < aux.GetContiguousSize(); ++i)
        base[i] = static_cast<uint8_t>(i % 251);
    // Differs from the frame number that Deliver uses, so a target reporting 77 must have taken it
    // from the auxiliary buffer.
    aux.SetFrame(77);
    aux.StoreTransferResults(BufferTransferResults_(data_size, data_size, true, false), flows);
    aux.SetScheduledStatus(false);
}

TEST_F(BufferTest, AuxiliaryFrameCopiedOverSmallerBufferIsTruncatedAndFlagged)
{
    auto aux = Aux(1000);
    FillAux(*aux, 1000);
    auto target = Contiguous(800);
    target->SetQueuedStatus(true); // waiting in the output queue
    // Done while the target is queued, as that is the state of a buffer waiting for the consumer.
    // The results become readable once the flag is cleared.
    target->CopyFromAuxBuffer(aux.get());
    target->SetQueuedStatus(false); // delivered

    // 1000 bytes meet a target of 800: 800 are copied and reported as both data and filled size,
    // and the 200 lost bytes show up in the two flags below.
    EXPECT_EQ(Info<size_t>(*target, BUFFER_INFO_DATA_SIZE, INFO_DATATYPE_SIZET), 800u);
    EXPECT_EQ(Info<size_t>(*target, BUFFER_INFO_SIZE_FILLED, INFO_DATATYPE_SIZET), 800u);
    EXPECT_EQ(Info<uint8_t>(*target, BUFFER_INFO_DATA_LARGER_THAN_BUFFER, INFO_DATATYPE_BOOL8), 1);
    EXPECT_EQ(Info<uint8_t>(*target, BUFFER_INFO_IS_INCOMPLETE, INFO_DATATYPE_BOOL8), 1);
    EXPECT_EQ(Info<uint64_t>(*target, BUFFER_INFO_FRAMEID, INFO_DATATYPE_UINT64), 77u) << "metadata taken over";
    EXPECT_EQ(std::memcmp(target->GetContiguousBase(), aux->GetContiguousBase(), 800), 0);
    EXPECT_EQ(NumSegments(*target), 1u);
    EXPECT_EQ(SegmentInfo<size_t>(*target, 0, SEGMENT_INFO_SIZE), 800u);
}

TEST_F(BufferTest, AuxiliaryFrameThatFitsIsCopiedUnchanged)
{
    auto aux = Aux(1000);
    FillAux(*aux, 600);
    auto target = Contiguous(800);
    // A filler the copy would disturb: the source byte at offset 600 is 600 % 251 = 98, not 0xEE,
    // so a single byte too many is seen.
    std::memset(target->GetContiguousBase(), 0xEE, 800);
    target->SetQueuedStatus(true);
    target->CopyFromAuxBuffer(aux.get());
    target->SetQueuedStatus(false);
    EXPECT_EQ(Info<size_t>(*target, BUFFER_INFO_DATA_SIZE, INFO_DATATYPE_SIZET), 600u);
    EXPECT_EQ(Info<uint8_t>(*target, BUFFER_INFO_IS_INCOMPLETE, INFO_DATATYPE_BOOL8), 0);
    EXPECT_EQ(Info<uint8_t>(*target, BUFFER_INFO_DATA_LARGER_THAN_BUFFER, INFO_DATATYPE_BOOL8), 0);
    EXPECT_EQ(std::memcmp(target->GetContiguousBase(), aux->GetContiguousBase(), 600), 0);
    EXPECT_EQ(static_cast<uint8_t*>(target->GetContiguousBase())[600], 0xEE) << "nothing beyond the data is written";
}

TEST_F(BufferTest, AuxiliaryFlowsCopiedIntoCompositeSegments)
{
    auto aux = Aux(300);
    // Two flows at 0 and 200; the second's reported length would run past the auxiliary
    // memory and is cut at its end.
    FillAux(*aux, 300,
            {SegmentTransferResults_(150, 150, 200, true, false, false),
             SegmentTransferResults_(100, 500, 100, true, false, false)});
    // The first flow offers 150 bytes to a segment of 100, so 100 are copied. The second starts at
    // 200, where 300 - 200 = 100 bytes are left of the 500 reported, so 100 go into the segment of
    // 200. The third segment has no flow.
    auto target = Composite({100, 200, 50});
    target->SetQueuedStatus(true);
    target->CopyFromAuxBuffer(aux.get());
    target->SetQueuedStatus(false);

    const uint8_t* source = static_cast<const uint8_t*>(aux->GetContiguousBase());
    // Counting from the end finds the three segments of the target, which were the last entries
    // added.
    EXPECT_EQ(std::memcmp(memory[memory.size() - 3].data(), source, 100), 0) << "first flow cut to its segment";
    EXPECT_EQ(std::memcmp(memory[memory.size() - 2].data(), source + 200, 100), 0)
        << "second flow within the aux memory";
    EXPECT_EQ(SegmentInfo<size_t>(*target, 0, SEGMENT_INFO_DATA_SIZE), 100u);
    EXPECT_EQ(SegmentInfo<uint8_t>(*target, 0, SEGMENT_INFO_IS_INCOMPLETE), 1);
    EXPECT_EQ(SegmentInfo<size_t>(*target, 1, SEGMENT_INFO_DATA_SIZE), 100u);
    EXPECT_EQ(SegmentInfo<uint8_t>(*target, 1, SEGMENT_INFO_IS_INCOMPLETE), 1)
        << "what lay beyond the auxiliary memory is missing";
    // The segment no flow maps to gets a result of its own: nothing in it, nothing missing.
    EXPECT_EQ(NumSegments(*target), 3u);
    EXPECT_EQ(SegmentInfo<size_t>(*target, 2, SEGMENT_INFO_DATA_SIZE), 0u);
    EXPECT_EQ(SegmentInfo<uint8_t>(*target, 2, SEGMENT_INFO_IS_INCOMPLETE), 0);
    // Set for the whole buffer although its total size of 350 exceeds the 300 bytes reported:
    // losing data in one flow is enough.
    EXPECT_EQ(Info<uint8_t>(*target, BUFFER_INFO_DATA_LARGER_THAN_BUFFER, INFO_DATATYPE_BOOL8), 1);
}

// The copy reads no more than the auxiliary memory holds, whatever size the producer
// reported, and the target never reports more data than it received.
TEST_F(BufferTest, AuxiliaryCopyIsCutToTheSmallerOfTheAuxiliaryMemoryAndTheTarget)
{
    const struct
    {
        const char* name;
        size_t aux_size;
        // What the producer claims to have written, which may exceed aux_size; the copy must not
        // take it as a bound for reading.
        uint64_t reported;
        size_t target_size;
        // The smallest of aux_size, reported and target_size. For 500, 900 and 800 that is 500.
        uint64_t delivered;
        // True where delivered is less than reported. A frame of 120 bytes in a target of 800 is
        // not cut, however much room stays empty.
        bool cut;
    } cases[] = {
        {"fits both", 500, 500, 500, 500, false},
        {"fits, shorter than both", 500, 120, 800, 120, false},
        {"target too small", 1000, 1000, 800, 800, true},
        {"reported beyond the auxiliary memory", 500, 900, 800, 500, true},
        {"beyond the auxiliary memory and the target", 500, 900, 400, 400, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto aux = Aux(c.aux_size);
        FillAux(*aux, c.reported);
        auto target = Contiguous(c.target_size);
        std::memset(target->GetContiguousBase(), 0xEE, c.target_size);
        target->SetQueuedStatus(true);
        target->CopyFromAuxBuffer(aux.get());
        target->SetQueuedStatus(false);

        EXPECT_EQ(Info<size_t>(*target, BUFFER_INFO_DATA_SIZE, INFO_DATATYPE_SIZET), c.delivered);
        EXPECT_EQ(Info<size_t>(*target, BUFFER_INFO_SIZE_FILLED, INFO_DATATYPE_SIZET), c.delivered);
        EXPECT_EQ(Info<uint8_t>(*target, BUFFER_INFO_DATA_LARGER_THAN_BUFFER, INFO_DATATYPE_BOOL8), c.cut ? 1 : 0);
        EXPECT_EQ(Info<uint8_t>(*target, BUFFER_INFO_IS_INCOMPLETE, INFO_DATATYPE_BOOL8), c.cut ? 1 : 0);
        // A contiguous target reports one virtual segment, which must agree with the size given
        // for the whole buffer.
        EXPECT_EQ(SegmentInfo<size_t>(*target, 0, SEGMENT_INFO_DATA_SIZE), c.delivered);
        const uint8_t* bytes = static_cast<const uint8_t*>(target->GetContiguousBase());
        EXPECT_EQ(std::memcmp(bytes, aux->GetContiguousBase(), c.delivered), 0);
        // Where the target is filled to its end there is no next byte, and reading one would leave
        // its memory.
        if (c.delivered < c.target_size)
        {
            EXPECT_EQ(bytes[c.delivered], 0xEE) << "nothing beyond the delivered data is written";
        }
    }
}

// A reported segment size that would wrap the offset of the next flow back into the
// auxiliary memory leaves that flow empty instead of copying bytes of another flow.
TEST_F(BufferTest, AuxiliaryFlowsAfterAnUnboundedSegmentGetNothing)
{
    auto aux = Aux(100);
    // The second flow would start at UINT64_MAX - 5, far beyond the 100 bytes available. Adding
    // its size of 50 wraps around in 64 bits to 44, which looks like a valid offset for the third
    // flow, so the offset has to be bounded before it is advanced.
    FillAux(*aux, 100,
            {SegmentTransferResults_(10, 10, UINT64_MAX - 5, true, false, false),
             SegmentTransferResults_(10, 10, 50, true, false, false),
             SegmentTransferResults_(10, 10, 10, true, false, false)});
    auto target = Composite({10, 10, 10});
    // Marks the third segment. A copy from the wrapped offset would write 44 into its first byte.
    std::memset(memory.back().data(), 0xEE, 10);
    target->SetQueuedStatus(true);
    target->CopyFromAuxBuffer(aux.get());
    target->SetQueuedStatus(false);

    EXPECT_EQ(SegmentInfo<size_t>(*target, 0, SEGMENT_INFO_DATA_SIZE), 10u);
    EXPECT_EQ(SegmentInfo<size_t>(*target, 1, SEGMENT_INFO_DATA_SIZE), 0u);
    EXPECT_EQ(SegmentInfo<size_t>(*target, 2, SEGMENT_INFO_DATA_SIZE), 0u);
    // Empty and incomplete, unlike a segment that no flow maps to: the producer reported 10 bytes
    // for this flow and none arrived.
    EXPECT_EQ(SegmentInfo<uint8_t>(*target, 2, SEGMENT_INFO_IS_INCOMPLETE), 1);
    EXPECT_EQ(memory.back()[0], 0xEE) << "no bytes of another flow";
    EXPECT_EQ(Info<uint8_t>(*target, BUFFER_INFO_DATA_LARGER_THAN_BUFFER, INFO_DATATYPE_BOOL8), 1);
}

TEST_F(BufferTest, AuxiliaryBufferGrowsKeepingItsBytes)
{
    auto aux = Aux(8);
    std::memset(aux->GetContiguousBase(), 0x5A, 8);
    // Asking for less than the buffer has succeeds without doing anything: the size stays 8 and no
    // resize is counted.
    ASSERT_TRUE(aux->ResizeAuxBuffer(4));
    EXPECT_EQ(aux->GetContiguousSize(), 8u);
    EXPECT_EQ(aux->resizes, 0);
    ASSERT_TRUE(aux->ResizeAuxBuffer(32));
    EXPECT_EQ(aux->GetContiguousSize(), 32u);
    EXPECT_EQ(aux->GetTotalSize(), 32u);
    EXPECT_EQ(aux->resizes, 1);
    // Fetched after the resize, because growing may move the memory and a pointer taken earlier
    // could be stale.
    const uint8_t* bytes = static_cast<const uint8_t*>(aux->GetContiguousBase());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bytes[i], 0x5A);
    // The bytes gained by growing from 8 to 32 are zeroed, like the memory of a new buffer.
    for (int i = 8; i < 32; ++i)
        EXPECT_EQ(bytes[i], 0);
    // The refusal leaves the buffer as it was, still with its 32 bytes.
    EXPECT_FALSE(aux->ResizeAuxBuffer(SIZE_MAX)) << "an impossible size is refused, not fatal";
    EXPECT_EQ(aux->GetContiguousSize(), 32u);
}

} // namespace
