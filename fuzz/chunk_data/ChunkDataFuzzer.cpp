// Feeds arbitrary bytes, as a camera would deliver them, to the chunk trailer parsers.
// Beyond what the sanitizers catch (the buffer's memory is exactly the area, so a read past
// it is caught), it checks that a successful parse tiles the area with its chunks, from the
// last to the first, and that a failed one leaves the caller's list as it was.
//
// Input: byte 0 picks the parser, byte 1 the area length (the whole memory when its top bit
// is set, else a length near it, possibly beyond), byte 2 how many bytes short of the
// memory the reported data ends; the rest is the buffer's memory.

#include "GenTLBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace GenTLCore;
using GenTL::GC_ERROR;

namespace
{
enum Parser : uint8_t
{
    PARSER_U3V,
    PARSER_GEV,
    PARSER_GENDC,
    PARSER_COUNT
};

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// A buffer with no producer metadata: only the parsers are of interest.
class ParserBuffer : public GenTLBuffer
{
public:
    using GenTLBuffer::GenTLBuffer;

    GC_ERROR Parse(Parser parser, const uint8_t* base, size_t length, std::vector<GenTL::S_SINGLE_CHUNK_DATA>& out)
    {
        switch (parser)
        {
        case PARSER_U3V: return ParseChunkDataU3V(length, out);
        case PARSER_GEV: return ParseChunkDataGEV(length, out);
        default: return ParseChunkDataGenDC(base, length, out);
        }
    }

protected:
    GC_ERROR GetTimestampNs(uint64_t&) const override { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
    GC_ERROR GetTimestampRaw(uint64_t&) const override { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
    GC_ERROR GetImgWidth(size_t&) const override { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
    GC_ERROR GetImgHeight(size_t&) const override { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
    GC_ERROR GetImgXOffset(size_t&) const override { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
    GC_ERROR GetImgYOffset(size_t&) const override { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
    GC_ERROR GetImgXPadding(size_t&) const override { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
    GC_ERROR GetImgYPadding(size_t&) const override { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
    GC_ERROR GetImgDeliveredHeight(size_t&) const override { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
    GC_ERROR GetFrameID(uint64_t&) const override { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
    GC_ERROR GetImagePresent(bool&) const override { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
    GC_ERROR GetImageOffset(size_t&) const override { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
    GC_ERROR GetPayloadType(GenTL::PAYLOADTYPE_INFO_IDS&) const override { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
    GC_ERROR GetPixelFormat(uint64_t&) const override { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
    GC_ERROR GetPixelFormatNamespace(GenTL::PIXELFORMAT_NAMESPACE_IDS&) const override
    {
        return GenTL::GC_ERR_NOT_IMPLEMENTED;
    }
    GC_ERROR GetChunkPayloadSize(size_t&) const override { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
    GC_ERROR GetChunkLayoutID(uint64_t&) const override { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
    GC_ERROR GetFileName(std::string&) const override { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
    GC_ERROR GetPixelEndianness(GenTL::PIXELENDIANNESS_IDS&) const override { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
    GC_ERROR GetChunkDataPresent(bool&) const override { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
    void CopyAuxBufferMetadata(GenTLBuffer*) override {}
    void AdjustResizedAuxBuffer() override {}
    GC_ERROR ParseChunkData(std::vector<GenTL::SINGLE_CHUNK_DATA>&) const override
    {
        return GenTL::GC_ERR_NOT_IMPLEMENTED;
    }
};

uint32_t ReadU32(const uint8_t* bytes, bool big_endian)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(bytes[i]) << (big_endian ? 8 * (3 - i) : 8 * i);
    return value;
}

// The entries of a successful parse tile [0, length): each chunk's trailer ends where the
// previously listed chunk starts, the first listed ends at the area's end, the last starts
// at 0, and each entry repeats the trailer that follows its data.
void CheckTiling(const std::vector<GenTL::S_SINGLE_CHUNK_DATA>& list, size_t first, const uint8_t* area,
                 uint64_t length, bool big_endian)
{
    uint64_t end = length;
    for (size_t i = first; i < list.size(); ++i)
    {
        const GenTL::S_SINGLE_CHUNK_DATA& entry = list[i];
        Check(entry.ChunkOffset >= 0);
        const uint64_t offset = static_cast<uint64_t>(entry.ChunkOffset);
        Check(offset <= end && end - offset >= 8 && end - offset - 8 == entry.ChunkLength);
        Check(ReadU32(area + end - 8, big_endian) == entry.ChunkID);
        end = offset;
    }
    Check(end == 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const Parser parser = static_cast<Parser>(data[0] % PARSER_COUNT);
    // Exactly the remaining input as the buffer's memory (one byte when there is none:
    // a buffer is never empty).
    std::vector<uint8_t> memory(data + 3, data + size);
    const bool empty_area = memory.empty();
    if (empty_area)
        memory.push_back(0);
    const uint64_t memory_size = empty_area ? 0 : memory.size();
    const size_t length =
        (data[1] & 0x80) ? static_cast<size_t>(memory_size) : static_cast<size_t>(data[1] % (memory_size + 9));
    const uint64_t short_by = data[2];
    const uint64_t data_size = memory_size > short_by ? memory_size - short_by : 0;

    SharedPointer<ParserBuffer> owner =
        MakeSharedPointer<ParserBuffer>(memory.data(), memory.size(), nullptr, false, SharedPointer<StreamTag>());
    ParserBuffer& buffer = *owner;
    buffer.PostConstruct();
    buffer.SetQueuedStatus(true);
    buffer.SetScheduledStatus(true);
    buffer.StoreTransferResults(BufferTransferResults_(data_size, data_size, true, false));

    // An entry from before the call, which must survive it either way.
    std::vector<GenTL::S_SINGLE_CHUNK_DATA> list = {{0x5EED, 3, 4}};
    // The GenDC walk is bounded by its region alone: never give it more than the memory.
    const size_t walk_length =
        parser == PARSER_GENDC ? static_cast<size_t>(std::min<uint64_t>(length, memory_size)) : length;
    const GC_ERROR result = buffer.Parse(parser, memory.data(), walk_length, list);
    Check(list.size() >= 1 && list[0].ChunkID == 0x5EED && list[0].ChunkOffset == 3 && list[0].ChunkLength == 4);
    if (result == GenTL::GC_ERR_SUCCESS)
    {
        Check(walk_length <= memory_size);
        Check(parser == PARSER_GENDC || walk_length <= data_size);
        CheckTiling(list, 1, memory.data(), walk_length, parser == PARSER_GEV);
    }
    else
    {
        Check(list.size() == 1);
        Check(result == GenTL::GC_ERR_PARSING_CHUNK_DATA || (parser != PARSER_GENDC && result == GenTL::GC_ERR_ERROR));
    }
    buffer.SetScheduledStatus(false);
    buffer.SetQueuedStatus(false);
    return 0;
}
