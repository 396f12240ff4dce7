/*
 * Holds one buffer of a data stream: its memory segments, its queue state and the results of the
 * last transfer, and answers the consumer's queries on them. The constructors record the layout;
 * DoPostConstruct then allocates memory where none was given and sets up the events. In use, a
 * buffer is marked queued, which clears old results, then scheduled, then gets its transfer
 * results, and is unqueued for the consumer to read. An auxiliary buffer receives data first and
 * CopyFromAuxBuffer moves it into a consumer buffer. The instance lock guards queue state and
 * results throughout.
 */
#include "GenTLBuffer.h"

#include "CoreAssert.h"
#include "ErrorHandling.h"
#include "GenTLBranding.h"
#include "GenTLEvent.h"
#include "InfoCommandHandling.h"
#include "MiscUtils.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sstream>
#include <stdexcept>

namespace GenTLCore
{
namespace
{
// Numbers the buffers of the process for their log-ids; auxiliary buffers take numbers too.
long buf_inst_counter = 0;

// Shared by the single and the stacked query, so the text names GetBufferInfo in both cases.
const char* const NO_DATA_TEXT_INFO =
    "GetBufferInfo: attempt to query data-related info about a buffer which contains no data or is currently owned "
    "by the acquisition engine";
const char* const NO_DATA_TEXT_PART_INFO =
    "GetBufferPartInfo: attempt to query data-related info about a buffer which contains no data or is currently "
    "owned by the acquisition engine";
const char* const NO_DATA_TEXT_SEGMENT_INFO =
    "GetBufferSegmentInfo: attempt to query data-related info about a buffer which contains no data or is "
    "currently owned by the acquisition engine";

// Tells which commands need a filled buffer. The range test depends on the numeric order of the
// GenTL constants; timestamp and incompleteness lie outside that range and are named one by one.
bool IsDataRelatedInfoCmd(GenTL::BUFFER_INFO_CMD cmd)
{
    return cmd == GenTL::BUFFER_INFO_TIMESTAMP || cmd == GenTL::BUFFER_INFO_IS_INCOMPLETE ||
           (cmd >= GenTL::BUFFER_INFO_SIZE_FILLED && cmd <= GenTL::BUFFER_INFO_CONTAINS_CHUNKDATA);
}

// Region and data purpose IDs have a second, GenTL SFNC-assigned command number.
constexpr GenTL::BUFFER_PART_INFO_CMD PART_INFO_REGION_ID_ALT = 3300;
constexpr GenTL::BUFFER_PART_INFO_CMD PART_INFO_DATA_PURPOSE_ID_ALT = 3301;

// Goes through uintptr_t, because a 64-bit integer need not have the width of a pointer; on a
// 32-bit build the upper half is dropped.
uint8_t* AddressToPointer(uint64_t address)
{
    return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address));
}

uint64_t PointerToAddress(const void* pointer)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer));
}

// Saves the calling thread's last error and puts it back when the scope ends, so that
// the entries of a stacked query leave no trace in it.
class LastErrorKeeper
{
public:
    // When no error could be read, saved_ok is false and the destructor leaves the thread's error
    // as it finds it.
    LastErrorKeeper() : saved_ok(GetTLErrorInfo(saved)) {}
    ~LastErrorKeeper()
    {
        if (saved_ok)
            SetTLErrorInfo(saved.code, saved.text);
    }
    // A copy would put the error back a second time, at the end of its own scope.
    LastErrorKeeper(const LastErrorKeeper&) = delete;
    LastErrorKeeper& operator=(const LastErrorKeeper&) = delete;

private:
    // Has to stay declared before saved_ok: members are initialised in declaration order, and the
    // initialiser of saved_ok writes into this one.
    ErrorInfo saved;
    const bool saved_ok;
};

// The value type of a metadata or part hook, for declaring the local it answers into.
template <class V>
V ValueOf(GC_ERROR (GenTLBuffer::*)(V&) const);
// Has no body, as it is used just inside decltype. The compiler deduces V from the hook's
// signature: GetPartWidth takes a size_t&, so the local becomes a size_t.
template <class V>
V PartValueOf(GC_ERROR (GenTLBuffer::*)(uint32_t, V&) const);

// The part hooks that call this have no return statement, so the noreturn mark is what keeps them
// well-formed in use: control must not come back from here.
[[noreturn]] void HandleUnexpectedMultiPartQuery()
{
    GENTL_FAIL("Multi-part query on a producer buffer that does not implement it");
}
// Cuts the results of a copy to `limit` bytes, flagging the cut as an overflow that left
// the data incomplete; true when anything was cut.
template <class Results>
bool TruncateResults(Results& results, uint64_t limit)
{
    // With a limit of 100, a data size of 150 and 120 bytes filled both become 100; 80 bytes
    // filled would stay 80. Results exactly at the limit pass unchanged.
    if (results.data_size <= limit)
        return false;
    results.data_size = limit;
    results.size_filled = std::min(limit, results.size_filled);
    results.data_overflow = true;
    results.is_complete = false;
    return true;
}
} // namespace

// ---- Construction ----

GenTLBuffer::GenTLBuffer(void* base, size_t size, void* user_ptr, bool aux, const SharedPointer<StreamTag>& tag)
{
    GENTL_ASSERT_MSG(!aux || (base == nullptr && user_ptr == nullptr), "auxiliary buffers own their memory");
    // A null base is allowed for a contiguous buffer and means that DoPostConstruct allocates
    // `size` bytes. The single block becomes a list of one segment, so later code handles one
    // layout.
    ConstructWorker(SegmentInfos{SegmentInfo_{static_cast<uint8_t*>(base), size}}, false, user_ptr, aux, tag);
}

GenTLBuffer::GenTLBuffer(const SegmentInfos& segments, void* user_ptr, bool aux, const SharedPointer<StreamTag>& tag)
{
    GENTL_ASSERT_MSG(!aux, "auxiliary buffers are contiguous");
    // Composite segments need their memory from the start: DoPostConstruct allocates nothing for
    // them and asserts on a null base.
    ConstructWorker(segments, true, user_ptr, aux, tag);
}

void GenTLBuffer::ConstructWorker(const SegmentInfos& segments, bool composite, void* user_ptr, bool aux,
                                  const SharedPointer<StreamTag>& tag)
{
    // Without a tag there are no stream and device names to build the log-id from, so no number is
    // used up either.
    if (tag)
    {
        const long number = AtomicIncrement(&buf_inst_counter);
        log_id = BuildBufferID(tag->GetDeviceUniqueString(), tag->GetUniqueString(), static_cast<uint64_t>(number));
    }
    // Read once here and then kept, so queries can test the flag before they take the lock.
    multi_part_aware = GetBranding()->MultiPartAware();
    composite_aware = GetBranding()->CompositeBufferAware();
    is_queued = false;
    is_scheduled = false;

    fixed.segments = segments;
    if (!composite)
        GENTL_ASSERT(fixed.segments.size() == 1);
    fixed.auxiliary = aux;
    fixed.composite = composite;
    fixed.user_ptr = user_ptr;
    // The sum over all segments: blocks of 4096 and 1024 bytes give 5120, which is what
    // BUFFER_INFO_SIZE reports.
    fixed.total_size = 0;
    for (const SegmentInfo_& segment : fixed.segments)
        fixed.total_size += segment.size;
    // Memory of the buffer's own and its events come with the post-construction: a
    // constructor that throws would end the process in the handle base's destructor, and
    // the size of the memory is the consumer's choice.
}

// Finishes construction in a fixed order: memory first, so that the check below sees a real base,
// and the events last, once the layout is known to be valid.
void GenTLBuffer::DoPostConstruct()
{
    GenTLModule::DoPostConstruct();
    // A reference, so the base assigned below ends up in the stored segment list.
    SegmentInfo_& first = fixed.segments.front();
    if (!fixed.composite && first.base == nullptr)
    {
        // own_memory being non-empty later marks the memory as the buffer's own; GetRevokePtr
        // depends on that.
        fixed.own_memory.resize(first.size);
        first.base = fixed.own_memory.data();
    }
    // Also catches a request to allocate zero bytes, which got past the resize above.
    GENTL_ASSERT_MSG(VerifySegments(fixed.segments), "buffer segments with a null base or a zero size");
    // Auxiliary buffers are not given any events of their own.
    if (!fixed.auxiliary)
    {
        AddSharedEvents(true, false, 0);
        FinalizeEventSrc();
    }
}

bool GenTLBuffer::VerifySegments(const SegmentInfos& segments)
{
    // Needed because all_of is true for an empty range, which would let a buffer without memory
    // through.
    if (segments.empty())
        return false;
    return std::all_of(segments.begin(), segments.end(),
                       [](const SegmentInfo_& s) { return s.base != nullptr && s.size != 0; });
}

GenTLBuffer::~GenTLBuffer()
{
    GENTL_ASSERT_MSG(!IsOpen(), "a buffer module is closed before it goes");
}

// ---- Identity ----

std::string GenTLBuffer::GetID() const
{
    // The base address in hex without a prefix, so a base of 0x7f00 gives "7f00". A composite
    // buffer is named after its first segment. ResizeAuxBuffer can move the memory, and the ID of
    // an auxiliary buffer changes with it.
    std::ostringstream text;
    text << std::hex << reinterpret_cast<uintptr_t>(fixed.segments.front().base);
    return text.str();
}

std::string GenTLBuffer::GetSimpleID() const
{
    return log_id;
}

std::string GenTLBuffer::GetPortName() const
{
    GENTL_FAIL("Port name of a buffer requested: buffers have no port");
}

GenTL::BUFFER_HANDLE GenTLBuffer::GetHandle() const
{
    // The cast to GenTLHandle comes first, as the address of that base can differ from `this`
    // under multiple inheritance. AnnouncedBufferPool uses this value as its key and sort order,
    // so it must be the same on each call.
    return PointerToHandle(const_cast<GenTLHandle*>(static_cast<const GenTLHandle*>(this)));
}

// An announce that raced the stream's close may still hold the buffer the stream forgot.
GC_ERROR GenTLBuffer::DoOpen()
{
    if (IsRetired())
        return RetErrMsg(GenTL::GC_ERR_INVALID_HANDLE,
                         "AnnounceBuffer: the data stream was closed while the buffer was announced");
    return GenTLModule::DoOpen();
}

void* GenTLBuffer::GetRevokePtr() const
{
    // Only memory the consumer supplied is handed back. Null for memory allocated here keeps the
    // consumer from taking over a block that goes with this object; a composite buffer has no
    // single pointer to return.
    if (fixed.composite || !fixed.own_memory.empty())
        return nullptr;
    return fixed.segments.front().base;
}

uint64_t GenTLBuffer::GetRealDataLength() const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    return streaming.global_results.data_size;
}

// ---- Queue state ----

void GenTLBuffer::SetQueuedStatus(bool queued)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // Queuing twice or unqueuing twice is an error in the caller's bookkeeping, so the call is not
    // idempotent.
    GENTL_ASSERT_MSG(is_queued != queued, "queued status set to the value it has");
    // Must be set before the clearing below, which asserts that the buffer is queued. That method
    // takes the instance lock again, so the lock has to be re-entrant.
    is_queued = queued;
    // Results are cleared on the way in only; on unqueuing they stay, for the consumer to query.
    if (queued)
        ClearTransferResults();
    // Both directions end the scheduled state, so SetScheduledStatus(true) has to come after the
    // buffer was queued.
    is_scheduled = false;
}

bool GenTLBuffer::IsQueued() const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    return is_queued;
}

// Unlike the queued status, setting the value it already has is accepted.
void GenTLBuffer::SetScheduledStatus(bool scheduled)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    is_scheduled = scheduled;
}

bool GenTLBuffer::IsScheduled() const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    return is_scheduled;
}

void GenTLBuffer::ClearTransferResults()
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // While the consumer holds the buffer its results must stay readable. Auxiliary buffers are
    // exempt, as the consumer does not hold them.
    GENTL_ASSERT_MSG(is_queued || fixed.auxiliary, "transfer results cleared on a buffer the consumer holds");
    streaming.new_data = false;
    streaming.global_results.Reset();
    // clear() keeps the capacity, so refills of this buffer allocate nothing.
    streaming.segment_results.clear();
}

bool GenTLBuffer::HasNewData() const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    return streaming.new_data;
}

// For callers without the lock; methods that already hold it use the Locked variant directly.
bool GenTLBuffer::ContainsQueryableData() const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    return ContainsQueryableDataLocked();
}

// ---- Transfer results ----

void GenTLBuffer::StoreTransferResults(const BufferTransferResults_& results)
{
    // A list of its own on each call, not a static: the acquisition threads store results
    // until the unload stops them, when statics built after the load may be gone already.
    // An empty list allocates nothing.
    StoreTransferResults(results, SegmentTransferResultsList());
}

void GenTLBuffer::StoreTransferResults(const BufferTransferResults_& results,
                                       const SegmentTransferResultsList& segment_results)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // The last argument marks this as a direct fill, for which the buffer must be scheduled.
    DoStoreTransferResults(results, segment_results, false);
}

// Expects the caller to hold the instance lock. Serves both direct transfers and the copy from an
// auxiliary buffer, the latter with secondary_fill set.
void GenTLBuffer::DoStoreTransferResults(const BufferTransferResults_& results,
                                         const SegmentTransferResultsList& segment_results, bool secondary_fill)
{
    // In a secondary fill the engine worked on the auxiliary buffer, so the target need not be
    // scheduled; it still has to be queued, as the next check demands.
    GENTL_ASSERT_MSG(secondary_fill || is_scheduled, "transfer results stored into a buffer the engine does not hold");
    GENTL_ASSERT_MSG(is_queued || fixed.auxiliary, "transfer results stored into a buffer the consumer holds");
    streaming.new_data = true;
    streaming.global_results = results;
    // Queries index the results by segment number, so the counts must agree. The overload without
    // a segment list passes an empty one and therefore cannot be used for a composite buffer.
    if (fixed.composite)
        GENTL_ASSERT_MSG(segment_results.size() == fixed.segments.size(),
                         "a composite buffer gets one segment result per segment");
    // A contiguous buffer without a list gets one virtual segment covering the data. With 900
    // bytes reported in a buffer of 1024, segment 0 then has size 900, not 1024.
    if (segment_results.empty())
    {
        streaming.segment_results.clear();
        streaming.segment_results.push_back(SegmentTransferResults_(results.size_filled, results.data_size,
                                                                    results.data_size, results.is_complete,
                                                                    results.data_overflow, false));
    }
    else
    {
        streaming.segment_results = segment_results;
    }
}

// ---- Buffer info ----

GC_ERROR GenTLBuffer::GetBufferInfo(GenTL::BUFFER_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer, size_t* size) const
{
    // Held through the whole dispatch, producer hooks included, so the availability check and the
    // value reported refer to the same state.
    ScopeLock<SimpleLock> guard(GetInstLock());
    return AnswerOrOutOfMemory([&] { return BufferInfoDispatch(cmd, type, buffer, size); });
}

GC_ERROR GenTLBuffer::GetBufferInfoStacked(GenTL::DS_BUFFER_INFO_STACKED* list, size_t count) const
{
    // One lock for the whole list: all entries describe the same state of the buffer, with no
    // refill between them.
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (list == nullptr)
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "GetBufferInfoStacked: invalid info_stacked pointer");
    if (count == 0)
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "GetBufferInfoStacked: zero infos requested");
    // Created after the parameter checks, so their errors remain visible as last error. It is
    // destroyed after the return value is formed, which makes the restored error the final one.
    LastErrorKeeper keeper;
    for (size_t i = 0; i < count; ++i)
    {
        // The entries are packed: their fields are copied, never addressed.
        GenTL::DS_BUFFER_INFO_STACKED& entry = list[i];
        INFO_DATATYPE entry_type = entry.iType;
        size_t entry_size = entry.iSize;
        const GenTL::BUFFER_INFO_CMD cmd = entry.iInfoCmd;
        void* const entry_buffer = entry.pBuffer;
        // The dispatcher gets the addresses of the aligned local copies in place of the packed
        // fields.
        const GC_ERROR result =
            AnswerOrOutOfMemory([&] { return BufferInfoDispatch(cmd, &entry_type, entry_buffer, &entry_size); });
        entry.iType = entry_type;
        entry.iSize = entry_size;
        // A failing entry does not stop the loop. Its error is found here alone, as the call
        // itself still returns success.
        entry.iResult = result;
    }
    return RetOK();
}

// Expects the lock to be held. State checks come first, then custom commands, then the standard
// ones, so that no hook is asked for data the buffer does not have.
GC_ERROR GenTLBuffer::BufferInfoDispatch(GenTL::BUFFER_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer,
                                         size_t* size) const
{
    if (!ContainsQueryableDataLocked() && IsDataRelatedInfoCmd(cmd))
        return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE, NO_DATA_TEXT_INFO);
    // An unqueued buffer without new data answers false and not an error, which is why this
    // command is absent from the data-related ones.
    if (cmd == GenTL::BUFFER_INFO_NEW_DATA && is_queued)
        return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE,
                         "GetBufferInfo: attempt to query new data status for buffer which is currently owned by the "
                         "acquisition engine");
    // Custom commands are not covered by the data check above, so an override has to test for
    // itself whether the buffer holds data.
    if (cmd >= GenTL::BUFFER_INFO_CUSTOM_ID)
        return GetBufferInfoCustom(cmd, type, buffer, size);

    // A hook's value, or its error unchanged (the hook recorded the text).
    auto from_hook = [&](auto hook, auto report) -> GC_ERROR {
        // The hook's own parameter type, value-initialised, so each hook answers into a matching
        // local without a case of its own.
        decltype(ValueOf(hook)) value{};
        // The pointer to member is called on `this`, so a producer's override is reached by
        // virtual dispatch.
        const GC_ERROR err = (this->*hook)(value);
        if (err != GenTL::GC_ERR_SUCCESS)
            return RetRethrow(err);
        return report(value);
    };
    auto sizet = [&](size_t v) { return ReportSizetInfo(type, buffer, size, v); };
    auto uint64 = [&](uint64_t v) { return ReportUint64Info(type, buffer, size, v); };
    auto bool8 = [&](bool v) { return ReportBool8Info(type, buffer, size, v); };

    switch (cmd)
    {
    case GenTL::BUFFER_INFO_BASE:
        // The memory of a composite buffer has no common start; the bases are available segment by
        // segment through GetBufferSegmentInfo.
        if (fixed.composite)
            return RetErrMsg(GenTL::GC_ERR_NO_DATA,
                             "GetBufferInfo: base address query not applicable for composite buffers");
        return ReportPtrInfo(type, buffer, size, fixed.segments.front().base);
    case GenTL::BUFFER_INFO_SIZE: return sizet(fixed.total_size);
    case GenTL::BUFFER_INFO_USER_PTR: return ReportPtrInfo(type, buffer, size, fixed.user_ptr);
    case GenTL::BUFFER_INFO_TIMESTAMP: return from_hook(&GenTLBuffer::GetTimestampRaw, uint64);
    case GenTL::BUFFER_INFO_NEW_DATA: return bool8(streaming.new_data);
    case GenTL::BUFFER_INFO_IS_QUEUED: return bool8(is_queued);
    case GenTL::BUFFER_INFO_IS_ACQUIRING: return bool8(is_scheduled);
    // Stored as completeness but asked as incompleteness, hence the negation.
    case GenTL::BUFFER_INFO_IS_INCOMPLETE: return bool8(!streaming.global_results.is_complete);
    case GenTL::BUFFER_INFO_TLTYPE: return ReportStringInfo(type, buffer, size, GetBranding()->TLTypeName());
    case GenTL::BUFFER_INFO_SIZE_FILLED: return sizet(streaming.global_results.size_filled);
    case GenTL::BUFFER_INFO_WIDTH: return from_hook(&GenTLBuffer::GetImgWidth, sizet);
    case GenTL::BUFFER_INFO_HEIGHT: return from_hook(&GenTLBuffer::GetImgHeight, sizet);
    case GenTL::BUFFER_INFO_XOFFSET: return from_hook(&GenTLBuffer::GetImgXOffset, sizet);
    case GenTL::BUFFER_INFO_YOFFSET: return from_hook(&GenTLBuffer::GetImgYOffset, sizet);
    case GenTL::BUFFER_INFO_XPADDING: return from_hook(&GenTLBuffer::GetImgXPadding, sizet);
    case GenTL::BUFFER_INFO_YPADDING: return from_hook(&GenTLBuffer::GetImgYPadding, sizet);
    case GenTL::BUFFER_INFO_FRAMEID: return from_hook(&GenTLBuffer::GetFrameID, uint64);
    case GenTL::BUFFER_INFO_IMAGEPRESENT: return from_hook(&GenTLBuffer::GetImagePresent, bool8);
    case GenTL::BUFFER_INFO_IMAGEOFFSET: return from_hook(&GenTLBuffer::GetImageOffset, sizet);
    case GenTL::BUFFER_INFO_PAYLOADTYPE:
        // The enumeration value is converted explicitly, because the consumer receives a plain
        // size_t.
        return from_hook(&GenTLBuffer::GetPayloadType,
                         [&](GenTL::PAYLOADTYPE_INFO_IDS v) { return sizet(static_cast<size_t>(v)); });
    case GenTL::BUFFER_INFO_PIXELFORMAT: return from_hook(&GenTLBuffer::GetPixelFormat, uint64);
    case GenTL::BUFFER_INFO_PIXELFORMAT_NAMESPACE:
        return from_hook(&GenTLBuffer::GetPixelFormatNamespace,
                         [&](GenTL::PIXELFORMAT_NAMESPACE_IDS v) { return uint64(static_cast<uint64_t>(v)); });
    case GenTL::BUFFER_INFO_DELIVERED_IMAGEHEIGHT: return from_hook(&GenTLBuffer::GetImgDeliveredHeight, sizet);
    case GenTL::BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE: return from_hook(&GenTLBuffer::GetChunkPayloadSize, sizet);
    case GenTL::BUFFER_INFO_CHUNKLAYOUTID: return from_hook(&GenTLBuffer::GetChunkLayoutID, uint64);
    case GenTL::BUFFER_INFO_FILENAME:
        return from_hook(&GenTLBuffer::GetFileName,
                         [&](const std::string& v) { return ReportStringInfo(type, buffer, size, v); });
    case GenTL::BUFFER_INFO_PIXEL_ENDIANNESS:
        // Reported as a 32-bit signed integer, unlike the other enumerations here, which go out as
        // size_t or uint64_t.
        return from_hook(&GenTLBuffer::GetPixelEndianness, [&](GenTL::PIXELENDIANNESS_IDS v) {
            return ReportInt32Info(type, buffer, size, static_cast<int32_t>(v));
        });
    case GenTL::BUFFER_INFO_DATA_SIZE: return sizet(streaming.global_results.data_size);
    case GenTL::BUFFER_INFO_TIMESTAMP_NS: return from_hook(&GenTLBuffer::GetTimestampNs, uint64);
    case GenTL::BUFFER_INFO_DATA_LARGER_THAN_BUFFER: return bool8(streaming.global_results.data_overflow);
    case GenTL::BUFFER_INFO_CONTAINS_CHUNKDATA: return from_hook(&GenTLBuffer::GetChunkDataPresent, bool8);
    case GenTL::BUFFER_INFO_IS_COMPOSITE: return bool8(fixed.composite);
    default: return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetBufferInfo: unknown buffer info command requested");
    }
}

// Called for commands from BUFFER_INFO_CUSTOM_ID upwards, with the instance lock held. An override
// should end in the same error for numbers it does not know.
GC_ERROR GenTLBuffer::GetBufferInfoCustom(GenTL::BUFFER_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer,
                                          size_t* size) const
{
    MARK_UNUSED(cmd);
    MARK_UNUSED(type);
    MARK_UNUSED(buffer);
    MARK_UNUSED(size);
    return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetBufferInfo: unknown buffer info command requested");
}

// ---- Parts ----

GC_ERROR GenTLBuffer::GetNumBufferParts(uint32_t* num_parts) const
{
    // Checked without the lock, as the flag is set during construction and not changed in these
    // methods.
    if (!multi_part_aware)
        return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED,
                         "GetNumBufferParts: this transport layer implementation does not support multi-part "
                         "payloads.");
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (num_parts == nullptr)
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "GetNumBufferParts: invalid num_parts pointer");
    if (!ContainsQueryableDataLocked())
        return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE,
                         "GetNumBufferParts: attempt to query data-related info about a buffer which contains no "
                         "data or is currently owned by the acquisition engine");
    // Answered into a local, so the caller's variable keeps its value when the hook fails.
    uint32_t value = 0;
    const GC_ERROR err = DoGetNumBufferParts(value);
    if (err != GenTL::GC_ERR_SUCCESS)
        return RetRethrow(err);
    *num_parts = value;
    return RetOK();
}

GC_ERROR GenTLBuffer::GetBufferPartInfo(uint32_t part, GenTL::BUFFER_PART_INFO_CMD cmd, INFO_DATATYPE* type,
                                        void* buffer, size_t* size) const
{
    if (!multi_part_aware)
        return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED,
                         "GetBufferPartInfo: this transport layer implementation does not support multi-part "
                         "payloads.");
    ScopeLock<SimpleLock> guard(GetInstLock());
    // A single query differs from a stacked one just in whose variables receive type and size; the
    // dispatcher is the same.
    return AnswerOrOutOfMemory([&] { return BufferPartInfoDispatch(part, cmd, type, buffer, size); });
}

GC_ERROR GenTLBuffer::GetBufferPartInfoStacked(GenTL::DS_BUFFER_PART_INFO_STACKED* list, size_t count) const
{
    if (!multi_part_aware)
        return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED,
                         "GetBufferPartInfoStacked: this transport layer implementation does not support multi-part "
                         "payloads.");
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (list == nullptr)
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "GetBufferPartInfoStacked: invalid info_stacked pointer.");
    if (count == 0)
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "GetBufferPartInfoStacked: zero infos requested");
    // Again placed after the checks above: errors about the list itself stay in the thread's last
    // error, those of single entries do not.
    LastErrorKeeper keeper;
    for (size_t i = 0; i < count; ++i)
    {
        GenTL::DS_BUFFER_PART_INFO_STACKED& entry = list[i];
        INFO_DATATYPE entry_type = entry.iType;
        size_t entry_size = entry.iSize;
        const uint32_t part = entry.iPartIndex;
        const GenTL::BUFFER_PART_INFO_CMD cmd = entry.iInfoCmd;
        void* const entry_buffer = entry.pBuffer;
        // Each entry names its own part, so one list can mix parts as well as commands.
        const GC_ERROR result = AnswerOrOutOfMemory(
            [&] { return BufferPartInfoDispatch(part, cmd, &entry_type, entry_buffer, &entry_size); });
        entry.iType = entry_type;
        entry.iSize = entry_size;
        entry.iResult = result;
    }
    return RetOK();
}

GC_ERROR GenTLBuffer::BufferPartInfoDispatch(uint32_t part, GenTL::BUFFER_PART_INFO_CMD cmd, INFO_DATATYPE* type,
                                             void* buffer, size_t* size) const
{
    // Applies to every part command, custom ones included, since the parts are known just from
    // received data.
    if (!ContainsQueryableDataLocked())
        return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE, NO_DATA_TEXT_PART_INFO);

    auto from_hook = [&](auto hook, auto report) -> GC_ERROR {
        decltype(PartValueOf(hook)) value{};
        // The part index is handed on unchecked, so each hook must reject an index beyond the
        // number of parts.
        const GC_ERROR err = (this->*hook)(part, value);
        if (err != GenTL::GC_ERR_SUCCESS)
            return RetRethrow(err);
        return report(value);
    };
    auto sizet = [&](size_t v) { return ReportSizetInfo(type, buffer, size, v); };
    auto uint64 = [&](uint64_t v) { return ReportUint64Info(type, buffer, size, v); };

    switch (cmd)
    {
    case GenTL::BUFFER_PART_INFO_BASE:
        return from_hook(&GenTLBuffer::GetPartBase, [&](void* v) { return ReportPtrInfo(type, buffer, size, v); });
    case GenTL::BUFFER_PART_INFO_DATA_SIZE: return from_hook(&GenTLBuffer::GetPartDataSize, sizet);
    case GenTL::BUFFER_PART_INFO_DATA_TYPE:
        return from_hook(&GenTLBuffer::GetPartDataType,
                         [&](GenTL::PARTDATATYPE_IDS v) { return sizet(static_cast<size_t>(v)); });
    case GenTL::BUFFER_PART_INFO_DATA_FORMAT: return from_hook(&GenTLBuffer::GetPartDataFormat, uint64);
    case GenTL::BUFFER_PART_INFO_DATA_FORMAT_NAMESPACE:
        return from_hook(&GenTLBuffer::GetPartDataFormatNamespace, uint64);
    case GenTL::BUFFER_PART_INFO_WIDTH: return from_hook(&GenTLBuffer::GetPartWidth, sizet);
    case GenTL::BUFFER_PART_INFO_HEIGHT: return from_hook(&GenTLBuffer::GetPartHeight, sizet);
    case GenTL::BUFFER_PART_INFO_XOFFSET: return from_hook(&GenTLBuffer::GetPartXOffset, sizet);
    case GenTL::BUFFER_PART_INFO_YOFFSET: return from_hook(&GenTLBuffer::GetPartYOffset, sizet);
    case GenTL::BUFFER_PART_INFO_XPADDING: return from_hook(&GenTLBuffer::GetPartXPadding, sizet);
    case GenTL::BUFFER_PART_INFO_SOURCE_ID: return from_hook(&GenTLBuffer::GetPartSourceID, uint64);
    case GenTL::BUFFER_PART_INFO_DELIVERED_IMAGEHEIGHT: return from_hook(&GenTLBuffer::GetPartDeliveredHeight, sizet);
    case GenTL::BUFFER_PART_INFO_REGION_ID:
    // Both command numbers lead to the same hook, so a consumer gets the same region ID whether it
    // asks with 3300 or with the GenTL constant.
    case PART_INFO_REGION_ID_ALT: return from_hook(&GenTLBuffer::GetPartRegionID, uint64);
    case GenTL::BUFFER_PART_INFO_DATA_PURPOSE_ID:
    case PART_INFO_DATA_PURPOSE_ID_ALT: return from_hook(&GenTLBuffer::GetPartDataPurposeID, uint64);
    default: break;
    }
    // Has to follow the switch: GenTL's custom IDs begin at 1000, so 3300 and 3301 would otherwise
    // be taken for custom commands and miss their hooks.
    if (cmd >= GenTL::BUFFER_PART_INFO_CUSTOM_ID)
        return GetBufferPartInfoCustom(part, cmd, type, buffer, size);
    return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetBufferPartInfo: unknown buffer info command requested");
}

// Unlike the buffer-level counterpart, an override can rely on the buffer holding data, because
// the dispatcher tested that before.
GC_ERROR GenTLBuffer::GetBufferPartInfoCustom(uint32_t part, GenTL::BUFFER_PART_INFO_CMD cmd, INFO_DATATYPE* type,
                                              void* buffer, size_t* size) const
{
    MARK_UNUSED(part);
    MARK_UNUSED(cmd);
    MARK_UNUSED(type);
    MARK_UNUSED(buffer);
    MARK_UNUSED(size);
    return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetBufferPartInfo: unknown buffer part info command requested");
}

// The defaults of the part hooks are never reached: the framework asks them only of
// producers that declare multi-part support, and those override them all.
// clang-format off
GC_ERROR GenTLBuffer::DoGetNumBufferParts(uint32_t&) const { HandleUnexpectedMultiPartQuery(); }
GC_ERROR GenTLBuffer::GetPartBase(uint32_t, void*&) const { HandleUnexpectedMultiPartQuery(); }
GC_ERROR GenTLBuffer::GetPartDataSize(uint32_t, size_t&) const { HandleUnexpectedMultiPartQuery(); }
GC_ERROR GenTLBuffer::GetPartDataType(uint32_t, GenTL::PARTDATATYPE_IDS&) const { HandleUnexpectedMultiPartQuery(); }
GC_ERROR GenTLBuffer::GetPartDataFormat(uint32_t, uint64_t&) const { HandleUnexpectedMultiPartQuery(); }
GC_ERROR GenTLBuffer::GetPartDataFormatNamespace(uint32_t, uint64_t&) const { HandleUnexpectedMultiPartQuery(); }
GC_ERROR GenTLBuffer::GetPartWidth(uint32_t, size_t&) const { HandleUnexpectedMultiPartQuery(); }
GC_ERROR GenTLBuffer::GetPartHeight(uint32_t, size_t&) const { HandleUnexpectedMultiPartQuery(); }
GC_ERROR GenTLBuffer::GetPartXOffset(uint32_t, size_t&) const { HandleUnexpectedMultiPartQuery(); }
GC_ERROR GenTLBuffer::GetPartYOffset(uint32_t, size_t&) const { HandleUnexpectedMultiPartQuery(); }
GC_ERROR GenTLBuffer::GetPartXPadding(uint32_t, size_t&) const { HandleUnexpectedMultiPartQuery(); }
GC_ERROR GenTLBuffer::GetPartSourceID(uint32_t, uint64_t&) const { HandleUnexpectedMultiPartQuery(); }
GC_ERROR GenTLBuffer::GetPartRegionID(uint32_t, uint64_t&) const { HandleUnexpectedMultiPartQuery(); }
GC_ERROR GenTLBuffer::GetPartDataPurposeID(uint32_t, uint64_t&) const { HandleUnexpectedMultiPartQuery(); }
GC_ERROR GenTLBuffer::GetPartDeliveredHeight(uint32_t, size_t&) const { HandleUnexpectedMultiPartQuery(); }
// clang-format on

// ---- Segments ----

uint32_t GenTLBuffer::NumVirtualSegmentsLocked() const
{
    // A composite buffer has a fixed count from its announcement, with or without data. A
    // contiguous one has as many virtual segments as the last transfer reported, say 3 for three
    // flows, and 1 while it has no queryable data.
    if (fixed.composite)
        return static_cast<uint32_t>(fixed.segments.size());
    // The lower bound of 1 covers an empty result list, so the whole buffer still counts as one
    // segment.
    if (ContainsQueryableDataLocked())
        return static_cast<uint32_t>(std::max<size_t>(streaming.segment_results.size(), 1));
    return 1;
}

// Works on a buffer without data too, unlike the query for the number of parts.
GC_ERROR GenTLBuffer::GetNumBufferSegments(uint32_t* num_segments) const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (num_segments == nullptr)
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "GetNumBufferSegments: invalid num_segments pointer");
    *num_segments = NumVirtualSegmentsLocked();
    return RetOK();
}

GC_ERROR GenTLBuffer::GetBufferSegmentInfo(uint32_t index, GenTL::SEGMENT_INFO_CMD cmd, INFO_DATATYPE* type,
                                           void* buffer, size_t* size) const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    return AnswerOrOutOfMemory([&]() -> GC_ERROR {
        const bool queryable = ContainsQueryableDataLocked();
        // Comes before any indexing: for a composite buffer it keeps the accesses to
        // fixed.segments[index] below within the list.
        if (index >= NumVirtualSegmentsLocked())
            return RetErrMsg(GenTL::GC_ERR_INVALID_INDEX,
                             fixed.composite ? "GetBufferSegmentInfo: invalid segment index, exceeding number of "
                                               "real segments in composite buffer"
                                             : "GetBufferSegmentInfo: invalid segment index, exceeding number of "
                                               "virtual segments in contiguous buffer");
        // Base and size can be answered from the announced layout; these three need the results of
        // a transfer.
        const bool data_cmd = cmd == GenTL::SEGMENT_INFO_IS_INCOMPLETE || cmd == GenTL::SEGMENT_INFO_SIZE_FILLED ||
                              cmd == GenTL::SEGMENT_INFO_DATA_SIZE;
        if (!queryable && data_cmd)
            return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE, NO_DATA_TEXT_SEGMENT_INFO);

        const SegmentInfo_& first = fixed.segments.front();
        switch (cmd)
        {
        case GenTL::SEGMENT_INFO_BASE:
        {
            if (fixed.composite)
                return ReportPtrInfo(type, buffer, size, fixed.segments[index].base);
            // Address arithmetic in integers: producer-reported sizes never form an
            // out-of-object pointer.
            uint64_t address = PointerToAddress(first.base);
            // A virtual segment starts where the ones before it end: after segments of 1000 and
            // 500 bytes, segment 2 begins at base + 1500. Without data index 0 is the only one
            // possible, and its address is the base.
            if (queryable)
                for (uint32_t i = 0; i < index; ++i)
                    address += streaming.segment_results[i].segment_size;
            return ReportPtrInfo(type, buffer, size, AddressToPointer(address));
        }
        case GenTL::SEGMENT_INFO_SIZE:
            if (fixed.composite)
                return ReportSizetInfo(type, buffer, size, fixed.segments[index].size);
            // After a transfer this is the reported size of the virtual segment; without data the
            // single segment is the whole announced block.
            if (queryable && index < streaming.segment_results.size())
                return ReportSizetInfo(type, buffer, size, streaming.segment_results[index].segment_size);
            return ReportSizetInfo(type, buffer, size, first.size);
        // These leave the switch for the common code below, which first makes sure that a result
        // entry exists.
        case GenTL::SEGMENT_INFO_IS_INCOMPLETE:
        case GenTL::SEGMENT_INFO_SIZE_FILLED:
        case GenTL::SEGMENT_INFO_DATA_SIZE: break;
        default:
            return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED,
                             "GetBufferSegmentInfo: unknown segment info command requested");
        }

        // Reached with index 0 when the result list is empty, as the segment count is still 1
        // then.
        if (index >= streaming.segment_results.size())
            return RetErrMsg(GenTL::GC_ERR_ERROR, "GetBufferSegmentInfo: missing info about given buffer segment");
        const SegmentTransferResults_& result = streaming.segment_results[index];
        if (cmd == GenTL::SEGMENT_INFO_IS_INCOMPLETE)
        {
            // With this flag set, is_complete carries no meaning, so the query fails and does not
            // report a guess.
            if (result.completeness_unknown)
                return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE,
                                 "GetBufferSegmentInfo: completeness of the segment is unknown");
            return ReportBool8Info(type, buffer, size, !result.is_complete);
        }
        if (cmd == GenTL::SEGMENT_INFO_SIZE_FILLED)
            return ReportSizetInfo(type, buffer, size, result.size_filled);
        return ReportSizetInfo(type, buffer, size, result.data_size);
    });
}

// ---- Auxiliary buffers ----

bool GenTLBuffer::ResizeAuxBuffer(size_t size)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    GENTL_ASSERT(fixed.auxiliary && fixed.segments.size() == 1);
    SegmentInfo_& only = fixed.segments.front();
    // Grows but never shrinks: asking a buffer of 4096 bytes for 1024 succeeds and leaves it at
    // 4096.
    if (size <= only.size)
        return true;
    try
    {
        // If this throws one of the exceptions caught below, nothing has been changed yet, and the
        // buffer stays usable at its old size.
        fixed.own_memory.resize(size);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    catch (const std::length_error&)
    {
        return false;
    }
    // Growing can move the memory, so the old base must not survive. Base, segment size and total
    // size have to change together, as queries and copies rely on all three.
    only.base = fixed.own_memory.data();
    only.size = size;
    fixed.total_size = size;
    // Called last, when the new base and sizes are already in place for it.
    AdjustResizedAuxBuffer();
    return true;
}

// Moves data, metadata and results from an auxiliary buffer into this one. The target must still
// be queued, because the results are stored through the check that the consumer does not hold it,
// so the copy comes before SetQueuedStatus(false).
void GenTLBuffer::CopyFromAuxBuffer(GenTLOutputBuffer* aux_buffer)
{
    // Gives null when the object is no GenTLBuffer, which the assertion below turns into a defined
    // failure.
    GenTLBuffer* aux = dynamic_cast<GenTLBuffer*>(aux_buffer);
    GENTL_ASSERT_MSG(aux != nullptr && aux->IsAuxiliary(), "data copied from an auxiliary buffer module");
    GENTL_ASSERT_MSG(!fixed.auxiliary, "auxiliary data copied into a consumer buffer");
    // Target first, then the auxiliary buffer: nothing takes two buffer locks the other way.
    ScopeLock<SimpleLock> guard(GetInstLock());
    // Needed for the whole copy: ResizeAuxBuffer takes the same lock and could otherwise move the
    // source memory in the middle of it.
    ScopeLock<SimpleLock> aux_guard(aux->GetInstLock());

    const SegmentInfo_& source = aux->fixed.segments.front();
    const uint64_t cap = source.size;
    // A copy, since the cuts below apply to the target alone and the auxiliary buffer keeps its
    // own results.
    BufferTransferResults_ global = aux->streaming.global_results;
    // Stays empty for a contiguous target, which then gets one virtual segment for all the data;
    // the flow layout of the auxiliary buffer is not carried over.
    SegmentTransferResultsList new_segment_results;

    if (!fixed.composite)
    {
        // Data the producer reported beyond the auxiliary memory never reached it: the copy
        // reads no further than that memory, and the rest counts as overflow.
        TruncateResults(global, cap);
        const uint64_t target_size = fixed.segments.front().size;
        // Second cut, to what the target can take. With 1200 bytes reported, 1000 of auxiliary
        // memory and a target of 800, the size goes from 1200 to 1000 to 800, and the overflow
        // flag stays set.
        TruncateResults(global, target_size);
        // Copies up to data_size, not size_filled, so gaps left by missing data keep their
        // position in the image.
        if (global.data_size != 0)
            std::memcpy(fixed.segments.front().base, source.base, global.data_size);
    }
    else
    {
        // Flow number j goes to segment number j; there is no other mapping.
        const SegmentTransferResultsList& flows = aux->streaming.segment_results;
        const size_t m = fixed.segments.size();
        const size_t r = flows.size();
        bool overflow = false;
        // Flows beyond the last segment have no place to go. With 2 segments and 3 flows, flow 2
        // counts as overflow if it carries data, and is ignored if it is empty.
        for (size_t i = m; i < r; ++i)
            overflow = overflow || flows[i].data_size != 0;
        // The list ends up with exactly m entries, which the store at the end asserts for a
        // composite target.
        new_segment_results.reserve(m);
        uint64_t off = 0;
        uint64_t end = 0;
        // Example: auxiliary memory of 1000, segments of 400 and 800, flows with segment size 600
        // each and 300 and 500 bytes of data. Flow 0 copies 300 bytes from offset 0. Flow 1 starts
        // at 600, where 400 bytes are left, so it is cut to 400 and flagged as overflow.
        for (size_t j = 0; j < std::min(m, r); ++j)
        {
            SegmentTransferResults_ result = flows[j];
            const SegmentInfo_& target = fixed.segments[j];
            // A flow never reaches past the auxiliary memory, whatever the producer reported;
            // what lay beyond it counts as overflow, as does what its segment cannot take.
            const uint64_t available = off < cap ? cap - off : 0;
            // The call must stand left of the operator: with `overflow` first, short-circuiting
            // would skip the cut once an earlier flow had overflowed, and the copy below would run
            // past the memory.
            overflow = TruncateResults(result, available) || overflow;
            // Cuts a second time to the size of the target segment, which bounds the write as the
            // line above bounds the read.
            overflow = TruncateResults(result, target.size) || overflow;
            if (result.data_size != 0)
                std::memcpy(target.base, source.base + off, result.data_size);
            new_segment_results.push_back(result);
            // Taken before `off` moves on: the end of the data copied, not of the room reserved
            // for the flow. In the example it goes from 300 to 1000.
            end = off + result.data_size;
            // Saturated: a reported segment size must not wrap the offset back into the memory.
            off = result.segment_size > UINT64_MAX - off ? UINT64_MAX : off + result.segment_size;
        }
        // Segments no flow maps to received nothing, and nothing was missing from them.
        for (size_t j = new_segment_results.size(); j < m; ++j)
            new_segment_results.push_back(SegmentTransferResults_(0, 0, fixed.segments[j].size, true, false, false));
        // One flow that was cut makes the whole buffer overflowed and incomplete, even if the
        // other segments received all their data.
        if (overflow)
        {
            global.data_overflow = true;
            global.is_complete = false;
        }
        // The buffer must not claim more data than reached its segments. With `end` at 1000, a
        // reported total of 1100 becomes 1000, while a smaller total is left alone.
        if (end < global.data_size)
        {
            global.data_size = end;
            global.size_filled = std::min(end, global.size_filled);
        }
    }

    // Done while both locks are held and before the results are stored, so no query sees new data
    // with old metadata.
    CopyAuxBufferMetadata(aux);
    // Marks the buffer as having new data only now, after the bytes are in place.
    DoStoreTransferResults(global, new_segment_results, true);
}

} // namespace GenTLCore
