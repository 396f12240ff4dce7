#ifndef GENTL_PRODUCERS_LYR_GENTL_BUFFER_LYR_H
#define GENTL_PRODUCERS_LYR_GENTL_BUFFER_LYR_H

// The camera producer's buffer: answers the buffer and part queries of a delivered
// buffer from what frame conversion left in its FrameDescription_. One camera frame
// with one part is a single image; with more it is a multi-part payload, and the
// image-wide questions are then refused with a pointer to the part queries.

#include "FrameConversion.h"
#include "GenTLBuffer.h"

#include <string>
#include <vector>

namespace GenTLCore
{
namespace Lyr
{

class GenTLBufferLYR : public GenTLBuffer
{
public:
    GenTLBufferLYR(void* memory, size_t size, void* user, bool aux, const SharedPointer<StreamTag>& tag);
    // Never used by the producer's stream, which refuses composite buffers.
    GenTLBufferLYR(const SegmentInfos& segments, void* user, bool aux, const SharedPointer<StreamTag>& tag);
    ~GenTLBufferLYR() override = default;

    // Written by frame conversion while the producer's engine holds the buffer; read by
    // the queries once the framework has delivered it.
    FrameDescription_& Description() { return description; }
    const FrameDescription_& Description() const { return description; }

protected:
    GC_ERROR GetTimestampNs(uint64_t& value) const override;
    GC_ERROR GetTimestampRaw(uint64_t& value) const override;
    GC_ERROR GetImgWidth(size_t& value) const override;
    GC_ERROR GetImgHeight(size_t& value) const override;
    GC_ERROR GetImgXOffset(size_t& value) const override;
    GC_ERROR GetImgYOffset(size_t& value) const override;
    GC_ERROR GetImgXPadding(size_t& value) const override;
    GC_ERROR GetImgYPadding(size_t& value) const override;
    GC_ERROR GetImgDeliveredHeight(size_t& value) const override;
    GC_ERROR GetFrameID(uint64_t& value) const override;
    GC_ERROR GetImagePresent(bool& value) const override;
    GC_ERROR GetImageOffset(size_t& value) const override;
    GC_ERROR GetPayloadType(GenTL::PAYLOADTYPE_INFO_IDS& value) const override;
    GC_ERROR GetPixelFormat(uint64_t& value) const override;
    GC_ERROR GetPixelFormatNamespace(GenTL::PIXELFORMAT_NAMESPACE_IDS& value) const override;
    GC_ERROR GetChunkPayloadSize(size_t& value) const override;
    GC_ERROR GetChunkLayoutID(uint64_t& value) const override;
    GC_ERROR GetFileName(std::string& value) const override;
    GC_ERROR GetPixelEndianness(GenTL::PIXELENDIANNESS_IDS& value) const override;
    GC_ERROR GetChunkDataPresent(bool& value) const override;

    GC_ERROR DoGetNumBufferParts(uint32_t& value) const override;
    GC_ERROR GetPartBase(uint32_t part, void*& value) const override;
    GC_ERROR GetPartDataSize(uint32_t part, size_t& value) const override;
    GC_ERROR GetPartDataType(uint32_t part, GenTL::PARTDATATYPE_IDS& value) const override;
    GC_ERROR GetPartDataFormat(uint32_t part, uint64_t& value) const override;
    GC_ERROR GetPartDataFormatNamespace(uint32_t part, uint64_t& value) const override;
    GC_ERROR GetPartWidth(uint32_t part, size_t& value) const override;
    GC_ERROR GetPartHeight(uint32_t part, size_t& value) const override;
    GC_ERROR GetPartXOffset(uint32_t part, size_t& value) const override;
    GC_ERROR GetPartYOffset(uint32_t part, size_t& value) const override;
    GC_ERROR GetPartXPadding(uint32_t part, size_t& value) const override;
    GC_ERROR GetPartSourceID(uint32_t part, uint64_t& value) const override;
    GC_ERROR GetPartRegionID(uint32_t part, uint64_t& value) const override;
    GC_ERROR GetPartDataPurposeID(uint32_t part, uint64_t& value) const override;
    GC_ERROR GetPartDeliveredHeight(uint32_t part, size_t& value) const override;

    // The framework copied an auxiliary buffer's frame into this one, cut to this
    // buffer's size: take over its description, with every part address moved into this
    // buffer's memory, parts that no longer fit at size 0 and the chunk data given up
    // where the image trailer was cut.
    void CopyAuxBufferMetadata(GenTLBuffer* aux_source) override;
    void AdjustResizedAuxBuffer() override {}
    // The framework's U3V-layout parser over the trailer area.
    GC_ERROR ParseChunkData(std::vector<GenTL::SINGLE_CHUNK_DATA>& chunks) const override;

private:
    // GC_ERR_SUCCESS for a single-part payload; else the refusal naming `what`.
    GC_ERROR SinglePartOnly(const char* what) const;
    // GC_ERR_SUCCESS when `part` names a part of a multi-part payload.
    GC_ERROR CheckPart(uint32_t part) const;

    FrameDescription_ description;
};

} // namespace Lyr
} // namespace GenTLCore

#endif
