#include "GenTLBufferLYR.h"

#include "ErrorHandling.h"

namespace GenTLCore
{
namespace Lyr
{
namespace
{
GC_ERROR NotAvailable()
{
    return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE, "DSGetBufferInfo: the buffer holds no frame information");
}
} // namespace

GenTLBufferLYR::GenTLBufferLYR(void* memory, size_t size, void* user, bool aux, const SharedPointer<StreamTag>& tag)
    : GenTLBuffer(memory, size, user, aux, tag)
{
}

GC_ERROR GenTLBufferLYR::GetTimestampNs(uint64_t&) const { return NotAvailable(); }
GC_ERROR GenTLBufferLYR::GetTimestampRaw(uint64_t&) const { return NotAvailable(); }
GC_ERROR GenTLBufferLYR::GetImgWidth(size_t&) const { return NotAvailable(); }
GC_ERROR GenTLBufferLYR::GetImgHeight(size_t&) const { return NotAvailable(); }
GC_ERROR GenTLBufferLYR::GetImgXOffset(size_t&) const { return NotAvailable(); }
GC_ERROR GenTLBufferLYR::GetImgYOffset(size_t&) const { return NotAvailable(); }
GC_ERROR GenTLBufferLYR::GetImgXPadding(size_t&) const { return NotAvailable(); }
GC_ERROR GenTLBufferLYR::GetImgYPadding(size_t&) const { return NotAvailable(); }
GC_ERROR GenTLBufferLYR::GetImgDeliveredHeight(size_t&) const { return NotAvailable(); }
GC_ERROR GenTLBufferLYR::GetFrameID(uint64_t&) const { return NotAvailable(); }
GC_ERROR GenTLBufferLYR::GetImagePresent(bool&) const { return NotAvailable(); }
GC_ERROR GenTLBufferLYR::GetImageOffset(size_t&) const { return NotAvailable(); }
GC_ERROR GenTLBufferLYR::GetPayloadType(GenTL::PAYLOADTYPE_INFO_IDS&) const { return NotAvailable(); }
GC_ERROR GenTLBufferLYR::GetPixelFormat(uint64_t&) const { return NotAvailable(); }
GC_ERROR GenTLBufferLYR::GetPixelFormatNamespace(GenTL::PIXELFORMAT_NAMESPACE_IDS&) const { return NotAvailable(); }
GC_ERROR GenTLBufferLYR::GetChunkPayloadSize(size_t&) const { return NotAvailable(); }
GC_ERROR GenTLBufferLYR::GetChunkLayoutID(uint64_t&) const { return NotAvailable(); }
GC_ERROR GenTLBufferLYR::GetFileName(std::string&) const { return NotAvailable(); }
GC_ERROR GenTLBufferLYR::GetPixelEndianness(GenTL::PIXELENDIANNESS_IDS&) const { return NotAvailable(); }
GC_ERROR GenTLBufferLYR::GetChunkDataPresent(bool&) const { return NotAvailable(); }

void GenTLBufferLYR::CopyAuxBufferMetadata(GenTLBuffer*)
{
}

void GenTLBufferLYR::AdjustResizedAuxBuffer()
{
}

GC_ERROR GenTLBufferLYR::ParseChunkData(std::vector<GenTL::SINGLE_CHUNK_DATA>&) const
{
    return NotAvailable();
}

} // namespace Lyr
} // namespace GenTLCore
