#ifndef GENTL_CORE_GENTL_DATA_STREAM_H
#define GENTL_CORE_GENTL_DATA_STREAM_H

// The DataStream module: the object behind a consumer's data stream handle. It owns the
// buffer flow of one stream: which buffers are announced, which wait in the input pool,
// which the producer's engine holds, which wait in the output queue (the new-buffer
// event), what is dropped, and when an acquisition ends. The producer owns the device side
// through the hooks below: configuring, starting and stopping the device stream and
// filling scheduled buffers in a thread of its own.
//
// Every announced buffer is in exactly one place: with the consumer (not queued), in the
// input pool (queued, not scheduled), held by the engine (queued, scheduled) or in the
// output queue (queued, not scheduled).
//
// Locks: every public operation holds the stream's recursive instance lock for its whole
// run; buffer state changes inside it take the buffer's lock (stream, then event queue,
// then buffer). The engine thread takes no stream lock: it works on buffer locks, the
// event queue's own mutex, the producer's hooks and the atomic counters and flags below.

#include "GenTLAnnouncedBuffers.h"
#include "GenTLBuffer.h"
#include "GenTLBufferFifo.h"
#include "GenTLEvent.h"
#include "GenTLModule.h"
#include "GenTLNewBufferEvent.h"
#include "GenTL_v1_6.h"
#include "SmartPointers.h"
#include "SyncObjects.h"

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace GenTLCore
{
using GenTL::GC_ERROR;
using GenTL::INFO_DATATYPE;

enum BufferHandlingMode : uint32_t
{
    BUFHMODE_OLDEST_FIRST = 0,           // "OldestFirst"
    BUFHMODE_OLDEST_FIRST_OVERWRITE = 1, // "OldestFirstOverwrite"
    BUFHMODE_NEWEST_ONLY = 2,            // "NewestOnly"
    BUFHMODE_LAST = 3                    // end marker
};

// Upper limit of the number of auxiliary buffers of a stream.
constexpr uint32_t max_aux_bufs = 20;
// The value of sched_policy and sched_priority while nothing is configured.
constexpr int32_t SCHED_VALUE_UNSET = INT_MAX;
// num_to_acquire meaning "no limit".
constexpr uint64_t ACQUIRE_INFINITE = UINT64_MAX;

// Counters and flags of a stream. The engine thread writes the atomic ones without the
// stream lock while consumer threads read them under it.
struct StreamingInfo_
{
    StreamingInfo_() = default;
    StreamingInfo_(const StreamingInfo_&) = delete;
    StreamingInfo_& operator=(const StreamingInfo_&) = delete;
    void Reset();

    std::atomic<uint64_t> num_underrun{0};  // blocks dropped or lost since open
    std::atomic<uint64_t> num_delivered{0}; // blocks in the output queue since start, less those lost
    uint64_t num_to_acquire = 0;            // ACQUIRE_INFINITE: no limit
    std::atomic<bool> is_streaming{false};  // a queued buffer goes straight to the engine
    bool acquisition_started = false;       // stays set after an implicit stop
    bool regs_streaming_active = false;     // a register-streaming bracket is open
};

class GenTLDataStream : public GenTLModule
{
public:
    // Result of WaitForBuffer; the value 3 means the same as WAITBUF_FAILED.
    enum WaitBufStatus : int32_t
    {
        WAITBUF_SUCCESS = 0, // a filled buffer is returned
        WAITBUF_ABORTED = 1, // the engine was aborted
        WAITBUF_FAILED = 2   // the engine failed
    };

    // Selector of GetCounterValue.
    enum StreamCounter : int32_t
    {
        STREAMCNT_STARTED = 0,
        STREAMCNT_QUEUED = 1,
        STREAMCNT_UNDERRUN = 2
    };

    explicit GenTLDataStream(const SharedPointer<StreamTag>& tag);
    // The stream must be closed, not started and without announced buffers.
    ~GenTLDataStream() override;

    // ---- Identity ----
    std::string GetID() const override { return stream_id; }
    std::string GetModuleName() const override { return "TLDataStream"; }
    std::string GetPortName() const override { return "StreamPort"; }
    const SharedPointer<StreamTag>& GetStreamTag() const { return stm_tag; }
    std::string GetDisplayName() const;
    // Whether the stream answers to an alternative ID: the key must be one the branding
    // accepts for data streams, and the stream's tag decides on the value.
    bool VerifyAlternativeID(const std::string& key, const std::string& value) const;

    // ---- Buffer announce and revoke (the service opens and closes the buffer handles) ----
    // `out` comes in empty and receives the new, unqueued buffer on success.
    GC_ERROR AnnounceBufferToOpen(void* pBuffer, size_t iSize, void* pPrivate, SharedPointer<GenTLBuffer>& out);
    GC_ERROR AllocAndAnnounceBufferToOpen(size_t iSize, void* pPrivate, SharedPointer<GenTLBuffer>& out);
    GC_ERROR AnnounceCompositeBufferToOpen(size_t iNumSegments, void** ppSegments, size_t* piSizes, void* pPrivate,
                                           SharedPointer<GenTLBuffer>& out);
    // The handle pool refused the buffer an announce handed out: the stream forgets it.
    void OnBufferAnnounceFailure(const SharedPointer<GenTLBuffer>& buffer);
    // Removes an unqueued buffer; on success the service closes its handle. The outputs
    // (each may be null) receive GetRevokePtr() and the user pointer.
    GC_ERROR RevokeBufferBeingClosed(const SharedPointer<GenTLBuffer>& buffer, void** pBuffer, void** pPrivate);

    // ---- Buffer list and queues ----
    // Handles in ascending handle order.
    GC_ERROR GetBufferID(uint32_t iIndex, GenTL::BUFFER_HANDLE* phBuffer);
    GC_ERROR QueueBuffer(GenTL::BUFFER_HANDLE hBuffer);
    GC_ERROR FlushQueue(GenTL::ACQ_QUEUE_TYPE iOperation);
    // The announced buffer with this handle, or null. Takes no lock: the caller holds the
    // stream lock.
    GenTLBuffer* GetAnnouncedBuffer(GenTL::BUFFER_HANDLE hBuffer) const { return announced_pool.Find(hBuffer); }

    // ---- Acquisition ----
    GC_ERROR StartAcquisition(GenTL::ACQ_START_FLAGS iStartFlags, uint64_t iNumToAcquire);
    GC_ERROR StopAcquisition(GenTL::ACQ_STOP_FLAGS iStopFlags);
    // Applies the configured scheduling policy and priority to the engine thread (and to
    // the producer's own thread when the branding asks for it). Failures are logged.
    void ApplyConfiguredThreadPriority();

    // ---- Stream information ----
    GC_ERROR GetStreamInfo(GenTL::STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
    GC_ERROR GetNumFlows(uint32_t* piNumFlows);
    GC_ERROR GetFlowInfo(uint32_t iFlowIndex, GenTL::FLOW_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                         size_t* piSize);

    // ---- Buffer queries: the raw consumer handle is resolved among this stream's buffers ----
    GC_ERROR GetBufferInfo(GenTL::BUFFER_HANDLE hBuffer, GenTL::BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                           void* pBuffer, size_t* piSize);
    GC_ERROR GetBufferChunkData(GenTL::BUFFER_HANDLE hBuffer, GenTL::SINGLE_CHUNK_DATA* pChunkData,
                                size_t* piNumChunks);
    GC_ERROR GetNumBufferParts(GenTL::BUFFER_HANDLE hBuffer, uint32_t* piNumParts);
    GC_ERROR GetBufferPartInfo(GenTL::BUFFER_HANDLE hBuffer, uint32_t iPartIndex, GenTL::BUFFER_PART_INFO_CMD iInfoCmd,
                               INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
    GC_ERROR GetBufferInfoStacked(GenTL::BUFFER_HANDLE hBuffer, GenTL::DS_BUFFER_INFO_STACKED* pInfoStacked,
                                  size_t iNumInfos);
    GC_ERROR GetBufferPartInfoStacked(GenTL::BUFFER_HANDLE hBuffer, GenTL::DS_BUFFER_PART_INFO_STACKED* pInfoStacked,
                                      size_t iNumInfos);
    GC_ERROR GetNumBufferSegments(GenTL::BUFFER_HANDLE hBuffer, uint32_t* piNumSegments);
    GC_ERROR GetBufferSegmentInfo(GenTL::BUFFER_HANDLE hBuffer, uint32_t iSegmentIndex,
                                  GenTL::SEGMENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                  size_t* piSize);

    // ---- Settings (the register face writes them) ----
    // GC_ERR_INVALID_VALUE for a mode of BUFHMODE_LAST or above, GC_ERR_ACCESS_DENIED
    // while acquisition is started.
    GC_ERROR SetBufferHandlingMode(uint32_t mode);
    uint32_t GetBufferHandlingMode() const;
    // 0 to max_aux_bufs, used from the next start.
    GC_ERROR SetNumAuxBuffers(uint32_t count);
    uint32_t GetNumAuxBuffers() const;
    // Stored only; ApplyConfiguredThreadPriority makes them take effect.
    void SetConfiguredThreadPolicy(int32_t policy);
    void SetConfiguredThreadPriority(int32_t priority);

    // ---- State ----
    const SharedPointer<GenTLNewBufferEvent>& GetNewBufferEvent() const { return new_buffer_event; }
    bool IsAcquisitionStarted() const;
    bool IsStreaming() const { return stream_info.is_streaming.load(); }
    bool IsMarkedNonFunctional() const { return marked_non_functional.load(); }
    size_t GetNumAnnounced() const;
    // Blocks counted into the output queue since the last start, less those lost since.
    uint64_t GetNumDeliveredToOutput() const { return stream_info.num_delivered.load(); }

protected:
    // ---- Lifecycle (handle base) ----
    void DoPostConstruct() override;
    GC_ERROR DoOpen() override;
    GC_ERROR DoClose() override;
    void DoMarkDead() override;

    // ---- Register face ----
    using GenTLRegisterMap::DoReadRegister;
    using GenTLRegisterMap::DoWriteRegister;
    GC_ERROR DoReadRegister(unsigned int id, std::string& value) override;
    bool DoViewStringRegister(unsigned int id, std::string_view& text) override;
    GC_ERROR DoReadRegister(unsigned int id, uint32_t& value) override;
    GC_ERROR DoReadRegister(unsigned int id, int32_t& value) override;
    GC_ERROR DoWriteRegister(unsigned int id, uint32_t value) override;
    GC_ERROR DoWriteRegister(unsigned int id, int32_t value) override;
    // Feature persistence and register streaming are refused while acquisition is
    // started; an open register-streaming bracket refuses a start.
    bool OnCoreFeaturesPersistStart() override;
    bool OnCoreFeaturesPersistEnd() override;
    bool OnCoreRegistersStreamStart() override;
    bool OnCoreRegistersStreamEnd() override;

    // ---- Information hooks ----
    virtual bool ModifiesPayload() const = 0;
    virtual bool KnowsPayloadSize() const = 0;
    // Asked only when KnowsPayloadSize holds.
    virtual size_t PayloadSize() const;
    // Asked only when the branding's CompositeBufferAware holds.
    virtual std::vector<uint64_t> GetFlowSizes() const;
    // Default: the GenDC flow mapping table of GetFlowSizes(), empty without flows.
    virtual std::vector<uint8_t> GetFlowTable() const;
    virtual GC_ERROR GetStreamInfoCustom(GenTL::STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                         size_t* piSize) const;
    virtual bool ImplementsGenDC() const = 0;
    // Asked only when ImplementsGenDC holds.
    virtual std::vector<uint8_t> GetPrefetchDescriptor() const;

    // ---- Buffer creation ----
    // A new contiguous buffer of the producer's class; a null base asks it to allocate its
    // own memory. Exhausted memory is signalled by std::bad_alloc (or std::length_error).
    virtual SharedPointer<GenTLBuffer> CreateBuffer(void* base, size_t size, void* user_ptr, bool aux) = 0;
    // A new composite buffer; asked only when the branding's CompositeBufferAware holds.
    virtual SharedPointer<GenTLBuffer> CreateBuffer(const SegmentInfos& segments, void* user_ptr, bool aux);

    // ---- Acquisition-engine hooks of the producer ----
    // Start, after all checks and before any buffer is prepared; an error (with its text
    // recorded) fails the start, and no DeconfigureStream follows.
    virtual GC_ERROR ConfigureStream() = 0;
    // Under the buffer's lock, for every buffer that is to be filled: announced buffers at
    // start and while started, auxiliary buffers at start.
    virtual bool PrepareBufferForStreaming(GenTLBuffer* buffer) = 0;
    // Undoes ConfigureStream; false only makes a stop report failure.
    virtual bool DeconfigureStream() = 0;
    virtual GC_ERROR StartStream() = 0;
    // Also called by the engine thread at an implicit stop and at an engine failure.
    virtual bool StopStream() = 0;
    // A pending WaitForBuffer and every later one return WAITBUF_ABORTED until the next
    // ArmAcquisitionEngine; the producer's own engine work ends.
    virtual void AbortAcquisitionEngine() = 0;
    // The engine accepts buffers and WaitForBuffer blocks again.
    virtual void ArmAcquisitionEngine() = 0;
    // The engine keeps the buffer until WaitForBuffer or ReleaseScheduledBuffers returns
    // it. Called from consumer threads (under the buffer's lock) and from the engine thread
    // (without it), concurrently.
    virtual void ScheduleBufferForAcquisition(GenTLBuffer* buffer) = 0;
    // Engine thread only; `buffer` is null on entry and set exactly on WAITBUF_SUCCESS to
    // a buffer holding stored results.
    virtual WaitBufStatus WaitForBuffer(GenTLBuffer*& buffer) = 0;
    // After the abort and the join: every buffer the engine still holds, once each.
    virtual void ReleaseScheduledBuffers(std::vector<GenTLBuffer*>& buffers) = 0;
    virtual uint64_t GetCounterValue(StreamCounter counter) const = 0;
    // At open, after the counters are reset; an error fails the open.
    virtual GC_ERROR ResetAcquisitionEngine() = 0;
    // At close, after the auxiliary buffers are freed, before the buffers are forgotten.
    virtual void CleanupAcquisitionEngine() = 0;
    // Only with the branding's AcquisitionEngineControlFeatures.
    virtual bool SetAcquisitionEngineThreadPriority(int policy, int priority);
    virtual bool GetAcquisitionEngineThreadPriority(int& policy, int& priority);

    // ---- Engine plumbing a producer may replace ----
    // Starts the framework's engine thread; false when it could not be created.
    virtual bool LaunchEngineThread();
    // Hands a buffer to the output queue; false when the queue could not take it (memory).
    // `returned` comes in empty and receives the buffers handed back, oldest first.
    virtual bool AddToOutputQueue(GenTLBuffer* buffer, EvtQModification mode,
                                  std::vector<GenTL::BUFFER_HANDLE>& returned);

    // The stop sequence: afterwards nothing is started or streaming, the engine thread is
    // joined and every buffer the engine held is back in the input pool. False when the
    // device side reported a failure.
    bool DoStopAcquisition();

private:
    // Announce.
    GC_ERROR DoAnnounceBufferToOpen(bool composite, size_t num_segments, void* const* bases, const size_t* sizes,
                                    void* user_ptr, SharedPointer<GenTLBuffer>& out);
    GC_ERROR CheckAnnounceDuringAcquisition(bool composite, size_t num_segments, const size_t* sizes,
                                            uint64_t total_size) const;
    SharedPointer<GenTLBuffer> CreateRegularBuffer(bool composite, size_t num_segments, void* const* bases,
                                                   const size_t* sizes, void* user_ptr);

    // Room in every buffer list for `announced` announced and `aux` auxiliary buffers.
    void ReserveBufferBookkeeping(size_t announced, size_t aux);

    // Queues.
    void QueueBufferHelper(GenTLBuffer* buffer);
    GC_ERROR FlushInputToOutput();
    void QueueAllUnqueuedBuffers();
    void ScheduleAllBuffersForAcquisition();
    void DiscardAllQueuedBuffers();
    void ReturnBufToInputPool(GenTLBuffer* buffer);
    void ScheduleOwnedBuffer(GenTLBuffer* buffer);
    void FlushOutputQueue();

    // Acquisition start.
    GC_ERROR CheckBuffersForStart(size_t payload) const;
    bool PrepareAnnouncedBuffers();
    void SetUpAuxBuffers(size_t payload);
    void TakeBuffersBackFromEngine();
    GC_ERROR UndoStartWithoutEngineThread();
    size_t GuessPayloadSize() const;

    // Auxiliary buffers.
    bool ConfigureAuxBuffers(size_t count, size_t size);
    SharedPointer<GenTLBuffer> CreateAuxBuffer(size_t size);

    // Engine thread.
    void AcquisitionThread();
    // One filled buffer into the output queue by the handling mode; false when the
    // acquisition has reached its requested count.
    bool DeliverFilledBuffer(GenTLBuffer* buffer);
    void CountHandedBack(uint64_t count);
    void StopStreamFromEngine();

    // Post-construction and register face.
    void AddOwnEvents();
    void BuildRegisterMap();

    // Identity.
    SharedPointer<StreamTag> stm_tag;
    std::string stream_id;
    // The XML document as the branding gave it at post-construction: port reads slice it
    // in place.
    std::string xml_text;

    // Buffer flow.
    SharedPointer<GenTLNewBufferEvent> new_buffer_event; // the output queue
    AnnouncedBufferPool announced_pool;
    StreamingInfo_ stream_info;
    BufferFifo queued_pool; // the input pool; used only while not streaming
    std::vector<SharedPointer<GenTLBuffer>> aux_buffers;
    BufferFifo aux_queued_pool; // auxiliary buffers the engine does not hold
    // What ReleaseScheduledBuffers fills at a stop, with room for every owned buffer.
    std::vector<GenTLBuffer*> engine_return_list;

    // Engine thread.
    MemFunThread acq_thread;
    bool engine_thread_running = false;            // created and not yet joined; under the stream lock
    std::vector<GenTL::BUFFER_HANDLE> handed_back; // engine thread only: reused per frame
    std::atomic<bool> marked_non_functional{false};

    // Settings.
    uint32_t buffer_handling_mode = BUFHMODE_OLDEST_FIRST;
    int32_t sched_policy = SCHED_VALUE_UNSET;
    int32_t sched_priority = SCHED_VALUE_UNSET;
    uint32_t num_aux_buffers = 0;
    std::vector<uint64_t> flow_sizes;
};

// The segments of a composite announce, in array order.
SegmentInfos BuildSegmentInfos(size_t num_segments, void* const* bases, const size_t* sizes);

// Whether memory segments overlap: two segments overlap when their bases are equal or the
// lower one reaches past the other's base. Adjacent segments do not overlap. Computed
// without base + size, so segments near the top of the address space compare correctly.
class TestBufferOverlap
{
public:
    explicit TestBufferOverlap(const SegmentInfos& new_segments) : segments(new_segments) {}

    // The new segments among themselves, each unordered pair once.
    bool OverlapsItself() const;
    // Any new segment against any segment of `buffer`.
    bool operator()(const GenTLBuffer& buffer) const;
    bool operator()(const SharedPointer<GenTLBuffer>& buffer) const { return (*this)(*buffer); }

    static bool Overlap(const SegmentInfo_& a, const SegmentInfo_& b);

private:
    const SegmentInfos& segments;
};

} // namespace GenTLCore

#endif
