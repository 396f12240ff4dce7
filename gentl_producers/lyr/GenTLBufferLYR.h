#ifndef GENTL_PRODUCERS_LYR_GENTL_BUFFER_LYR_H
#define GENTL_PRODUCERS_LYR_GENTL_BUFFER_LYR_H

#include "GenTLBuffer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace GenTLCore
{
namespace Lyr
{

// A buffer of the camera's data stream. Until frames are converted into it, it holds no
// frame metadata: every query answers not-available.
class GenTLBufferLYR : public GenTLBuffer
{
public:
    GenTLBufferLYR(void* memory, size_t size, void* user, bool aux, const SharedPointer<StreamTag>& tag);
    ~GenTLBufferLYR() override = default;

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
    void CopyAuxBufferMetadata(GenTLBuffer* aux_source) override;
    void AdjustResizedAuxBuffer() override;
    GC_ERROR ParseChunkData(std::vector<GenTL::SINGLE_CHUNK_DATA>& chunks) const override;
};

} // namespace Lyr
} // namespace GenTLCore

#endif
