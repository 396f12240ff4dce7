// Data streams and their buffers. Arguments as in LibraryOps.cpp; "memory" is the byte of
// Consumer::PickRegion with what it reads after it, "user" the byte choosing the private
// pointer.

#include "Ops.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace GenTLApiFuzz
{
namespace
{
// Each op turns bytes of the fuzz input into one data stream operation on the GenTL library and
// reports the outcome. An op draws its handles and other arguments from FuzzInput, makes the call
// through c.api, collects in Invalid the argument faults it knows of, and gives both to c.Result.
// The Consumer carries the state between ops: successful announcements, revocations and closes are
// recorded there, so later ops can pick the handles that earlier ones added. Array calls share
// PickArrayShape, and stacked queries also share PickStackedOutput and CheckStacked. The table at
// the end is the only way out of the unnamed namespace, through StreamOps.
constexpr int32_t LAST_STREAM_INFO = STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR;
// Shared by the single and the stacked buffer query, so both draw their commands with the same
// limit. LAST_PART_INFO does the same for the two part queries.
constexpr int32_t LAST_BUFFER_INFO = BUFFER_INFO_IS_COMPOSITE;
constexpr int32_t LAST_PART_INFO = BUFFER_PART_INFO_DATA_PURPOSE_ID;
constexpr int32_t LAST_FLOW_INFO = FLOW_INFO_SIZE;
constexpr int32_t LAST_SEGMENT_INFO = SEGMENT_INFO_DATA_SIZE;
// Bounds arrays that really exist. The counts claimed beside a null array have a table of their
// own in PickArrayShape and do not follow a change made here.
constexpr size_t MAX_ARRAY = 4;

// The shape byte of an array argument: its low bits the number of entries (up to
// MAX_ARRAY), its top bit a null array with a count from `claimed_without_array`, and two
// more bits a null count pointer where the call has one.
struct ArrayShape
{
    // With null_array set this is only a claim with no storage behind it, and may be SIZE_MAX.
    // Test null_array before sizing a vector or running a loop by it.
    size_t count;
    bool null_array;
    // Read only by OpDSGetBufferChunkData, whose count is passed by pointer; the other array ops
    // pass the count by value and ignore this.
    bool null_count;
};
// Takes exactly one byte, whatever the shape. Byte 0x07 gives a real array of 7 % 5 = 2 entries.
// Byte 0x98 has the top bit set, and (0x98 >> 3) & 3 = 3 selects SIZE_MAX beside a null array.
ArrayShape PickArrayShape(FuzzInput& in)
{
    static const size_t claimed_without_array[4] = {0, 1, 4, SIZE_MAX};
    const uint8_t shape = in.Byte();
    ArrayShape result;
    result.null_array = (shape & 0x80) != 0;
    // Both bits must be set, which keeps the null count pointer to a quarter of the byte values.
    // For a real array the same bits also enter the modulo below: 0x62 is 98, so it means 98 % 5 =
    // 3 entries and a null count pointer.
    result.null_count = (shape & 0x60) == 0x60;
    result.count = result.null_array ? claimed_without_array[(shape >> 3) & 3] : shape % (MAX_ARRAY + 1);
    return result;
}

// ---- Announce and revoke ----

// stream, memory, user, out
void OpDSAnnounceBuffer(Consumer& c, FuzzInput& in)
{
    // The order of the picks is the input format of the op. Swapping two of them, or adding one in
    // between, gives the bytes of saved inputs a different meaning.
    const Handle h = c.PickHandle(in, KIND_STREAM);
    const Region region = c.PickRegion(in);
    void* const user = c.PickUserPointer(in);
    const bool null_out = NullOutput(in);
    // Starts as null so that the report below has a defined value when the library writes nothing,
    // be it after a failure or because no output pointer was passed.
    BUFFER_HANDLE buffer = nullptr;
    const GC_ERROR rc = c.api.DSAnnounceBuffer(h.value, region.base, region.size, user, null_out ? nullptr : &buffer);
    if (rc == GC_ERR_SUCCESS)
    {
        // Only a successful call leaves a record. It keeps what the library now refers to: the
        // memory blocks in use, and the base and user pointers that belong to this buffer when it
        // is revoked.
        Consumer::Announcement announcement;
        // A negative block means the region has no block to note, so the list stays empty for it.
        if (region.block >= 0)
            announcement.blocks.push_back(region.block);
        announcement.base = region.base;
        announcement.user = user;
        c.Announced(buffer, std::move(announcement));
        c.AddHandle(buffer, KIND_BUFFER);
    }
    // Several reasons can hold at once, for example a null pointer together with a zero size. All
    // are added, because which of them the library tests first is its own affair.
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(region.base == nullptr, "a null buffer pointer");
    invalid.Add(region.size == 0, "a zero size");
    invalid.Add(null_out, "a null output pointer");
    c.Result("DSAnnounceBuffer", rc, invalid, c.H(h.value), region.base, region.size, user, c.H(buffer));
}

// stream, size, user, out
void OpDSAllocAndAnnounceBuffer(Consumer& c, FuzzInput& in)
{
    // Sizes the library can allocate, and sizes beyond what any object may have, which it
    // refuses before it allocates. Sizes between, up to 2^63 - 1, are left out: the
    // library asks the allocator for them, and the sanitizer runtime and libFuzzer's
    // malloc limit end the process there, where a real allocator throws std::bad_alloc
    // and the library answers GC_ERR_OUT_OF_MEMORY.
    static const size_t sizes[12] = {
        64, 0, 1, 16, 256, 4096, 65536, size_t{1} << 20, SIZE_MAX, SIZE_MAX - 1, size_t{1} << 63, 3};
    const Handle h = c.PickHandle(in, KIND_STREAM);
    // The divisor must stay equal to the length of the table. Byte 0 picks the ordinary size 64,
    // and byte 20 gives 20 % 12 = 8, which is SIZE_MAX.
    const size_t size = sizes[in.Byte() % 12];
    void* const user = c.PickUserPointer(in);
    const bool null_out = NullOutput(in);
    BUFFER_HANDLE buffer = nullptr;
    const GC_ERROR rc = c.api.DSAllocAndAnnounceBuffer(h.value, size, user, null_out ? nullptr : &buffer);
    if (rc == GC_ERR_SUCCESS)
    {
        Consumer::Announcement announcement;
        announcement.base = nullptr; // the library's own memory is not handed back
        announcement.user = user;
        c.Announced(buffer, std::move(announcement));
        c.AddHandle(buffer, KIND_BUFFER);
    }
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    // Zero is the only size listed as a fault of the argument. The sizes beyond any object go to
    // Result without a reason of their own.
    invalid.Add(size == 0, "a zero size");
    invalid.Add(null_out, "a null output pointer");
    c.Result("DSAllocAndAnnounceBuffer", rc, invalid, c.H(h.value), size, user, c.H(buffer));
}

// stream, array shape, per segment a memory, user, out
void OpDSAnnounceCompositeBuffer(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_STREAM);
    const ArrayShape shape = PickArrayShape(in);
    // The two vectors run in parallel: sizes[i] is the length of segments[i]. Both are filled in
    // the same pass, and the call passes either both arrays or two null pointers.
    std::vector<void*> segments;
    std::vector<size_t> sizes;
    Consumer::Announcement announcement;
    bool null_segment = false;
    // Without an array no region is drawn and the loop must not run, since the count may then be
    // SIZE_MAX.
    if (!shape.null_array)
    {
        for (size_t i = 0; i < shape.count; ++i)
        {
            const Region region = c.PickRegion(in);
            segments.push_back(region.base);
            sizes.push_back(region.size);
            // Stays true once set, so one null segment among several is enough to mark the whole
            // call.
            null_segment = null_segment || region.base == nullptr;
            // The buffer uses the blocks of all its segments, so each is noted, not just the
            // first. Two segments in the same block enter its number twice.
            if (region.block >= 0)
                announcement.blocks.push_back(region.block);
        }
    }
    void* const user = c.PickUserPointer(in);
    const bool null_out = NullOutput(in);
    BUFFER_HANDLE buffer = nullptr;
    const GC_ERROR rc =
        c.api.DSAnnounceCompositeBuffer(h.value, shape.count, shape.null_array ? nullptr : segments.data(),
                                        shape.null_array ? nullptr : sizes.data(), user, null_out ? nullptr : &buffer);
    if (rc == GC_ERR_SUCCESS)
    {
        announcement.base = nullptr; // a composite buffer has no one pointer to hand back
        announcement.user = user;
        c.Announced(buffer, std::move(announcement));
        c.AddHandle(buffer, KIND_BUFFER);
    }
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(shape.null_array, "null segment arrays");
    invalid.Add(shape.count == 0, "no segments");
    invalid.Add(null_segment, "a null segment");
    invalid.Add(null_out, "a null output pointer");
    c.Result("DSAnnounceCompositeBuffer", rc, invalid, c.H(h.value), shape.count, user, c.H(buffer));
}

// stream, buffer, out (its two low bits: null buffer and null private pointer outputs)
void OpDSRevokeBuffer(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_STREAM);
    const Handle buffer = c.PickHandle(in, KIND_BUFFER);
    const uint8_t outputs = in.Byte();
    // A recognisable value rather than null, because null is a legitimate answer here: a buffer
    // announced without a base or user pointer has nothing else to return. An output the library
    // left alone therefore shows in the report.
    void* base = reinterpret_cast<void*>(uintptr_t{0xBAD});
    void* user = reinterpret_cast<void*>(uintptr_t{0xBAD});
    // The bits are independent: 0 asks for both pointers, 1 for the user pointer only, 2 for the
    // base only and 3 for neither. Leaving them out is not entered as a fault below.
    void** const base_out = (outputs & 1) != 0 ? nullptr : &base;
    void** const user_out = (outputs & 2) != 0 ? nullptr : &user;
    const GC_ERROR rc = c.api.DSRevokeBuffer(h.value, buffer.value, base_out, user_out);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(buffer, "an invalid buffer handle");
    c.Result("DSRevokeBuffer", rc, invalid, c.H(h.value), c.H(buffer.value), base, user);
    // A refused revoke changes nothing in the records, so the buffer still counts as announced.
    // Revoked receives the output pointers and not their values, so a null one tells it that this
    // output was not asked for.
    if (rc == GC_ERR_SUCCESS)
    {
        c.Revoked(buffer.value, base_out, user_out);
        c.MarkClosed(buffer.value);
    }
}

// ---- Queues and acquisition ----

// stream, buffer
void OpDSQueueBuffer(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_STREAM);
    const Handle buffer = c.PickHandle(in, KIND_BUFFER);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(buffer, "an invalid buffer handle");
    // The call can sit among the arguments because nothing else in the list depends on it. Where a
    // call has an output that is reported too, the result must be stored first: C++ does not fix
    // the order in which arguments are evaluated, and the output might be read before it is
    // written.
    c.Result("DSQueueBuffer", c.api.DSQueueBuffer(h.value, buffer.value), invalid, c.H(h.value), c.H(buffer.value));
}

// stream, queue operation
void OpDSFlushQueue(Consumer& c, FuzzInput& in)
{
    static const ACQ_QUEUE_TYPE odd[3] = {ACQ_QUEUE_CUSTOM_ID, -1, INT32_MAX};
    const Handle h = c.PickHandle(in, KIND_STREAM);
    const uint8_t choice = in.Byte();
    // The modulo covers the defined operations and the one value just past ACQ_QUEUE_ALL_DISCARD.
    // Bytes from 0xF0 take the odd values: 0xF4 gives 4 % 3 = 1, which is -1.
    const ACQ_QUEUE_TYPE operation = choice < 0xF0 ? choice % (ACQ_QUEUE_ALL_DISCARD + 2) : odd[(choice & 0x0F) % 3];
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    c.Result("DSFlushQueue", c.api.DSFlushQueue(h.value, operation), invalid, c.H(h.value), operation);
}

// stream, start flags, number to acquire
void OpDSStartAcquisition(Consumer& c, FuzzInput& in)
{
    static const ACQ_START_FLAGS odd[4] = {1, ACQ_START_FLAGS_CUSTOM_ID, -1, INT32_MAX};
    static const uint64_t counts[8] = {GENTL_INFINITE, 1, 2, 3, 0, 5, 16, uint64_t{1} << 63};
    const Handle h = c.PickHandle(in, KIND_STREAM);
    const uint8_t flag_choice = in.Byte();
    // Bytes below 0xE0, 224 of the 256, keep the default flags so that most attempts are not spent
    // on odd ones. 0xE1 is 225, and 225 % 4 = 1 picks ACQ_START_FLAGS_CUSTOM_ID.
    const ACQ_START_FLAGS flags = flag_choice < 0xE0 ? ACQ_START_FLAGS_DEFAULT : odd[flag_choice % 4];
    // Byte 0 means no limit. The last entry, 2^63, fits the unsigned parameter but would turn
    // negative in a signed 64-bit counter.
    const uint64_t count = counts[in.Byte() % 8];
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    c.Result("DSStartAcquisition", c.api.DSStartAcquisition(h.value, flags, count), invalid, c.H(h.value), flags,
             count);
}

// stream, stop flags
void OpDSStopAcquisition(Consumer& c, FuzzInput& in)
{
    static const ACQ_STOP_FLAGS odd[3] = {ACQ_STOP_FLAGS_CUSTOM_ID, -1, 2};
    const Handle h = c.PickHandle(in, KIND_STREAM);
    const uint8_t choice = in.Byte();
    // Below 0xE0 the low bit chooses between 0 and 1. Above, 0xE0 is 224 and 224 % 3 = 2 picks the
    // value 2, the first past that pair.
    const ACQ_STOP_FLAGS flags = choice < 0xE0 ? choice % 2 : odd[choice % 3];
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    c.Result("DSStopAcquisition", c.api.DSStopAcquisition(h.value, flags), invalid, c.H(h.value), flags);
}

// ---- The stream module ----

// stream, command, info
void OpDSGetInfo(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_STREAM);
    const STREAM_INFO_CMD cmd = PickCommand(in, LAST_STREAM_INFO);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    // The lambda fixes the handle and the command, while InfoQuery supplies the type, buffer and
    // size pointers. InfoQuery also reads from the input, so the command has to be picked before
    // it.
    const InfoResult r = InfoQuery(c, in, "DSGetInfo", invalid, [&](INFO_DATATYPE* t, void* b, size_t* s) {
        return c.api.DSGetInfo(h.value, cmd, t, b, s);
    });
    c.Result("DSGetInfo", r.rc, invalid, c.H(h.value), cmd);
}

// stream, index, out
void OpDSGetBufferID(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_STREAM);
    const uint32_t index = PickIndex(in);
    const bool null_out = NullOutput(in);
    BUFFER_HANDLE buffer = nullptr;
    const GC_ERROR rc = c.api.DSGetBufferID(h.value, index, null_out ? nullptr : &buffer);
    // This hands out a buffer that is already announced, so there is no Announced call, and the
    // same handle can reach AddHandle repeatedly.
    if (rc == GC_ERR_SUCCESS)
        c.AddHandle(buffer, KIND_BUFFER);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(null_out, "a null output pointer");
    c.Result("DSGetBufferID", rc, invalid, c.H(h.value), index, c.H(buffer));
}

// stream
void OpDSClose(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_STREAM);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    const GC_ERROR rc = c.api.DSClose(h.value);
    c.Result("DSClose", rc, invalid, c.H(h.value));
    // Only an accepted close marks the handle; after a refusal the stream is still open and stays
    // usable for later ops.
    if (rc == GC_ERR_SUCCESS)
        c.MarkClosed(h.value);
}

// stream, out
void OpDSGetParentDev(Consumer& c, FuzzInput& in)
{
    const Handle h = PickChild(c, in, KIND_STREAM);
    const bool null_out = NullOutput(in);
    DEV_HANDLE parent = nullptr;
    const GC_ERROR rc = c.api.DSGetParentDev(h.value, null_out ? nullptr : &parent);
    // Gets the whole Handle and not just its value, along with the parent the library named. That
    // parent is still null if no output was passed or nothing was written.
    CheckParent(c, "DSGetParentDev", rc, h, parent);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(null_out, "a null output pointer");
    c.Result("DSGetParentDev", rc, invalid, c.H(h.value), c.H(parent));
}

// stream, out
void OpDSGetNumFlows(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_STREAM);
    const bool null_out = NullOutput(in);
    // An unlikely count, so that an output the library never wrote is not mistaken for a real
    // answer such as 0.
    uint32_t count = 0xDEADBEEF;
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(null_out, "a null output pointer");
    const GC_ERROR rc = c.api.DSGetNumFlows(h.value, null_out ? nullptr : &count);
    c.Result("DSGetNumFlows", rc, invalid, c.H(h.value), count);
}

// stream, index, command, info
void OpDSGetFlowInfo(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_STREAM);
    const uint32_t index = PickIndex(in);
    const FLOW_INFO_CMD cmd = PickCommand(in, LAST_FLOW_INFO);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    const InfoResult r = InfoQuery(c, in, "DSGetFlowInfo", invalid, [&](INFO_DATATYPE* t, void* b, size_t* s) {
        return c.api.DSGetFlowInfo(h.value, index, cmd, t, b, s);
    });
    c.Result("DSGetFlowInfo", r.rc, invalid, c.H(h.value), index, cmd);
}

// ---- Buffers ----

// A count output of a buffer: stream, buffer, out.
template <class Call>
void BufferCount(Consumer& c, FuzzInput& in, const char* name, Call&& call)
{
    // Draws everything itself; the caller supplies just the name to report and the library
    // function to run. Both users therefore read their input bytes in the same way.
    const Handle h = c.PickHandle(in, KIND_STREAM);
    const Handle buffer = c.PickHandle(in, KIND_BUFFER);
    const bool null_out = NullOutput(in);
    uint32_t count = 0xDEADBEEF;
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(buffer, "an invalid buffer handle");
    invalid.Add(null_out, "a null output pointer");
    const GC_ERROR rc = call(h.value, buffer.value, null_out ? nullptr : &count);
    c.Result(name, rc, invalid, c.H(h.value), c.H(buffer.value), count);
}

// stream, buffer, command, info
void OpDSGetBufferInfo(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_STREAM);
    const Handle buffer = c.PickHandle(in, KIND_BUFFER);
    const BUFFER_INFO_CMD cmd = PickCommand(in, LAST_BUFFER_INFO);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(buffer, "an invalid buffer handle");
    const InfoResult r = InfoQuery(c, in, "DSGetBufferInfo", invalid, [&](INFO_DATATYPE* t, void* b, size_t* s) {
        return c.api.DSGetBufferInfo(h.value, buffer.value, cmd, t, b, s);
    });
    c.Result("DSGetBufferInfo", r.rc, invalid, c.H(h.value), c.H(buffer.value), cmd);
}

// One stacked query's buffer, as InfoArgsOf makes it without a size asked first.
struct StackedOutput
{
    // Kept beside the entry because the library may overwrite the entry's iSize with the size it
    // needed or wrote. The capacity offered at the start then survives only here, and CheckStacked
    // needs it.
    InfoArgs args;
    uint8_t* buffer;
};
// One byte decides the form of the output, with 64 as the fixed size to work from. With a null
// buffer no scratch memory is taken, though the entry still states the capacity.
StackedOutput PickStackedOutput(Consumer& c, FuzzInput& in)
{
    const InfoArgs args = InfoArgsOf(in.Byte(), 64);
    return {args, args.null_buffer ? nullptr : static_cast<uint8_t*>(c.Scratch(args.capacity))};
}

// Every entry answered with success fits its buffer, as a single query must.
template <class Entry>
void CheckStacked(const Consumer& c, const char* call, GC_ERROR rc, const std::vector<Entry>& entries,
                  const std::vector<StackedOutput>& outputs)
{
    // The per-entry results count only when the call as a whole succeeded.
    if (rc != GC_ERR_SUCCESS)
        return;
    // Entry i is judged against outputs[i], so both vectors must be filled in step. The loop goes
    // by the real entries and not by the claimed count, so a null array checks nothing. Entries
    // with a null buffer only ask for a size and are passed over.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].pBuffer != nullptr)
            CheckInfoResult(c, call, entries[i].iResult, outputs[i].args, entries[i].iType,
                            static_cast<const uint8_t*>(entries[i].pBuffer), entries[i].iSize);
}

// stream, buffer, array shape, per entry a command and an info byte
void OpDSGetBufferInfoStacked(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_STREAM);
    const Handle buffer = c.PickHandle(in, KIND_BUFFER);
    const ArrayShape shape = PickArrayShape(in);
    std::vector<DS_BUFFER_INFO_STACKED> entries;
    std::vector<StackedOutput> outputs;
    if (!shape.null_array)
    {
        for (size_t i = 0; i < shape.count; ++i)
        {
            DS_BUFFER_INFO_STACKED entry;
            entry.iInfoCmd = PickCommand(in, LAST_BUFFER_INFO);
            outputs.push_back(PickStackedOutput(c, in));
            // GenTL codes are zero for success and negative for errors, and its data types are not
            // negative. A type of -1 and a result of 1 are thus values the library would not give,
            // and an entry it skipped cannot pass for an answered one.
            entry.iType = -1;
            entry.pBuffer = outputs.back().buffer;
            entry.iSize = outputs.back().args.capacity;
            entry.iResult = 1;
            entries.push_back(entry);
        }
    }
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(buffer, "an invalid buffer handle");
    // A null array is a fault only when entries are claimed. Shape byte 0x80 claims 0 and adds no
    // reason; 0x88 claims 1 and does.
    invalid.Add(shape.null_array && shape.count != 0, "a null entry array");
    const GC_ERROR rc =
        c.api.DSGetBufferInfoStacked(h.value, buffer.value, shape.null_array ? nullptr : entries.data(), shape.count);
    CheckStacked(c, "DSGetBufferInfoStacked", rc, entries, outputs);
    c.Result("DSGetBufferInfoStacked", rc, invalid, c.H(h.value), c.H(buffer.value), shape.count);
}

// stream, buffer, array shape
void OpDSGetBufferChunkData(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_STREAM);
    const Handle buffer = c.PickHandle(in, KIND_BUFFER);
    const ArrayShape shape = PickArrayShape(in);
    // An array of no entries is still an array: a null pointer would ask for the count.
    std::vector<SINGLE_CHUNK_DATA> chunks(shape.null_array ? 0 : std::max<size_t>(shape.count, 1));
    // Goes in as the room in the array and comes back as the library's number of chunks. It is a
    // copy, so shape.count still holds the room offered for the comparison after the call.
    size_t count = shape.count;
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(buffer, "an invalid buffer handle");
    invalid.Add(shape.null_count, "a null count pointer");
    const GC_ERROR rc = c.api.DSGetBufferChunkData(h.value, buffer.value, shape.null_array ? nullptr : chunks.data(),
                                                   shape.null_count ? nullptr : &count);
    // With an array of 2, a successful call that reports 3 claims entries it had no room for. The
    // other two conditions leave out the calls where the number means something else: without an
    // array it is the total asked for, and without a count pointer it was never written.
    if (rc == GC_ERR_SUCCESS && !shape.null_array && !shape.null_count && count > shape.count)
        c.Breach("DSGetBufferChunkData reported more chunks than its array holds");
    c.Result("DSGetBufferChunkData", rc, invalid, c.H(h.value), c.H(buffer.value), shape.count, count);
}

// stream, buffer, out
void OpDSGetNumBufferParts(Consumer& c, FuzzInput& in)
{
    // Capturing by reference is sound because BufferCount runs the lambda before it returns. The
    // lambda takes plain void pointers, which is what GenTL handles are.
    BufferCount(c, in, "DSGetNumBufferParts",
                [&](void* h, void* b, uint32_t* n) { return c.api.DSGetNumBufferParts(h, b, n); });
}

// stream, buffer, part index, command, info
void OpDSGetBufferPartInfo(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_STREAM);
    const Handle buffer = c.PickHandle(in, KIND_BUFFER);
    const uint32_t part = PickIndex(in);
    const BUFFER_PART_INFO_CMD cmd = PickCommand(in, LAST_PART_INFO);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(buffer, "an invalid buffer handle");
    const InfoResult r = InfoQuery(c, in, "DSGetBufferPartInfo", invalid, [&](INFO_DATATYPE* t, void* b, size_t* s) {
        return c.api.DSGetBufferPartInfo(h.value, buffer.value, part, cmd, t, b, s);
    });
    c.Result("DSGetBufferPartInfo", r.rc, invalid, c.H(h.value), c.H(buffer.value), part, cmd);
}

// stream, buffer, array shape, per entry a part index, a command and an info byte
void OpDSGetBufferPartInfoStacked(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_STREAM);
    const Handle buffer = c.PickHandle(in, KIND_BUFFER);
    const ArrayShape shape = PickArrayShape(in);
    std::vector<DS_BUFFER_PART_INFO_STACKED> entries;
    std::vector<StackedOutput> outputs;
    if (!shape.null_array)
    {
        for (size_t i = 0; i < shape.count; ++i)
        {
            DS_BUFFER_PART_INFO_STACKED entry;
            // Drawn for each entry, so one call can mix several parts, valid and out of range. It
            // comes before the command, as in the single query.
            entry.iPartIndex = PickIndex(in);
            entry.iInfoCmd = PickCommand(in, LAST_PART_INFO);
            outputs.push_back(PickStackedOutput(c, in));
            entry.iResult = 1;
            entry.iType = -1;
            entry.pBuffer = outputs.back().buffer;
            entry.iSize = outputs.back().args.capacity;
            entries.push_back(entry);
        }
    }
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(buffer, "an invalid buffer handle");
    invalid.Add(shape.null_array && shape.count != 0, "a null entry array");
    const GC_ERROR rc = c.api.DSGetBufferPartInfoStacked(h.value, buffer.value,
                                                         shape.null_array ? nullptr : entries.data(), shape.count);
    CheckStacked(c, "DSGetBufferPartInfoStacked", rc, entries, outputs);
    c.Result("DSGetBufferPartInfoStacked", rc, invalid, c.H(h.value), c.H(buffer.value), shape.count);
}

// stream, buffer, out
void OpDSGetNumBufferSegments(Consumer& c, FuzzInput& in)
{
    BufferCount(c, in, "DSGetNumBufferSegments",
                [&](void* h, void* b, uint32_t* n) { return c.api.DSGetNumBufferSegments(h, b, n); });
}

// stream, buffer, segment index, command, info
void OpDSGetBufferSegmentInfo(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_STREAM);
    const Handle buffer = c.PickHandle(in, KIND_BUFFER);
    // Not entered in Invalid whatever its value, since how many segments the buffer has is not
    // known here.
    const uint32_t segment = PickIndex(in);
    const SEGMENT_INFO_CMD cmd = PickCommand(in, LAST_SEGMENT_INFO);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(buffer, "an invalid buffer handle");
    const InfoResult r = InfoQuery(c, in, "DSGetBufferSegmentInfo", invalid, [&](INFO_DATATYPE* t, void* b, size_t* s) {
        return c.api.DSGetBufferSegmentInfo(h.value, buffer.value, segment, cmd, t, b, s);
    });
    c.Result("DSGetBufferSegmentInfo", r.rc, invalid, c.H(h.value), c.H(buffer.value), segment, cmd);
}

// An op without a row here cannot be reached, as the functions are local to this source. Each name
// repeats the string the op gives to Result, so change both together.
const Op ops[] = {
    {"DSAnnounceBuffer", OpDSAnnounceBuffer},
    {"DSAllocAndAnnounceBuffer", OpDSAllocAndAnnounceBuffer},
    {"DSAnnounceCompositeBuffer", OpDSAnnounceCompositeBuffer},
    {"DSQueueBuffer", OpDSQueueBuffer},
    {"DSFlushQueue", OpDSFlushQueue},
    {"DSRevokeBuffer", OpDSRevokeBuffer},
    {"DSStartAcquisition", OpDSStartAcquisition},
    {"DSStopAcquisition", OpDSStopAcquisition},
    {"DSGetInfo", OpDSGetInfo},
    {"DSGetBufferID", OpDSGetBufferID},
    {"DSClose", OpDSClose},
    {"DSGetParentDev", OpDSGetParentDev},
    {"DSGetBufferInfo", OpDSGetBufferInfo},
    {"DSGetBufferInfoStacked", OpDSGetBufferInfoStacked},
    {"DSGetBufferChunkData", OpDSGetBufferChunkData},
    {"DSGetNumBufferParts", OpDSGetNumBufferParts},
    {"DSGetBufferPartInfo", OpDSGetBufferPartInfo},
    {"DSGetBufferPartInfoStacked", OpDSGetBufferPartInfoStacked},
    {"DSGetNumFlows", OpDSGetNumFlows},
    {"DSGetFlowInfo", OpDSGetFlowInfo},
    {"DSGetNumBufferSegments", OpDSGetNumBufferSegments},
    {"DSGetBufferSegmentInfo", OpDSGetBufferSegmentInfo},
};
} // namespace

// The table has static storage, so the list stays valid for the whole run even if it merely refers
// to the rows.
OpList StreamOps()
{
    return ListOf(ops);
}

} // namespace GenTLApiFuzz
