/*
 * Keeps the buffers announced to one data stream and moves them between the input pool, the
 * producer's engine and the output queue held by the new-buffer event. A consumer's call takes the
 * stream lock, looks the handle up in the announced pool and then acts on the buffer's queued
 * status. A buffer queued before streaming waits in queued_pool; once is_streaming is set, buffers
 * go to the producer's scheduling hook instead. The same settings can be changed through methods
 * or through the port registers, and DoOpen and DoClose bring them back to their defaults.
 */
#include "GenTLDataStream.h"

#include "CoreAssert.h"
#include "ErrorHandling.h"
#include "GenDCProtocolSupport.h"
#include "GenTLBranding.h"
#include "GenTLPort.h"
#include "GenTLStreamLog.h"
#include "InfoCommandHandling.h"
#include "Logger.h"
#include "MiscUtils.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace GenTLCore
{
namespace
{
// Register ids of the DataStream port, in the order of its XML document.
enum StreamRegister : unsigned int
{
    // Only this id has a written value; the others count up from it, which makes REGID_XML_FILE
    // 4018. An id inserted in the middle renumbers those behind it.
    REG_STREAM_ID = 4001,
    REG_ANNOUNCED_BUFFER_COUNT,
    REG_ANNOUNCE_BUFFER_MINIMUM,
    REG_BUFFER_HANDLING_MODE,
    REG_ACQUISITION_ACTIVE,
    REG_MODIFIES_PAYLOAD,
    REG_PAYLOAD_SIZE,
    REG_SCHED_POLICY_IMPL,
    REG_SCHED_POLICY,
    REG_PRIORITY,
    REG_APPLY_PRIORITY,
    REG_AUX_BUFFER_COUNT,
    REG_MAGIC_READ_ZERO,
    REG_FEATURE_PERSISTENCE_START,
    REG_FEATURE_PERSISTENCE_END,
    REG_REGISTERS_STREAMING_START,
    REG_REGISTERS_STREAMING_END,
    REGID_XML_FILE // the DataStream's XML text, at xml_port_address
};

// The type of an entry has to agree with the DoReadRegister or DoWriteRegister overload that
// handles its id: the two scheduling values are signed and sit in the int32_t overloads. The
// write-only entries work as commands, since DoWriteRegister acts on the id and ignores the value
// written.
const RegisterInfo_ stream_registers[] = {
    {REG_STREAM_ID, REG_TYPE_STRING, 0x00000000, 128, REG_RO, false},
    {REG_ANNOUNCED_BUFFER_COUNT, REG_TYPE_UINT32, 0x10000000, 4, REG_RO, false},
    {REG_ANNOUNCE_BUFFER_MINIMUM, REG_TYPE_UINT32, 0x10000004, 4, REG_RO, false},
    {REG_BUFFER_HANDLING_MODE, REG_TYPE_UINT32, 0x10000008, 4, REG_RW, false},
    {REG_ACQUISITION_ACTIVE, REG_TYPE_UINT32, 0x1000000C, 4, REG_RO, false},
    {REG_MODIFIES_PAYLOAD, REG_TYPE_UINT32, 0x10000010, 4, REG_RO, false},
    {REG_PAYLOAD_SIZE, REG_TYPE_UINT32, 0x10000014, 4, REG_RO, false},
    {REG_SCHED_POLICY_IMPL, REG_TYPE_UINT32, 0x20000000, 4, REG_RO, false},
    {REG_SCHED_POLICY, REG_TYPE_INT32, 0x20000004, 4, REG_RW, false},
    {REG_PRIORITY, REG_TYPE_INT32, 0x20000008, 4, REG_RW, false},
    {REG_APPLY_PRIORITY, REG_TYPE_UINT32, 0x2000000C, 4, REG_WO, false},
    {REG_AUX_BUFFER_COUNT, REG_TYPE_UINT32, 0x20000010, 4, REG_RW, false},
    {REG_MAGIC_READ_ZERO, REG_TYPE_UINT32, 0x0F000000, 4, REG_RO, false},
    {REG_FEATURE_PERSISTENCE_START, REG_TYPE_UINT32, 0x0E000000, 4, REG_WO, false},
    {REG_FEATURE_PERSISTENCE_END, REG_TYPE_UINT32, 0x0E000004, 4, REG_WO, false},
    {REG_REGISTERS_STREAMING_START, REG_TYPE_UINT32, 0x0E000008, 4, REG_WO, false},
    {REG_REGISTERS_STREAMING_END, REG_TYPE_UINT32, 0x0E00000C, 4, REG_WO, false},
};

// Whether a segment's end lies beyond the address space: its last byte is base + size - 1.
bool SegmentWraps(const void* base, size_t size)
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(base);
    // The subtraction on the right cannot wrap, while base + size could. With 32-bit addresses and
    // a start of 0xFFFFF000, a size of 0x1000 gives 0xFFF > 0xFFF, which is false, so it fits;
    // 0x1001 gives 0x1000 > 0xFFF and wraps. Size 0 is tested first because size - 1 would become
    // the largest size_t.
    return size != 0 && size - 1 > UINTPTR_MAX - start;
}

// Text for the announce log line. The composite flag wins, so consumer_memory matters only for a
// contiguous buffer; the caller derives it from the first base pointer being non-null.
const char* AnnounceKind(bool composite, bool consumer_memory)
{
    if (composite)
        return " (composite)";
    return consumer_memory ? " (consumer alloc'd)" : " (producer alloc'd)";
}
} // namespace

// ---- Records and helpers ----

void StreamingInfo_::Reset()
{
    // DoOpen calls this before it resets the engine, so a reopened stream starts with zero counts
    // and with none of the state flags left over from the earlier session.
    num_underrun = 0;
    num_delivered = 0;
    num_to_acquire = 0;
    is_streaming = false;
    acquisition_started = false;
    regs_streaming_active = false;
}

// Copies the addresses and sizes, not the memory behind them. A null base is kept as it is and
// stands for memory the producer has yet to allocate. The vector may throw std::bad_alloc, so the
// callers run inside AnswerOrOutOfMemory.
SegmentInfos BuildSegmentInfos(size_t num_segments, void* const* bases, const size_t* sizes)
{
    GENTL_ASSERT(num_segments >= 1 && bases != nullptr && sizes != nullptr);
    SegmentInfos segments;
    segments.reserve(num_segments);
    for (size_t i = 0; i < num_segments; ++i)
        segments.push_back(SegmentInfo_{static_cast<uint8_t*>(bases[i]), sizes[i]});
    return segments;
}

// Half-open ranges are compared, so neighbours do not collide: a segment at 1000 with size 100 and
// one at 1100 have a distance of 100, not below 100, and pass; a base of 1099 overlaps. This holds
// only for segments that do not wrap, which DoAnnounceBufferToOpen tests beforehand.
bool TestBufferOverlap::Overlap(const SegmentInfo_& a, const SegmentInfo_& b)
{
    // The addresses are compared as integers because C++ leaves the order of pointers into
    // unrelated objects unspecified.
    const uintptr_t a_base = reinterpret_cast<uintptr_t>(a.base);
    const uintptr_t b_base = reinterpret_cast<uintptr_t>(b.base);
    // Equal bases collide whatever the sizes are, so announcing the same memory again with another
    // size is refused too.
    if (a_base == b_base)
        return true;
    // The lower segment reaches the other's base when the distance between the bases is
    // below its size; the distance never wraps, unlike lower.base + lower.size.
    if (a_base < b_base)
        return b_base - a_base < a.size;
    return a_base - b_base < b.size;
}

bool TestBufferOverlap::OverlapsItself() const
{
    // Starting j at i + 1 visits each pair once and never compares a segment with itself. A single
    // segment has no pair, so a contiguous buffer passes.
    for (size_t i = 0; i < segments.size(); ++i)
        for (size_t j = i + 1; j < segments.size(); ++j)
            if (Overlap(segments[i], segments[j]))
                return true;
    return false;
}

// Compares each new segment with each segment of one announced buffer; std::any_of runs it over
// the announced pool and stops at the first hit.
bool TestBufferOverlap::operator()(const GenTLBuffer& buffer) const
{
    for (const SegmentInfo_& announced : buffer.GetSegments())
        for (const SegmentInfo_& candidate : segments)
            if (Overlap(candidate, announced))
                return true;
    return false;
}

// ---- Construction and lifecycle ----

GenTLDataStream::GenTLDataStream(const SharedPointer<StreamTag>& tag)
    : stm_tag(tag), acq_thread(&GenTLDataStream::AcquisitionThread, this)
{
    // A stream without a tag is still constructed, but gets no id and is marked dead instead of
    // throwing. GetDisplayName and VerifyAlternativeID test stm_tag again for this case.
    if (stm_tag)
    {
        stream_id = BuildStreamID(stm_tag->GetDeviceUniqueString(), stm_tag->GetUniqueString());
    }
    else
    {
        if (LogEnabled(TLLOG_INFO))
            TLLogMessage("Assert", TLLOG_INFO).Stream()
                << "Data stream not fully constructed due to an internal error." << std::endl;
        MarkDead();
    }
}

GenTLDataStream::~GenTLDataStream()
{
    // Nothing is released here. DoClose has to have run before, as it stops the acquisition and
    // empties the announced pool; these asserts catch an owner that skipped it.
    GENTL_ASSERT_MSG(!IsOpen(), "a data stream is closed before it goes");
    GENTL_ASSERT(!stream_info.acquisition_started && !stream_info.is_streaming);
    GENTL_ASSERT(!engine_thread_running);
    GENTL_ASSERT(announced_pool.Empty());
}

void GenTLDataStream::DoPostConstruct()
{
    static constexpr ModuleXml_ xml = {&GenTLBranding::XMLFileDataStream, &GenTLBranding::XMLNameDataStream,
                                       &GenTLBranding::XMLSha1DataStream};
    // BuildRegisterMap takes the length of the XML register from xml_text, so the text has to be
    // loaded before this callback runs.
    const auto build_register_map = [this] { BuildRegisterMap(); };
    const auto add_own_events = [this] { AddOwnEvents(); };
    PostConstructModule(xml, xml_text, build_register_map, add_own_events, false, 0);
}

// The new-buffer event, the stream's output queue.
void GenTLDataStream::AddOwnEvents()
{
    try
    {
        new_buffer_event = MakeSharedPointer<GenTLNewBufferEvent>();
    }
    catch (const std::bad_alloc&)
    {
        // The stream then refuses to open; nothing else depends on the event.
    }
    if (new_buffer_event)
    {
        // The event is fully constructed before it is added to the supported events, so that a
        // lookup there cannot meet a half-built one.
        new_buffer_event->PostConstruct();
        AddSupportedEvent(new_buffer_event);
    }
}

void GenTLDataStream::BuildRegisterMap()
{
    AddRegisterSet(stream_registers);
    // The XML register is not in the static table because its length is that of the loaded text,
    // known only at run time.
    AddStringRegister(xml_port_address, xml_text.size(), REG_RO, REGID_XML_FILE);
    // Additional registers have to be added before the map is finalized, hence the order of these
    // two calls.
    ExtendRegMap();
    FinalizeRegMap();
}

// Every register hook runs under the stream lock, which the port holds for the request.

GC_ERROR GenTLDataStream::DoReadRegister(unsigned int id, std::string& value)
{
    // Ids this overload does not know go on to GenTLModule; the other register hooks below do the
    // same, so an id handled nowhere in this class is answered by the base.
    switch (id)
    {
    case REG_STREAM_ID: value = GetID(); break;
    case REGID_XML_FILE: value = xml_text; break;
    default: return GenTLModule::DoReadRegister(id, value);
    }
    return RetOK();
}

// Gives out a view of the XML text in place of a copy. The view points into xml_text and is good
// only while that string stays unchanged. The stream id is not offered this way and goes to the
// base.
bool GenTLDataStream::DoViewStringRegister(unsigned int id, std::string_view& text)
{
    if (id != REGID_XML_FILE)
        return GenTLModule::DoViewStringRegister(id, text);
    text = xml_text;
    return true;
}

GC_ERROR GenTLDataStream::DoReadRegister(unsigned int id, uint32_t& value)
{
    switch (id)
    {
    case REG_ANNOUNCED_BUFFER_COUNT: value = static_cast<uint32_t>(announced_pool.Size()); break;
    case REG_ANNOUNCE_BUFFER_MINIMUM: value = 1; break;
    case REG_BUFFER_HANDLING_MODE: value = buffer_handling_mode; break;
    // This reports acquisition_started, not is_streaming, which STREAM_INFO_IS_GRABBING answers;
    // the two are separate flags and may differ.
    case REG_ACQUISITION_ACTIVE: value = stream_info.acquisition_started ? 1 : 0; break;
    case REG_MODIFIES_PAYLOAD: value = ModifiesPayload() ? 1 : 0; break;
    case REG_PAYLOAD_SIZE:
        // Both questions have to come before PayloadSize(), whose default body fails hard for a
        // producer that does not override it.
        if (!ModifiesPayload() || !KnowsPayloadSize())
            return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE,
                             "ReadPort: the payload size of this data stream is not modified by the producer, "
                             "PayloadSize of the remote device should be used.");
        value = static_cast<uint32_t>(PayloadSize());
        break;
    case REG_SCHED_POLICY_IMPL: value = SimpleThread::SupportsSchedulingPolicy() ? 1 : 0; break;
    case REG_AUX_BUFFER_COUNT: value = num_aux_buffers; break;
    case REG_MAGIC_READ_ZERO: value = 0; break;
    default: return GenTLModule::DoReadRegister(id, value);
    }
    return RetOK();
}

GC_ERROR GenTLDataStream::DoReadRegister(unsigned int id, int32_t& value)
{
    if (id != REG_SCHED_POLICY && id != REG_PRIORITY)
        return GenTLModule::DoReadRegister(id, value);
    // Policy and priority share this body because GetPriority delivers both at once; the flag
    // picks which of the two is answered.
    const bool policy = id == REG_SCHED_POLICY;
    // The read answers what the engine thread runs with; the configured value stays as the
    // consumer wrote it, so that a later apply applies what was written, not what was read.
    const int32_t configured = policy ? sched_policy : sched_priority;
    int running_policy = 0;
    int running_priority = 0;
    // A failed query does not fail the read. It is logged and the configured value is answered,
    // which is SCHED_VALUE_UNSET after a close as long as nothing was written since.
    if (!acq_thread.GetPriority(running_policy, running_priority))
    {
        StreamLogText(TLLOG_ERROR, "Failed to query thread priority parameters");
        value = configured;
        return RetOK();
    }
    const int32_t running = policy ? running_policy : running_priority;
    if (GetBranding()->AcquisitionEngineControlFeatures())
    {
        // The producer's own engine thread runs with the values set together with the
        // framework's; the framework's thread is the one answered.
        int producer_policy = 0;
        int producer_priority = 0;
        // The producer's values are compared only when their query succeeded. A failed query and a
        // mismatch both lead to a warning, and the read still answers the framework thread's
        // value.
        if (!GetAcquisitionEngineThreadPriority(producer_policy, producer_priority) ||
            (policy ? producer_policy : producer_priority) != running)
            StreamLogText(TLLOG_WARNING,
                          "The TL-specific acquisition thread does not run with the engine thread's scheduling");
    }
    value = running;
    return RetOK();
}

GC_ERROR GenTLDataStream::DoWriteRegister(unsigned int id, uint32_t value)
{
    switch (id)
    {
    // SetBufferHandlingMode and SetNumAuxBuffers take the stream lock again although the port
    // already holds it here, so the lock has to allow re-entry by its own thread.
    case REG_BUFFER_HANDLING_MODE: return RetRethrow(SetBufferHandlingMode(value));
    case REG_AUX_BUFFER_COUNT: return RetRethrow(SetNumAuxBuffers(value));
    // Applies what the int32_t overload stored earlier; the value written to this register plays
    // no part.
    case REG_APPLY_PRIORITY: ApplyConfiguredThreadPriority(); break;
    case REG_FEATURE_PERSISTENCE_START: return RetRethrow(PrepareFeaturePersistence());
    case REG_FEATURE_PERSISTENCE_END: CleanupFeaturePersistence(); break;
    case REG_REGISTERS_STREAMING_START: return RetRethrow(PrepareRegisterStreaming());
    case REG_REGISTERS_STREAMING_END: CleanupRegisterStreaming(); break;
    default: return GenTLModule::DoWriteRegister(id, value);
    }
    return RetOK();
}

GC_ERROR GenTLDataStream::DoWriteRegister(unsigned int id, int32_t value)
{
    switch (id)
    {
    // Policy and priority are only remembered here. They reach the thread with a write to
    // REG_APPLY_PRIORITY or at the end of register streaming, so the consumer may write the two in
    // either order and have them take effect together.
    case REG_SCHED_POLICY: sched_policy = value; break;
    case REG_PRIORITY: sched_priority = value; break;
    default: return GenTLModule::DoWriteRegister(id, value);
    }
    return RetOK();
}

bool GenTLDataStream::OnCoreFeaturesPersistStart()
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // Returning false refuses the start. Feature persistence leaves no mark in the stream's state,
    // unlike register streaming below, which sets a flag.
    if (!stream_info.acquisition_started)
        return true;
    StreamLogText(TLLOG_ERROR, "Refusing feature persistence start during active acquisition");
    return false;
}

bool GenTLDataStream::OnCoreFeaturesPersistEnd()
{
    // The matching start changed nothing in the stream, so there is nothing to undo.
    return true;
}

bool GenTLDataStream::OnCoreRegistersStreamStart()
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // The flag is set only after this test, so a refused start leaves regs_streaming_active as it
    // was.
    if (stream_info.acquisition_started)
    {
        StreamLogText(TLLOG_ERROR, "Refusing feature persistence start during active acquisition");
        return false;
    }
    stream_info.regs_streaming_active = true;
    return true;
}

bool GenTLDataStream::OnCoreRegistersStreamEnd()
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // While registers are streamed, the policy and the priority arrive as separate writes;
    // applying them here, at the end, uses the complete pair even when no write to
    // REG_APPLY_PRIORITY was among them.
    ApplyConfiguredThreadPriority();
    stream_info.regs_streaming_active = false;
    return true;
}

// A DevOpenDataStream whose lookup raced a close and reopen of the Device may still hold
// a stream of the earlier connection.
GC_ERROR GenTLDataStream::DoOpen()
{
    if (IsRetired())
        return RetErrMsg(GenTL::GC_ERR_INVALID_HANDLE,
                         "StmOpen: the device was closed while its data stream was requested");
    if (!new_buffer_event)
        return RetErrMsg(GenTL::GC_ERR_OUT_OF_MEMORY, "StreamOpen: failed to instantiate the new buffer event");
    // DoClose empties the pools, so a buffer found here would be one left over from an earlier
    // session, held by a raw pointer.
    GENTL_ASSERT(queued_pool.Empty() && aux_queued_pool.Empty());
    stream_info.Reset();
    // A failure ends the open before the thread and the auxiliary buffer count are touched.
    const GC_ERROR err = ResetAcquisitionEngine();
    if (err != GenTL::GC_ERR_SUCCESS)
        return RetRethrow(err);
    // The reset has to precede the increase, which it would otherwise undo.
    acq_thread.ResetThreadConfiguration();
    acq_thread.TryIncreasePriority();
    // The producer's default is held to the same limit that SetNumAuxBuffers enforces: were the
    // limit 8, a default of 10 would become 8 and a default of 3 would stay 3.
    num_aux_buffers = std::min(GetBranding()->DefaultNumAuxBuffers(), max_aux_bufs);
    return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLDataStream::DoClose()
{
    // The stop comes before the pools are emptied: a buffer handed back through
    // ReturnBufToInputPool after the discard would stay in queued_pool, which the next DoOpen
    // expects to be empty.
    if (stream_info.acquisition_started)
    {
        stream_info.acquisition_started = false;
        DoStopAcquisition();
    }
    DiscardAllQueuedBuffers();
    // With the consumer's buffers taken care of, a count of zero asks for no auxiliary buffers at
    // all.
    ConfigureAuxBuffers(0, 0);
    CleanupAcquisitionEngine();
    // An announce that raced this close may still hold one of them, its handle not yet
    // open; the stream forgets them, so none may be opened under a reopened stream.
    for (const SharedPointer<GenTLBuffer>& buffer : announced_pool)
        buffer->Retire();
    // Drops the stream's references to its buffers. They are retired first because someone else
    // may still hold one.
    announced_pool.Clear();
    // Settings written in this session do not carry over to the next open. The auxiliary buffer
    // count is missing here because DoOpen sets it anew.
    sched_priority = SCHED_VALUE_UNSET;
    sched_policy = SCHED_VALUE_UNSET;
    buffer_handling_mode = BUFHMODE_OLDEST_FIRST;
    // This is why closing and reopening makes a stream marked as non-functional accept buffers
    // again.
    marked_non_functional = false;
    return GenTL::GC_ERR_SUCCESS;
}

void GenTLDataStream::DoMarkDead()
{
    // Only raises the flag: the acquisition is not stopped and no buffer is moved. QueueBuffer and
    // the unqueued-to-input flush refuse from then on, until DoClose clears it.
    marked_non_functional = true;
}

std::string GenTLDataStream::GetDisplayName() const
{
    // A stream constructed without a tag has an empty display name.
    return stm_tag ? stm_tag->GetInfoString() : std::string();
}

bool GenTLDataStream::VerifyAlternativeID(const std::string& key, const std::string& value) const
{
    // Asked at each use, not kept in a static: the exports read them until the process
    // ends, after statics first built at a call would be gone.
    const IDKeyList accepted_keys = GetBranding()->AlternativeDataStreamIDKeys();
    // A key the producer does not list is turned down before the stream lock is taken or the tag
    // is asked.
    if (std::find(accepted_keys.begin(), accepted_keys.end(), key) == accepted_keys.end())
        return false;
    ScopeLock<SimpleLock> guard(GetInstLock());
    return stm_tag && stm_tag->VerifyAlternativeID(key, value);
}

// ---- Default hooks ----

size_t GenTLDataStream::PayloadSize() const
{
    // Reached when a producer reports a known payload size without overriding this method. The
    // callers in this class ask KnowsPayloadSize() first, so a producer that answers false there
    // need not override it.
    GENTL_FAIL("Stream payload size query not properly overriden");
}

std::vector<uint64_t> GenTLDataStream::GetFlowSizes() const
{
    // Flow queries test CompositeBufferAware() before they come here. A producer that overrides
    // this may return an empty list to say that no flow configuration is available at the moment.
    GENTL_FAIL("Stream flow sizes asked of a producer without composite buffer support");
}

std::vector<uint8_t> GenTLDataStream::GetFlowTable() const
{
    // Built from GetFlowSizes, so a producer that overrides that method gets a table without
    // further work. An empty list gives an empty table, which GetStreamInfo turns into
    // GC_ERR_NO_DATA.
    const std::vector<uint64_t> sizes = GetFlowSizes();
    if (sizes.empty())
        return {};
    return FlowMappingTable(sizes).GetGenDCTableBytes();
}

std::vector<uint8_t> GenTLDataStream::GetPrefetchDescriptor() const
{
    // GetStreamInfo asks for the descriptor only when ImplementsGenDC() is true, so a producer
    // answering true there has to override this.
    GENTL_FAIL("GenDC prefetch descriptor asked of a producer without GenDC support");
}

GC_ERROR GenTLDataStream::GetStreamInfoCustom(GenTL::STREAM_INFO_CMD, INFO_DATATYPE*, void*, size_t*) const
{
    // GetStreamInfo sends commands from STREAM_INFO_CUSTOM_ID upwards here; a producer without
    // commands of its own keeps this answer.
    return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetStreamInfo: unknown stream info command requested");
}

SharedPointer<GenTLBuffer> GenTLDataStream::CreateBuffer(const SegmentInfos&, void*, bool)
{
    // AnnounceCompositeBufferToOpen turns consumers away unless CompositeBufferAware() is true, so
    // a producer that says so has to override this overload.
    GENTL_FAIL("Composite buffer creation asked of a producer without composite buffer support");
}

// ---- Announce ----

void GenTLDataStream::ReserveBufferBookkeeping(size_t announced, size_t aux)
{
    // The arguments are totals, not additions: each pool gets one place per buffer that could ever
    // be in it at once. BufferFifo::PushBack asserts on that room and does not grow.
    queued_pool.Reserve(announced);
    aux_queued_pool.Reserve(aux);
    // Doubling keeps one-by-one announcing cheap. With a capacity of 8 and no auxiliary buffers,
    // the ninth buffer asks for max(9, 16) = 16, and the seven announces after it find room
    // without another allocation.
    if (engine_return_list.capacity() < announced + aux)
        engine_return_list.reserve(std::max(announced + aux, 2 * engine_return_list.capacity()));
}

GC_ERROR GenTLDataStream::AnnounceBufferToOpen(void* pBuffer, size_t iSize, void* pPrivate,
                                               SharedPointer<GenTLBuffer>& out)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // Null has to be refused here, since DoAnnounceBufferToOpen takes a null base as the request
    // that the producer allocate the memory.
    if (pBuffer == nullptr)
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "AnnounceBuffer: invalid buffer pointer");
    void* const bases[1] = {pBuffer};
    const size_t sizes[1] = {iSize};
    return DoAnnounceBufferToOpen(false, 1, bases, sizes, pPrivate, out);
}

GC_ERROR GenTLDataStream::AllocAndAnnounceBufferToOpen(size_t iSize, void* pPrivate, SharedPointer<GenTLBuffer>& out)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // The null base marks producer memory: the address tests are skipped for it and CreateBuffer
    // receives the null pointer with the wanted size.
    void* const bases[1] = {nullptr};
    const size_t sizes[1] = {iSize};
    return DoAnnounceBufferToOpen(false, 1, bases, sizes, pPrivate, out);
}

GC_ERROR GenTLDataStream::AnnounceCompositeBufferToOpen(size_t iNumSegments, void** ppSegments, size_t* piSizes,
                                                        void* pPrivate, SharedPointer<GenTLBuffer>& out)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // Asked before the arguments are looked at, so a producer without composite support answers
    // GC_ERR_NOT_IMPLEMENTED even for invalid pointers.
    if (!GetBranding()->CompositeBufferAware())
        return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED,
                         "AnnounceCompositeBuffer: this transport layer implementation does not support composite "
                         "buffers");
    if (ppSegments == nullptr || piSizes == nullptr)
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "AnnounceCompositeBuffer: invalid input array pointer");
    if (iNumSegments == 0)
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "AnnounceCompositeBuffer: announced zero segments");
    // One null segment refuses the whole buffer; the segments of a composite buffer come from the
    // consumer, with no producer-allocated ones in between.
    for (size_t i = 0; i < iNumSegments; ++i)
        if (ppSegments[i] == nullptr)
            return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "AnnounceCompositeBuffer: invalid segment pointer");
    return DoAnnounceBufferToOpen(true, iNumSegments, ppSegments, piSizes, pPrivate, out);
}

GC_ERROR GenTLDataStream::DoAnnounceBufferToOpen(bool composite, size_t num_segments, void* const* bases,
                                                 const size_t* sizes, void* user_ptr, SharedPointer<GenTLBuffer>& out)
{
    // The stream lock has to be held by the caller. The out pointer comes in empty and is set in
    // the last step, so it stays empty on an error.
    GENTL_ASSERT(!out);
    // Done before the overlap test, which measures distances between bases and would miss a
    // segment that runs past the top of the address space and starts again at zero.
    for (size_t i = 0; i < num_segments; ++i)
        if (bases[i] != nullptr && SegmentWraps(bases[i], sizes[i]))
            return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER,
                             "AnnounceBuffer: the buffer/segment reaches beyond the end of the address space");
    return AnswerOrOutOfMemory([&]() -> GC_ERROR {
        uint64_t total = 0;
        bool overlap_tested = false;
        for (size_t i = 0; i < num_segments; ++i)
        {
            if (sizes[i] == 0)
                return RetErrMsg(GenTL::GC_ERR_BUFFER_TOO_SMALL,
                                 "AnnounceBuffer: announcing zero-sized buffer/segment");
            total += sizes[i];
            // The test runs at the first segment with memory, so the order of the segments decides
            // which error wins. With overlapping segments of sizes 100 and 0 the overlap is
            // reported; with 0 and 100 the zero size is. A buffer with a null base is not tested,
            // as it has no address yet.
            if (overlap_tested || bases[i] == nullptr)
                continue;
            // Once, over every new segment, including those whose size is checked later.
            overlap_tested = true;
            const SegmentInfos new_segments = BuildSegmentInfos(num_segments, bases, sizes);
            const TestBufferOverlap overlaps(new_segments);
            if (overlaps.OverlapsItself())
                return RetErrMsg(GenTL::GC_ERR_RESOURCE_IN_USE,
                                 "AnnounceBuffer: attempt to announce composite buffer with mutually overlapping "
                                 "segments");
            if (std::any_of(announced_pool.begin(), announced_pool.end(), overlaps))
                return RetErrMsg(GenTL::GC_ERR_RESOURCE_IN_USE,
                                 "AnnounceBuffer: attempt to announce duplicate or overlapping buffer/segment");
        }

        // The requirements are checked before CreateRegularBuffer, so a buffer that would not fit
        // the running acquisition is never created.
        if (stream_info.acquisition_started)
        {
            const GC_ERROR err = CheckAnnounceDuringAcquisition(composite, num_segments, sizes, total);
            if (err != GenTL::GC_ERR_SUCCESS)
                return err;
        }

        SharedPointer<GenTLBuffer> buffer = CreateRegularBuffer(composite, num_segments, bases, sizes, user_ptr);
        // A null result is the producer's way to report that it could not create the buffer; up to
        // here the stream itself is unchanged.
        if (!buffer)
            return RetErrMsgNoThrow(GenTL::GC_ERR_OUT_OF_MEMORY,
                                    "AnnounceBuffer: out of memory, the buffer could not be created");

        if (stream_info.acquisition_started)
        {
            // A buffer that joins a running acquisition has to be prepared now, as the engine may
            // be given it as soon as it is queued. If that fails, it is in no pool yet, and the
            // local shared pointer lets go of it.
            ScopeLock<SimpleLock> buffer_guard(buffer->GetInstLock());
            if (!PrepareBufferForStreaming(buffer.get()))
                return RetErrMsg(GenTL::GC_ERR_OUT_OF_MEMORY,
                                 "AnnounceBuffer: failed to prepare the buffer for streaming");
        }

        // The + 1 counts the new buffer, which is not in the pool yet. Reserving comes before
        // Insert: if it throws, the buffer is simply not announced, whereas afterwards an
        // announced buffer could be queued into a pool without a place for it.
        ReserveBufferBookkeeping(announced_pool.Size() + 1, aux_buffers.size());
        announced_pool.Insert(buffer);

        StreamLogLine(TLLOG_INFO, [&](std::ostream& line) {
            line << "Announcing buffer" << AnnounceKind(composite, bases[0] != nullptr) << ", " << num_segments
                 << " segments"
                 << ", total size " << total << " bytes"
                 << ", user ptr " << user_ptr << ", log-id " << buffer->GetSimpleID();
        });
        out = buffer;
        return RetOK();
    });
}

GC_ERROR GenTLDataStream::CheckAnnounceDuringAcquisition(bool composite, size_t num_segments, const size_t* sizes,
                                                         uint64_t total_size) const
{
    if (!GetBranding()->AllowAnnounceDuringAcq())
        return RetErrMsg(GenTL::GC_ERR_BUSY, "AnnounceBuffer: announcing buffers during acquisition not supported");
    // Applies to contiguous and composite buffers alike, for the latter with the sum of their
    // segments. A payload size not known yet skips the test.
    if (KnowsPayloadSize() && total_size < PayloadSize())
        return RetErrMsg(GenTL::GC_ERR_BUFFER_TOO_SMALL,
                         "AnnounceBuffer: the buffer announced while actively streaming is smaller than required");
    if (composite)
    {
        // More segments than flows are allowed. This test also keeps sizes[i] within its array in
        // the loop below, which runs over the flows.
        if (num_segments < flow_sizes.size())
            return RetErrMsg(GenTL::GC_ERR_BUFFER_TOO_SMALL,
                             "AnnounceBuffer: the buffer announced while actively streaming has less segments than "
                             "required");
        // A sufficient total is not enough, as each flow has its own segment. With flows of 4096
        // and 512 bytes, segments of 8192 and 256 sum up to 8448 against 4608, yet the second is
        // too short and the buffer is refused.
        for (size_t i = 0; i < flow_sizes.size(); ++i)
            if (sizes[i] < flow_sizes[i])
                return RetErrMsg(GenTL::GC_ERR_BUFFER_TOO_SMALL,
                                 "AnnounceBuffer: the buffer announced while actively streaming contains segments "
                                 "with size insufficient for the flow mapping table");
    }
    return GenTL::GC_ERR_SUCCESS;
}

SharedPointer<GenTLBuffer> GenTLDataStream::CreateRegularBuffer(bool composite, size_t num_segments, void* const* bases,
                                                                const size_t* sizes, void* user_ptr)
{
    SharedPointer<GenTLBuffer> buffer;
    if (composite)
    {
        buffer = CreateBuffer(BuildSegmentInfos(num_segments, bases, sizes), user_ptr, false);
        // A producer's CreateBuffer has to return the kind that was asked for; other code relies
        // on IsComposite() to tell how the segments are to be read.
        GENTL_ASSERT_MSG(!buffer || buffer->IsComposite(), "CreateBuffer returns a composite buffer");
    }
    else
    {
        buffer = CreateBuffer(bases[0], sizes[0], user_ptr, false);
        GENTL_ASSERT_MSG(!buffer || !buffer->IsComposite(), "CreateBuffer returns a contiguous buffer");
    }
    // The second construction step runs here for both kinds, so a producer's CreateBuffer must not
    // do it itself. A null buffer is passed on for the caller to report.
    if (buffer)
        buffer->PostConstruct();
    return buffer;
}

void GenTLDataStream::OnBufferAnnounceFailure(const SharedPointer<GenTLBuffer>& buffer)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    GENTL_ASSERT(buffer);
    // Between the announce and the refused handle open another thread may have found the
    // buffer through DSGetBufferID and queued it; the engine or a queue may hold it now.
    // It then stays announced, without a handle, until the stream closes.
    if (buffer->IsQueued())
        return;
    // Undoes the Insert of DoAnnounceBufferToOpen. The room reserved for the buffer remains, since
    // the reservation only ever grows.
    announced_pool.Erase(buffer->GetHandle());
}

GC_ERROR GenTLDataStream::RevokeBufferBeingClosed(const SharedPointer<GenTLBuffer>& buffer, void** pBuffer,
                                                  void** pPrivate)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    GENTL_ASSERT(buffer && !buffer->IsAuxiliary());
    // The same producer setting decides over announcing and revoking while an acquisition is
    // started.
    if (stream_info.acquisition_started && !GetBranding()->AllowAnnounceDuringAcq())
        return RetErrMsg(GenTL::GC_ERR_BUSY, "RevokeBuffer: revoking buffers during acquisition not supported");
    const GenTL::BUFFER_HANDLE handle = buffer->GetHandle();
    // The handle has to lead to this very object, so a buffer the stream has already forgotten is
    // refused, as is one whose handle now finds a different buffer.
    if (announced_pool.Find(handle) != buffer.get())
        return RetErrMsg(GenTL::GC_ERR_INVALID_HANDLE,
                         "RevokeBuffer: no such buffer object exists within  this stream.");
    // The pools and the engine refer to a buffer by raw pointer, so revoking a queued one would
    // leave them pointing at an object that may be gone.
    if (buffer->IsQueued())
        return RetErrMsg(GenTL::GC_ERR_BUSY, "RevokeBuffer: attempt to revoke a queued buffer.");
    StreamLogLine(TLLOG_INFO, [&](std::ostream& line) { line << "Revoking buffer " << buffer->GetSimpleID(); });
    // The caller's shared pointer keeps the buffer alive, so its addresses can still be read after
    // the erase. Both output pointers are optional and are written only when the revoke succeeded.
    announced_pool.Erase(handle);
    if (pBuffer != nullptr)
        *pBuffer = buffer->GetRevokePtr();
    if (pPrivate != nullptr)
        *pPrivate = buffer->GetUserPtr();
    return RetOK();
}

// ---- Buffer list and queues ----

GC_ERROR GenTLDataStream::GetBufferID(uint32_t iIndex, GenTL::BUFFER_HANDLE* phBuffer)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // The index is a position in the announced pool at the time of the call. It is checked before
    // the output pointer, so with no buffer announced any call answers GC_ERR_INVALID_INDEX.
    if (iIndex >= announced_pool.Size())
        return RetErrMsg(GenTL::GC_ERR_INVALID_INDEX, "GetBufferID: invalid buffer index, exceeding number of buffers");
    if (phBuffer == nullptr)
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "GetBufferID: invalid buffer handle pointer.");
    *phBuffer = announced_pool.At(iIndex)->GetHandle();
    return RetOK();
}

GC_ERROR GenTLDataStream::QueueBuffer(GenTL::BUFFER_HANDLE hBuffer)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (marked_non_functional)
        return RetErrMsg(GenTL::GC_ERR_ACCESS_DENIED,
                         "QueueBuffer: the stream is marked as non-functional, check and reopen the device.");
    GenTLBuffer* buffer = GetAnnouncedBuffer(hBuffer);
    if (buffer == nullptr)
        return RetErrMsg(GenTL::GC_ERR_INVALID_HANDLE,
                         "QueueBuffer: the required buffer was not announced in the data stream.");
    // Each announced buffer has one reserved place in the input pool. Queueing it twice would put
    // the same pointer in the pool twice and could exceed that room.
    if (buffer->IsQueued())
        return RetErrMsg(GenTL::GC_ERR_RESOURCE_IN_USE, "QueueBuffer: the buffer is already queued");
    QueueBufferHelper(buffer);
    return RetOK();
}

// Only a thread holding the stream lock turns an unqueued buffer into a queued one, so the
// caller's test of the queued status still holds here.
void GenTLDataStream::QueueBufferHelper(GenTLBuffer* buffer)
{
    // Decides where the buffer goes. The stream lock held by the caller keeps the flag from
    // changing between this read and the hand-over below.
    const bool streaming = stream_info.is_streaming;
    {
        ScopeLock<SimpleLock> buffer_guard(buffer->GetInstLock());
        // Both statuses are set before the buffer is handed on, because the producer may start
        // filling it at once. The inner block ends the buffer's lock before the scheduling hook
        // runs.
        buffer->SetQueuedStatus(true);
        buffer->SetScheduledStatus(streaming);
    }
    if (streaming)
        ScheduleBufferForAcquisition(buffer);
    else
        queued_pool.PushBack(buffer);
}

// The producer's scheduling hook runs without the buffer's lock: the producer may take its
// own lock around filling a buffer and storing its results, which takes the buffer's lock,
// so calling it under a buffer lock would order the two locks both ways.
void GenTLDataStream::ScheduleOwnedBuffer(GenTLBuffer* buffer)
{
    // Set before the hook is called, since afterwards the buffer belongs to the engine, which may
    // already be working on it.
    buffer->SetScheduledStatus(true);
    ScheduleBufferForAcquisition(buffer);
}

void GenTLDataStream::FlushOutputQueue()
{
    // The event is missing when its creation ran out of memory; the flush then has nothing to do.
    if (new_buffer_event)
        new_buffer_event->Flush();
}

GC_ERROR GenTLDataStream::FlushQueue(GenTL::ACQ_QUEUE_TYPE iOperation)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    switch (iOperation)
    {
    case GenTL::ACQ_QUEUE_INPUT_TO_OUTPUT: return FlushInputToOutput();
    case GenTL::ACQ_QUEUE_OUTPUT_DISCARD: FlushOutputQueue(); return RetOK();
    case GenTL::ACQ_QUEUE_ALL_TO_INPUT:
        // Stopping first keeps the engine from delivering a buffer behind the flush.
        // QueueAllUnqueuedBuffers then passes over those still marked as queued, so none enters
        // the input pool twice.
        if (stream_info.acquisition_started)
            DoStopAcquisition();
        FlushOutputQueue();
        QueueAllUnqueuedBuffers();
        return RetOK();
    case GenTL::ACQ_QUEUE_UNQUEUED_TO_INPUT:
        if (marked_non_functional)
            return RetErrMsg(GenTL::GC_ERR_ACCESS_DENIED,
                             "FlushQueue (unqueued to input): the stream is marked as non-functional, check and "
                             "reopen the device.");
        QueueAllUnqueuedBuffers();
        // While streaming, the step before already hands newly queued buffers to the engine; this
        // call adds those still waiting in the input pools. When not streaming it does nothing and
        // the buffers wait.
        ScheduleAllBuffersForAcquisition();
        return RetOK();
    case GenTL::ACQ_QUEUE_ALL_DISCARD:
        // DiscardAllQueuedBuffers does not reach buffers the engine holds, which is why a started
        // acquisition is stopped first.
        if (stream_info.acquisition_started)
            DoStopAcquisition();
        DiscardAllQueuedBuffers();
        return RetOK();
    default: return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED, "FlushQueue: unknown queue flush operation requested");
    }
}

// A buffer leaves the input pool only once the output queue holds it: one the queue cannot
// take stays queued in the pool, with every buffer behind it.
GC_ERROR GenTLDataStream::FlushInputToOutput()
{
    // AddToOutputQueue needs a list for handles it gives back; this caller does not read it.
    std::vector<GenTL::BUFFER_HANDLE> none;
    while (!queued_pool.Empty())
    {
        GenTLBuffer* buffer = queued_pool.Front();
        // The buffer goes out unfilled. Without this the consumer could take the results of an
        // earlier fill for new data.
        buffer->ClearTransferResults();
        // On failure the buffers moved so far stay in the output queue; the flush is not rolled
        // back, and a later call continues with the buffer at the front.
        if (!AddToOutputQueue(buffer, EVTQ_APPEND, none))
            return RetErrMsg(GenTL::GC_ERR_OUT_OF_MEMORY,
                             "FlushQueue (input to output): the output queue cannot take more buffers, the "
                             "remaining buffers stay in the input pool");
        queued_pool.PopFront();
    }
    return RetOK();
}

void GenTLDataStream::QueueAllUnqueuedBuffers()
{
    // Buffers are queued in the order of the announced pool. The caller holds the stream lock, on
    // which QueueBufferHelper relies.
    for (const SharedPointer<GenTLBuffer>& buffer : announced_pool)
        if (!buffer->IsQueued())
            QueueBufferHelper(buffer.get());
}

void GenTLDataStream::ScheduleAllBuffersForAcquisition()
{
    if (!stream_info.is_streaming)
        return;
    while (!queued_pool.Empty())
    {
        GenTLBuffer* buffer = queued_pool.Front();
        // Taken out before the hook runs, so the buffer is in one place at a time. Were the hook
        // to hand it back through ReturnBufToInputPool, the place just freed would take it.
        queued_pool.PopFront();
        GENTL_ASSERT(buffer->IsQueued());
        ScheduleOwnedBuffer(buffer);
    }
    // Auxiliary buffers come second, so the engine is given the consumer's own buffers first.
    while (!aux_queued_pool.Empty())
    {
        GenTLBuffer* buffer = aux_queued_pool.Front();
        aux_queued_pool.PopFront();
        ScheduleOwnedBuffer(buffer);
    }
}

void GenTLDataStream::DiscardAllQueuedBuffers()
{
    // The buffers stay announced and can be queued again. Auxiliary buffers are left alone here;
    // DoClose deals with them through ConfigureAuxBuffers.
    FlushOutputQueue();
    while (!queued_pool.Empty())
    {
        GenTLBuffer* buffer = queued_pool.Front();
        queued_pool.PopFront();
        // The results go before the queued status does, so a buffer that counts as unqueued again
        // carries no data of an earlier fill.
        buffer->ClearTransferResults();
        buffer->SetQueuedStatus(false);
    }
}

void GenTLDataStream::ReturnBufToInputPool(GenTLBuffer* buffer)
{
    // Auxiliary buffers have a pool of their own, so they are neither counted as queued in the
    // stream information nor moved to the consumer by FlushInputToOutput.
    if (buffer->IsAuxiliary())
    {
        aux_queued_pool.PushBack(buffer);
        return;
    }
    // The buffer keeps its queued status on the way back, so the consumer cannot queue it a second
    // time. The push uses room reserved at the announce and does not allocate.
    GENTL_ASSERT(buffer->IsQueued());
    queued_pool.PushBack(buffer);
}

bool GenTLDataStream::AddToOutputQueue(GenTLBuffer* buffer, EvtQModification mode,
                                       std::vector<GenTL::BUFFER_HANDLE>& returned)
{
    // The event is used without a null test because DoOpen refuses a stream that has none. A false
    // result means the queue did not take the buffer, which then remains with the caller.
    return new_buffer_event->AddNewBufferEvent(buffer->GetHandle(), buffer->GetUserPtr(), mode, returned);
}

// ---- Settings and state ----

GC_ERROR GenTLDataStream::SetBufferHandlingMode(uint32_t mode)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // BUFHMODE_LAST is the bound behind the valid modes and is itself refused.
    if (mode >= BUFHMODE_LAST)
        return RetErrMsg(GenTL::GC_ERR_INVALID_VALUE, "Trying to set an unknown buffer handling mode value");
    if (stream_info.acquisition_started)
        return RetErrMsg(GenTL::GC_ERR_ACCESS_DENIED,
                         "Cannot change the buffer handling mode during active acquisition");
    buffer_handling_mode = mode;
    return RetOK();
}

uint32_t GenTLDataStream::GetBufferHandlingMode() const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    return buffer_handling_mode;
}

GC_ERROR GenTLDataStream::SetNumAuxBuffers(uint32_t count)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // The limit itself is allowed. A count out of range is reported as such even during an
    // acquisition, because this test comes first.
    if (count > max_aux_bufs)
        return RetErrMsg(GenTL::GC_ERR_INVALID_VALUE,
                         "The requested number of auxiliary buffers is out of valid range");
    if (stream_info.acquisition_started)
        return RetErrMsg(GenTL::GC_ERR_ACCESS_DENIED,
                         "Cannot change the number of auxiliary buffers during active acquisition");
    // Only the number is stored; no buffer is created or released here.
    num_aux_buffers = count;
    return RetOK();
}

uint32_t GenTLDataStream::GetNumAuxBuffers() const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    return num_aux_buffers;
}

void GenTLDataStream::SetConfiguredThreadPolicy(int32_t policy)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // Stored like a write to REG_SCHED_POLICY: the running thread keeps its scheduling until the
    // values are applied.
    sched_policy = policy;
}

void GenTLDataStream::SetConfiguredThreadPriority(int32_t priority)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    sched_priority = priority;
}

bool GenTLDataStream::IsAcquisitionStarted() const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    return stream_info.acquisition_started;
}

size_t GenTLDataStream::GetNumAnnounced() const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    return announced_pool.Size();
}

// ---- Stream information ----

GC_ERROR GenTLDataStream::GetStreamInfo(GenTL::STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                        size_t* piSize)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    return AnswerOrOutOfMemory([&]() -> GC_ERROR {
        switch (iInfoCmd)
        {
        case GenTL::STREAM_INFO_ID: return ReportStringInfo(piType, pBuffer, piSize, GetID());
        case GenTL::STREAM_INFO_NUM_DELIVERED:
            // The count comes from the event, which hands the buffers out, and not from
            // stream_info.num_delivered.
            return ReportUint64Info(piType, pBuffer, piSize,
                                    new_buffer_event ? new_buffer_event->GetDeliveredBufferCount() : 0);
        case GenTL::STREAM_INFO_NUM_UNDERRUN:
            // Underruns are counted in two places and added: 2 in stream_info and 3 from the
            // counter are reported as 5.
            return ReportUint64Info(piType, pBuffer, piSize,
                                    stream_info.num_underrun + GetCounterValue(STREAMCNT_UNDERRUN));
        case GenTL::STREAM_INFO_NUM_ANNOUNCED: return ReportSizetInfo(piType, pBuffer, piSize, announced_pool.Size());
        case GenTL::STREAM_INFO_NUM_QUEUED:
            // While streaming, buffers leave queued_pool for the engine, so the pool's size alone
            // would be too low: 1 in the pool and 4 from the counter give 5.
            return ReportSizetInfo(piType, pBuffer, piSize, queued_pool.Size() + GetCounterValue(STREAMCNT_QUEUED));
        case GenTL::STREAM_INFO_NUM_AWAIT_DELIVERY:
            return ReportSizetInfo(piType, pBuffer, piSize,
                                   new_buffer_event ? new_buffer_event->GetWaitingBufferCount() : 0);
        case GenTL::STREAM_INFO_NUM_STARTED:
            return ReportUint64Info(piType, pBuffer, piSize, GetCounterValue(STREAMCNT_STARTED));
        case GenTL::STREAM_INFO_PAYLOAD_SIZE:
            // Two cases share one error code but not the text: a stream that leaves the payload
            // size to the device, and one that defines it but does not know it yet.
            if (!ModifiesPayload())
                return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE,
                                 "GetStreamInfo: the payload size of this data stream is not modified by the "
                                 "producer, PayloadSize of the remote device should be used.");
            // PayloadSize is asked only of a stream that knows it, as the register does.
            if (!KnowsPayloadSize())
                return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE,
                                 "GetStreamInfo: the payload size of this data stream is not known yet");
            return ReportSizetInfo(piType, pBuffer, piSize, PayloadSize());
        case GenTL::STREAM_INFO_IS_GRABBING: return ReportBool8Info(piType, pBuffer, piSize, stream_info.is_streaming);
        case GenTL::STREAM_INFO_DEFINES_PAYLOADSIZE: return ReportBool8Info(piType, pBuffer, piSize, ModifiesPayload());
        case GenTL::STREAM_INFO_TLTYPE: return ReportStringInfo(piType, pBuffer, piSize, GetBranding()->TLTypeName());
        case GenTL::STREAM_INFO_NUM_CHUNKS_MAX:
            return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE,
                             "GetStreamInfo: the max number of chunks is unknown, the chunk layout is device "
                             "specific.");
        case GenTL::STREAM_INFO_BUF_ANNOUNCE_MIN:
        // Both commands answer 1: a single announced buffer is enough, and any address is
        // acceptable.
        case GenTL::STREAM_INFO_BUF_ALIGNMENT: return ReportSizetInfo(piType, pBuffer, piSize, 1);
        case GenTL::STREAM_INFO_FLOW_TABLE:
        {
            if (!GetBranding()->CompositeBufferAware())
                return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED,
                                 "GetStreamInfo: this transport layer implementation does not support flows");
            const std::vector<uint8_t> table = GetFlowTable();
            // An empty table means that flows are supported but not configured at the moment,
            // which the consumer can tell from GC_ERR_NOT_IMPLEMENTED above.
            if (table.empty())
                return RetErrMsg(GenTL::GC_ERR_NO_DATA,
                                 "GetStreamInfo: flow configuration currently not available/applicable/queriable");
            return ReportBufferInfo(piType, pBuffer, piSize, table.data(), table.size());
        }
        case GenTL::STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR:
        {
            if (!ImplementsGenDC())
                return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED,
                                 "GetStreamInfo: this transport layer implementation (or device) does not GenDC "
                                 "streaming");
            const std::vector<uint8_t> descriptor = GetPrefetchDescriptor();
            if (descriptor.empty())
                return RetErrMsg(GenTL::GC_ERR_NO_DATA, "GetStreamInfo: GenDC prefetch descriptor currently not "
                                                        "available/applicable/queriable");
            return ReportBufferInfo(piType, pBuffer, piSize, descriptor.data(), descriptor.size());
        }
        default:
            // Only codes in the custom range reach the producer's hook; an unknown code below it
            // is refused here.
            if (iInfoCmd >= GenTL::STREAM_INFO_CUSTOM_ID)
                return GetStreamInfoCustom(iInfoCmd, piType, pBuffer, piSize);
            return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetStreamInfo: unknown stream info command requested");
        }
    });
}

GC_ERROR GenTLDataStream::GetNumFlows(uint32_t* piNumFlows)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (!GetBranding()->CompositeBufferAware())
        return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED,
                         "GetNumFlows: this transport layer implementation does not support flows");
    if (piNumFlows == nullptr)
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "GetNumFlows: invalid num_flows pointer");
    return AnswerOrOutOfMemory([&]() -> GC_ERROR {
        // The sizes are asked for at each call and not taken from flow_sizes, the list that
        // announcing during an acquisition is checked against.
        const std::vector<uint64_t> flows = GetFlowSizes();
        if (flows.empty())
            return RetErrMsg(GenTL::GC_ERR_NO_DATA,
                             "GetNumFlows: flow configuration currently not available/applicable/queriable");
        *piNumFlows = static_cast<uint32_t>(flows.size());
        return RetOK();
    });
}

GC_ERROR GenTLDataStream::GetFlowInfo(uint32_t iFlowIndex, GenTL::FLOW_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                      void* pBuffer, size_t* piSize)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (!GetBranding()->CompositeBufferAware())
        return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED,
                         "GetFlowInfo: this transport layer implementation does not support flows");
    return AnswerOrOutOfMemory([&]() -> GC_ERROR {
        const std::vector<uint64_t> flows = GetFlowSizes();
        // Tested before the index, so that a missing configuration is not reported as a wrong
        // index. With two flows the indexes 0 and 1 are valid and 2 is refused.
        if (flows.empty())
            return RetErrMsg(GenTL::GC_ERR_NO_DATA,
                             "GetFlowInfo: flow configuration currently not available/applicable/queriable");
        if (iFlowIndex >= flows.size())
            return RetErrMsg(GenTL::GC_ERR_INVALID_INDEX, "GetFlowInfo: invalid flow index, exceeding number of flows");
        if (iInfoCmd != GenTL::FLOW_INFO_SIZE)
            return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetFlowInfo: unknown flow info command requested");
        return ReportSizetInfo(piType, pBuffer, piSize, flows[iFlowIndex]);
    });
}

// ---- Buffer queries ----

#define GENTL_FIND_ANNOUNCED_BUFFER(operation, handle, buffer) \
    GenTLBuffer* const buffer = GetAnnouncedBuffer(handle);    \
    if (buffer == nullptr)                                     \
    return RetErrMsg(GenTL::GC_ERR_INVALID_HANDLE,             \
                     operation ": the required buffer was not announced in the data stream.")

GC_ERROR GenTLDataStream::GetBufferInfo(GenTL::BUFFER_HANDLE hBuffer, GenTL::BUFFER_INFO_CMD iInfoCmd,
                                        INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    // The lookup yields a raw pointer. Holding the stream lock until the buffer has answered keeps
    // it from being revoked meanwhile, and sets the order of the locks: the stream's first, then
    // the buffer's. The queries below follow the same pattern.
    ScopeLock<SimpleLock> guard(GetInstLock());
    GENTL_FIND_ANNOUNCED_BUFFER("GetBufferInfo", hBuffer, buffer);
    return buffer->GetBufferInfo(iInfoCmd, piType, pBuffer, piSize);
}

GC_ERROR GenTLDataStream::GetBufferChunkData(GenTL::BUFFER_HANDLE hBuffer, GenTL::SINGLE_CHUNK_DATA* pChunkData,
                                             size_t* piNumChunks)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    GENTL_FIND_ANNOUNCED_BUFFER("GetBufferChunkData", hBuffer, buffer);
    // A null pChunkData asks for the number of chunks alone; otherwise *piNumChunks brings in the
    // room of the array and takes back the count written.
    return buffer->GetBufferChunkData(pChunkData, piNumChunks);
}

GC_ERROR GenTLDataStream::GetNumBufferParts(GenTL::BUFFER_HANDLE hBuffer, uint32_t* piNumParts)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    GENTL_FIND_ANNOUNCED_BUFFER("GetNumBufferParts", hBuffer, buffer);
    return buffer->GetNumBufferParts(piNumParts);
}

GC_ERROR GenTLDataStream::GetBufferPartInfo(GenTL::BUFFER_HANDLE hBuffer, uint32_t iPartIndex,
                                            GenTL::BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                            size_t* piSize)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    GENTL_FIND_ANNOUNCED_BUFFER("GetBufferPartInfo", hBuffer, buffer);
    return buffer->GetBufferPartInfo(iPartIndex, iInfoCmd, piType, pBuffer, piSize);
}

GC_ERROR GenTLDataStream::GetBufferInfoStacked(GenTL::BUFFER_HANDLE hBuffer,
                                               GenTL::DS_BUFFER_INFO_STACKED* pInfoStacked, size_t iNumInfos)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    GENTL_FIND_ANNOUNCED_BUFFER("GetBufferInfoStacked", hBuffer, buffer);
    // The stream lock spans the whole list of queries, so the buffer cannot be revoked between two
    // of them.
    return buffer->GetBufferInfoStacked(pInfoStacked, iNumInfos);
}

GC_ERROR GenTLDataStream::GetBufferPartInfoStacked(GenTL::BUFFER_HANDLE hBuffer,
                                                   GenTL::DS_BUFFER_PART_INFO_STACKED* pInfoStacked, size_t iNumInfos)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    GENTL_FIND_ANNOUNCED_BUFFER("GetBufferPartInfoStacked", hBuffer, buffer);
    return buffer->GetBufferPartInfoStacked(pInfoStacked, iNumInfos);
}

GC_ERROR GenTLDataStream::GetNumBufferSegments(GenTL::BUFFER_HANDLE hBuffer, uint32_t* piNumSegments)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    GENTL_FIND_ANNOUNCED_BUFFER("GetNumBufferSegments", hBuffer, buffer);
    return buffer->GetNumBufferSegments(piNumSegments);
}

GC_ERROR GenTLDataStream::GetBufferSegmentInfo(GenTL::BUFFER_HANDLE hBuffer, uint32_t iSegmentIndex,
                                               GenTL::SEGMENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                               size_t* piSize)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    GENTL_FIND_ANNOUNCED_BUFFER("GetBufferSegmentInfo", hBuffer, buffer);
    // The segment index and the output pointers are handed on as they came; nothing but the buffer
    // handle is checked at this level.
    return buffer->GetBufferSegmentInfo(iSegmentIndex, iInfoCmd, piType, pBuffer, piSize);
}

#undef GENTL_FIND_ANNOUNCED_BUFFER

} // namespace GenTLCore
