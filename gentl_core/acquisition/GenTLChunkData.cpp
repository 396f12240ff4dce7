// Chunk data of a delivered buffer: the consumer's chunk list query and the generic
// parsers of chunk trailers that a producer's ParseChunkData picks from.
//
// The bytes walked here come from the camera and are untrusted: every position is checked
// against what is left of the area, in 64 bits, before a trailer is read, so no length
// field can move the walk before the start of the area or wrap an offset.

#include "GenTLBuffer.h"

#include "ErrorHandling.h"
#include "GenDCLayout.h"
#include "InfoCommandHandling.h"

#include <cstring>

namespace GenTLCore
{
namespace
{
const char* const U3V_LAYOUT_ERROR = "GetBufferChunkData: invalid U3V chunk data layout discovered";
const char* const GEV_LAYOUT_ERROR = "GetBufferChunkData: invalid GEV chunk data layout discovered";
const char* const GENDC_LAYOUT_ERROR = "GetBufferChunkData: invalid GenDC chunk data layout discovered";

// Walks the trailers of `length` bytes at `area` from the end and appends one entry per
// chunk. False for a broken chain: a remainder shorter than a trailer, or a chunk length
// reaching before the start of the area.
bool WalkChunkTrailers(const uint8_t* area, uint64_t length, bool big_endian,
                       std::vector<GenTL::S_SINGLE_CHUNK_DATA>& out)
{
    uint64_t pos = length;
    while (pos != 0)
    {
        GenDCLayout::TrailedChunk chunk;
        if (!GenDCLayout::ChunkEndingAt(area, pos, big_endian, chunk))
            return false;
        GenTL::S_SINGLE_CHUNK_DATA entry;
        entry.ChunkID = chunk.id;
        entry.ChunkOffset = static_cast<ptrdiff_t>(chunk.start);
        entry.ChunkLength = static_cast<size_t>(chunk.length);
        out.push_back(entry);
        pos = chunk.start;
    }
    return true;
}

// Runs the walk and, when it fails, takes back what it appended: the caller's list holds
// either the whole chain or what it held before.
bool WalkOrRestore(const uint8_t* area, uint64_t length, bool big_endian, std::vector<GenTL::S_SINGLE_CHUNK_DATA>& out)
{
    const size_t before = out.size();
    if (WalkChunkTrailers(area, length, big_endian, out))
        return true;
    out.resize(before);
    return false;
}
} // namespace

GC_ERROR GenTLBuffer::GetBufferChunkData(GenTL::SINGLE_CHUNK_DATA* chunks, size_t* count) const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (count == nullptr)
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "GetBufferChunkData: invalid number-of_chunks pointer");
    if (!ContainsQueryableDataLocked())
        return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE,
                         "GetBufferChunkData: attempt to query data-related info about a buffer which contains no "
                         "data or is currently owned by the acquisition engine");
    return AnswerOrOutOfMemory([&]() -> GC_ERROR {
        bool present = false;
        GC_ERROR err = GetChunkDataPresent(present);
        if (err != GenTL::GC_ERR_SUCCESS)
            return RetRethrow(err);
        if (!present)
            return RetErrMsg(GenTL::GC_ERR_NO_DATA, "GetBufferChunkData: no valid chunk data in the buffer");
        std::vector<GenTL::SINGLE_CHUNK_DATA> list;
        err = ParseChunkData(list);
        if (err != GenTL::GC_ERR_SUCCESS)
            return RetRethrow(err);
        if (chunks == nullptr)
        {
            *count = list.size();
            return RetOK();
        }
        if (*count < list.size())
            return RetErrMsg(GenTL::GC_ERR_BUFFER_TOO_SMALL,
                             "GetBufferChunkData: the buffer is not sufficient for the complete chunk data.");
        if (!list.empty())
            std::memcpy(chunks, list.data(), list.size() * sizeof(GenTL::SINGLE_CHUNK_DATA));
        *count = list.size();
        return RetOK();
    });
}

GC_ERROR GenTLBuffer::ParseChunkDataU3V(size_t chunk_area_length, std::vector<GenTL::S_SINGLE_CHUNK_DATA>& out) const
{
    return ParseChunkArea(chunk_area_length, false, U3V_LAYOUT_ERROR, out);
}

GC_ERROR GenTLBuffer::ParseChunkDataGEV(size_t chunk_area_length, std::vector<GenTL::S_SINGLE_CHUNK_DATA>& out) const
{
    return ParseChunkArea(chunk_area_length, true, GEV_LAYOUT_ERROR, out);
}

GC_ERROR GenTLBuffer::ParseChunkArea(size_t chunk_area_length, bool big_endian, const char* layout_error,
                                     std::vector<GenTL::S_SINGLE_CHUNK_DATA>& out) const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    const SegmentInfo_& first = fixed.segments.front();
    const uint64_t length = chunk_area_length;
    if (length > streaming.global_results.data_size || length > first.size)
        return RetErrMsg(GenTL::GC_ERR_ERROR, "GetBufferChunkData: reported chunk data size overflows the buffer");
    if (!WalkOrRestore(first.base, length, big_endian, out))
        return RetErrMsg(GenTL::GC_ERR_PARSING_CHUNK_DATA, layout_error);
    return RetOK();
}

GC_ERROR GenTLBuffer::ParseChunkDataGenDC(const void* region, size_t length,
                                          std::vector<GenTL::S_SINGLE_CHUNK_DATA>& out) const
{
    // A region without memory holds no trailers to read.
    if (region == nullptr && length != 0)
        return RetErrMsg(GenTL::GC_ERR_PARSING_CHUNK_DATA, GENDC_LAYOUT_ERROR);
    if (!WalkOrRestore(static_cast<const uint8_t*>(region), length, false, out))
        return RetErrMsg(GenTL::GC_ERR_PARSING_CHUNK_DATA, GENDC_LAYOUT_ERROR);
    return RetOK();
}

GenDCParser GenTLBuffer::GetGenDCParser() const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    const SegmentInfos& segments = fixed.segments;
    if (!fixed.composite)
        return GenDCParser(MemoryRegion_(segments.front().base, segments.front().size));
    std::vector<MemoryRegion_> flows;
    flows.reserve(segments.size());
    for (const SegmentInfo_& segment : segments)
        flows.emplace_back(segment.base, segment.size);
    return GenDCParser(flows);
}

} // namespace GenTLCore
