#ifndef GENTL_CORE_GENTL_BUFFER_H
#define GENTL_CORE_GENTL_BUFFER_H

// The Buffer module: one object per announced buffer and per auxiliary buffer of a stream.
// It holds the buffer's memory description, its queue state and what the producer
// reported after filling it, and answers the consumer's buffer, part and segment queries.
// What the framework knows itself (sizes, pointers, state, transfer results) it answers;
// image metadata and parts come from hooks of the producer's buffer class.
//
// The data stream owns every buffer and forwards the consumer's queries to it. A buffer is
// a port like every module, but one that implements nothing: its reads, writes and port
// information answer GC_ERR_NOT_IMPLEMENTED, and it is given no URL. Its lock is the
// handle's recursive instance lock; the stream takes it inside its own lock, the
// new-buffer event inside the event's mutex.

#include "GenDCProtocolSupport.h"
#include "GenTLBufferRecords.h"
#include "GenTLModule.h"
#include "GenTLOutputBuffer.h"
#include "GenTL_v1_6.h"
#include "SmartPointers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace GenTLCore
{
using GenTL::GC_ERROR;
using GenTL::INFO_DATATYPE;

class GenTLBuffer : public GenTLModule, public GenTLOutputBuffer
{
public:
    // Contiguous buffer. `size` is non-zero; a null `base` makes the buffer allocate and
    // own `size` zero-filled bytes, in PostConstruct (std::bad_alloc or std::length_error
    // when it cannot). An auxiliary buffer has a null base and a null user pointer.
    GenTLBuffer(void* base, size_t size, void* user_ptr, bool aux, const SharedPointer<StreamTag>& tag);
    // Composite buffer of consumer segments.
    GenTLBuffer(const SegmentInfos& segments, void* user_ptr, bool aux, const SharedPointer<StreamTag>& tag);
    // The buffer must not be open.
    ~GenTLBuffer() override;

    // The first segment's base address in lower-case hexadecimal digits.
    std::string GetID() const override;
    // The log-id: the stream's ID, "_BUF" and the process-wide buffer number.
    std::string GetSimpleID() const override;
    bool PortImplemented() const override { return false; }
    std::string GetModuleName() const override { return "TLBuffer"; }
    std::string GetPortName() const override;

    // The handle the consumer knows this buffer by.
    GenTL::BUFFER_HANDLE GetHandle() const;

    // ---- Consumer queries (each under the buffer lock) ----
    GC_ERROR GetBufferInfo(GenTL::BUFFER_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer, size_t* size) const;
    // Every entry carries its own result; the call itself fails only for a null list or
    // a zero count, and leaves the thread's last error as it was before.
    GC_ERROR GetBufferInfoStacked(GenTL::DS_BUFFER_INFO_STACKED* list, size_t count) const;
    GC_ERROR GetNumBufferParts(uint32_t* num_parts) const;
    GC_ERROR GetBufferPartInfo(uint32_t part, GenTL::BUFFER_PART_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer,
                               size_t* size) const;
    GC_ERROR GetBufferPartInfoStacked(GenTL::DS_BUFFER_PART_INFO_STACKED* list, size_t count) const;
    GC_ERROR GetNumBufferSegments(uint32_t* num_segments) const;
    GC_ERROR GetBufferSegmentInfo(uint32_t index, GenTL::SEGMENT_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer,
                                  size_t* size) const;
    GC_ERROR GetBufferChunkData(GenTL::SINGLE_CHUNK_DATA* chunks, size_t* count) const;

    // ---- Producer: after filling a scheduled buffer ----
    void StoreTransferResults(const BufferTransferResults_& results);
    // A composite buffer passes exactly one segment result per segment; a contiguous one
    // any number of virtual segments (none: one segment of the data size).
    void StoreTransferResults(const BufferTransferResults_& results, const SegmentTransferResultsList& segment_results);

    // ---- Queue state (data stream, engine thread, new-buffer event) ----
    // Setting it clears the transfer results; either way the buffer is no longer scheduled.
    void SetQueuedStatus(bool queued) override;
    bool IsQueued() const;
    void SetScheduledStatus(bool scheduled);
    bool IsScheduled() const;
    // For a queued or auxiliary buffer.
    void ClearTransferResults();
    bool HasNewData() const;
    // Filled and handed to the consumer: only then do data queries reach the producer.
    bool ContainsQueryableData() const;

    // ---- Fixed description (read without the lock) ----
    bool IsAuxiliary() const { return fixed.auxiliary; }
    bool IsComposite() const { return fixed.composite; }
    const SegmentInfos& GetSegments() const { return fixed.segments; }
    void* GetContiguousBase() const { return fixed.segments.front().base; }
    uint64_t GetContiguousSize() const { return fixed.segments.front().size; }
    uint64_t GetTotalSize() const { return fixed.total_size; }
    void* GetUserPtr() const { return fixed.user_ptr; }
    // What DSRevokeBuffer hands back: the consumer's base of a consumer-allocated
    // contiguous buffer, null for producer-allocated and composite buffers.
    void* GetRevokePtr() const;
    // The valid data length of the last fill.
    uint64_t GetRealDataLength() const;

    // ---- Auxiliary buffers ----
    // Grows the own memory of an auxiliary buffer to at least `size` (existing bytes kept,
    // new ones zero); false when memory runs out.
    bool ResizeAuxBuffer(size_t size);
    // Takes over the data, transfer results and producer metadata of the auxiliary buffer
    // `aux_buffer`, truncating and flagging what does not fit.
    void CopyFromAuxBuffer(GenTLOutputBuffer* aux_buffer) override;

protected:
    // Allocates the buffer's own memory and adds its events; a producer's override calls
    // it first.
    void DoPostConstruct() override;
    GC_ERROR DoOpen() override;

    // ---- Producer hooks ----
    // Metadata and part hooks run under the buffer lock and only while the buffer contains
    // queryable data; an error code reaches the consumer unchanged (the hook records its
    // text). Part indices are passed unchecked.
    virtual GC_ERROR GetTimestampNs(uint64_t& value) const = 0;
    virtual GC_ERROR GetTimestampRaw(uint64_t& value) const = 0;
    virtual GC_ERROR GetImgWidth(size_t& value) const = 0;
    virtual GC_ERROR GetImgHeight(size_t& value) const = 0;
    virtual GC_ERROR GetImgXOffset(size_t& value) const = 0;
    virtual GC_ERROR GetImgYOffset(size_t& value) const = 0;
    virtual GC_ERROR GetImgXPadding(size_t& value) const = 0;
    virtual GC_ERROR GetImgYPadding(size_t& value) const = 0;
    virtual GC_ERROR GetImgDeliveredHeight(size_t& value) const = 0;
    virtual GC_ERROR GetFrameID(uint64_t& value) const = 0;
    virtual GC_ERROR GetImagePresent(bool& value) const = 0;
    virtual GC_ERROR GetImageOffset(size_t& value) const = 0;
    virtual GC_ERROR GetPayloadType(GenTL::PAYLOADTYPE_INFO_IDS& value) const = 0;
    virtual GC_ERROR GetPixelFormat(uint64_t& value) const = 0;
    virtual GC_ERROR GetPixelFormatNamespace(GenTL::PIXELFORMAT_NAMESPACE_IDS& value) const = 0;
    virtual GC_ERROR GetChunkPayloadSize(size_t& value) const = 0;
    virtual GC_ERROR GetChunkLayoutID(uint64_t& value) const = 0;
    virtual GC_ERROR GetFileName(std::string& value) const = 0;
    virtual GC_ERROR GetPixelEndianness(GenTL::PIXELENDIANNESS_IDS& value) const = 0;
    virtual GC_ERROR GetChunkDataPresent(bool& value) const = 0;

    // Called only when the branding's MultiPartAware holds; a producer that sets it
    // overrides them all.
    virtual GC_ERROR DoGetNumBufferParts(uint32_t& value) const;
    virtual GC_ERROR GetPartBase(uint32_t part, void*& value) const;
    virtual GC_ERROR GetPartDataSize(uint32_t part, size_t& value) const;
    virtual GC_ERROR GetPartDataType(uint32_t part, GenTL::PARTDATATYPE_IDS& value) const;
    virtual GC_ERROR GetPartDataFormat(uint32_t part, uint64_t& value) const;
    virtual GC_ERROR GetPartDataFormatNamespace(uint32_t part, uint64_t& value) const;
    virtual GC_ERROR GetPartWidth(uint32_t part, size_t& value) const;
    virtual GC_ERROR GetPartHeight(uint32_t part, size_t& value) const;
    virtual GC_ERROR GetPartXOffset(uint32_t part, size_t& value) const;
    virtual GC_ERROR GetPartYOffset(uint32_t part, size_t& value) const;
    virtual GC_ERROR GetPartXPadding(uint32_t part, size_t& value) const;
    virtual GC_ERROR GetPartSourceID(uint32_t part, uint64_t& value) const;
    virtual GC_ERROR GetPartRegionID(uint32_t part, uint64_t& value) const;
    virtual GC_ERROR GetPartDataPurposeID(uint32_t part, uint64_t& value) const;
    virtual GC_ERROR GetPartDeliveredHeight(uint32_t part, size_t& value) const;

    // Take over the per-frame metadata of `aux_source` (what the metadata and part hooks
    // answer), after the framework copied its data into this buffer.
    virtual void CopyAuxBufferMetadata(GenTLBuffer* aux_source) = 0;
    // Adapt the producer's per-buffer state after an auxiliary buffer's memory grew.
    virtual void AdjustResizedAuxBuffer() = 0;
    // Lists the buffer's chunks for DSGetBufferChunkData, usually with one of the trailer
    // parsers below; runs under the buffer lock while the buffer holds queryable data.
    virtual GC_ERROR ParseChunkData(std::vector<GenTL::SINGLE_CHUNK_DATA>& chunks) const = 0;

    // ---- Chunk trailer parsers for ParseChunkData ----
    // The chunk area is the first `chunk_area_length` bytes of the first segment: chunks
    // back to back, each followed by an 8-byte trailer (32-bit ID, then 32-bit length).
    // The walk starts at the last trailer, so `out` receives the chunks from the last one
    // to the first; offsets count from the start of the area. The U3V layout has
    // little-endian trailers, the GEV layout big-endian ones. An area longer than the valid
    // data or the segment is GC_ERR_ERROR, a broken trailer chain GC_ERR_PARSING_CHUNK_DATA;
    // after an error `out` holds what it held before.
    GC_ERROR ParseChunkDataU3V(size_t chunk_area_length, std::vector<GenTL::S_SINGLE_CHUNK_DATA>& out) const;
    GC_ERROR ParseChunkDataGEV(size_t chunk_area_length, std::vector<GenTL::S_SINGLE_CHUNK_DATA>& out) const;
    // The same little-endian walk over a region of a GenDC container (the caller checked
    // that the region lies in the buffer); offsets count from the region's start.
    GC_ERROR ParseChunkDataGenDC(const void* region, size_t length, std::vector<GenTL::S_SINGLE_CHUNK_DATA>& out) const;
    // The GenDC container in the buffer's memory: one flow per segment of a composite
    // buffer, the first segment of a contiguous one.
    GenDCParser GetGenDCParser() const;

    // Commands from BUFFER_INFO_CUSTOM_ID and BUFFER_PART_INFO_CUSTOM_ID up.
    virtual GC_ERROR GetBufferInfoCustom(GenTL::BUFFER_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer,
                                         size_t* size) const;
    virtual GC_ERROR GetBufferPartInfoCustom(uint32_t part, GenTL::BUFFER_PART_INFO_CMD cmd, INFO_DATATYPE* type,
                                             void* buffer, size_t* size) const;

private:
    void ConstructWorker(const SegmentInfos& segments, bool composite, void* user_ptr, bool aux,
                         const SharedPointer<StreamTag>& tag);
    static bool VerifySegments(const SegmentInfos& segments);
    GC_ERROR ParseChunkArea(size_t chunk_area_length, bool big_endian, const char* layout_error,
                            std::vector<GenTL::S_SINGLE_CHUNK_DATA>& out) const;

    // The caller holds the lock. `secondary_fill`: results copied from an auxiliary buffer
    // into a buffer the engine does not hold.
    void DoStoreTransferResults(const BufferTransferResults_& results,
                                const SegmentTransferResultsList& segment_results, bool secondary_fill);
    bool ContainsQueryableDataLocked() const { return streaming.new_data && !is_queued; }
    uint32_t NumVirtualSegmentsLocked() const;

    // Dispatch of one command, shared by the single and the stacked form; the caller holds
    // the lock.
    GC_ERROR BufferInfoDispatch(GenTL::BUFFER_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer, size_t* size) const;
    GC_ERROR BufferPartInfoDispatch(uint32_t part, GenTL::BUFFER_PART_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer,
                                    size_t* size) const;

    std::string log_id;
    FixedBufferInfo_ fixed;
    StreamingBufferInfo_ streaming;
    bool multi_part_aware = false;
    bool composite_aware = false;
    bool is_queued = false;
    bool is_scheduled = false; // the producer's engine holds the buffer
};

// The buffer module behind a handle that the stream itself put into its output queue (a
// handle of one of its own buffers); no lookup, no check.
inline GenTLBuffer* BufferFromOwnHandle(GenTL::BUFFER_HANDLE handle)
{
    return static_cast<GenTLBuffer*>(static_cast<GenTLHandle*>(HandleToRawPointer(handle)));
}

} // namespace GenTLCore

#endif
