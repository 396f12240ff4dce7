/*
 * Answers the buffer and part queries from the FrameDescription_ that frame conversion filled
 * before the stream queued the buffer as delivered. The part count splits the queries in two: with
 * more than one part the image-wide ones are refused, otherwise the part ones are. SinglePartOnly
 * and CheckPart make that decision before a table is read, so the index used afterwards is valid.
 * A frame that arrived through an auxiliary buffer first has its description rewritten by
 * CopyAuxBufferMetadata, after which the same queries work on it unchanged.
 */
#include "GenTLBufferLYR.h"

#include "CoreAssert.h"
#include "ErrorHandling.h"

#include <algorithm>

namespace GenTLCore
{
namespace Lyr
{
namespace
{
const char* const NOT_MULTI_PART_TEXT = "GetBufferPartInfo: buffer does not contain multi-part payload";
const char* const BAD_PART_TEXT = "GetBufferPartInfo: invalid part index, exceeding number of reported parts.";

// The cast lets one helper fill size_t, bool, enum and 64-bit outputs alike; it also narrows
// without a check where the output type is smaller than the stored value.
template <class T, class V>
GC_ERROR Answer(T& out, V value)
{
    out = static_cast<T>(value);
    return GenTL::GC_ERR_SUCCESS;
}

// A table of a buffer that never received a frame is never asked for.
template <class T>
const std::vector<T>& Table(const std::vector<T>& table, const char* name)
{
    // Checks for an empty table only, not the index: callers use 0, or a part number that
    // CheckPart has accepted.
    GENTL_ASSERT_MSG(!table.empty(), name);
    return table;
}
} // namespace

// The description starts with a part count of 0, so until a first frame arrives the buffer counts
// as single-part, with frame ID 0 and no chunk data.
GenTLBufferLYR::GenTLBufferLYR(void* memory, size_t size, void* user, bool aux, const SharedPointer<StreamTag>& tag)
    : GenTLBuffer(memory, size, user, aux, tag)
{
}

GenTLBufferLYR::GenTLBufferLYR(const SegmentInfos& segments, void* user, bool aux, const SharedPointer<StreamTag>& tag)
    : GenTLBuffer(segments, user, aux, tag)
{
}

// Part counts 0 and 1 both pass. `what` goes into the middle of the message: "width" gives
// "GetBufferInfo: width should be queried per-part for multi-part payload".
GC_ERROR GenTLBufferLYR::SinglePartOnly(const char* what) const
{
    if (!description.MultiPart())
        return GenTL::GC_ERR_SUCCESS;
    return RetErrMsg(GenTL::GC_ERR_NO_DATA,
                     std::string("GetBufferInfo: ") + what + " should be queried per-part for multi-part payload");
}

// The payload is checked before the index, so a single image answers GC_ERR_NO_DATA even for part
// 0. With 3 parts, 0 to 2 pass and 3 is an invalid index.
GC_ERROR GenTLBufferLYR::CheckPart(uint32_t part) const
{
    if (!description.MultiPart())
        return RetErrMsg(GenTL::GC_ERR_NO_DATA, NOT_MULTI_PART_TEXT);
    if (part >= description.part_count)
        return RetErrMsg(GenTL::GC_ERR_INVALID_INDEX, BAD_PART_TEXT);
    return GenTL::GC_ERR_SUCCESS;
}

// ---- Buffer-wide ----

GC_ERROR GenTLBufferLYR::GetTimestampNs(uint64_t&) const
{
    return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE, "GetBufferInfo: timestamps not supported by the device");
}

GC_ERROR GenTLBufferLYR::GetTimestampRaw(uint64_t&) const
{
    return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE, "GetBufferInfo: timestamps not supported by the device");
}

GC_ERROR GenTLBufferLYR::GetImgWidth(size_t& value) const
{
    const GC_ERROR err = SinglePartOnly("width");
    // Only the chosen branch of the conditional is evaluated, so the table is read after the check
    // has passed; entry 0 is then the only part.
    return err != GenTL::GC_ERR_SUCCESS ? err : Answer(value, Table(description.widths, "widths")[0]);
}

GC_ERROR GenTLBufferLYR::GetImgHeight(size_t& value) const
{
    const GC_ERROR err = SinglePartOnly("height");
    return err != GenTL::GC_ERR_SUCCESS ? err : Answer(value, Table(description.heights, "heights")[0]);
}

GC_ERROR GenTLBufferLYR::GetImgXOffset(size_t& value) const
{
    const GC_ERROR err = SinglePartOnly("x-offset");
    return err != GenTL::GC_ERR_SUCCESS ? err : Answer(value, 0);
}

GC_ERROR GenTLBufferLYR::GetImgYOffset(size_t& value) const
{
    const GC_ERROR err = SinglePartOnly("y-offset");
    return err != GenTL::GC_ERR_SUCCESS ? err : Answer(value, 0);
}

GC_ERROR GenTLBufferLYR::GetImgXPadding(size_t& value) const
{
    const GC_ERROR err = SinglePartOnly("x-padding");
    return err != GenTL::GC_ERR_SUCCESS ? err : Answer(value, 0);
}

GC_ERROR GenTLBufferLYR::GetImgYPadding(size_t& value) const
{
    // Checked here rather than through SinglePartOnly, whose text would send the consumer to a
    // per-part query: this class has none for y-padding.
    if (description.MultiPart())
        return RetErrMsg(GenTL::GC_ERR_NO_DATA, "GetBufferInfo: y-padding not available for multi-part payload");
    return Answer(value, 0);
}

GC_ERROR GenTLBufferLYR::GetImgDeliveredHeight(size_t& value) const
{
    const GC_ERROR err = SinglePartOnly("delivered-height");
    // The same entry as in GetImgHeight, so the two answers always agree.
    return err != GenTL::GC_ERR_SUCCESS ? err : Answer(value, Table(description.heights, "heights")[0]);
}

GC_ERROR GenTLBufferLYR::GetFrameID(uint64_t& value) const
{
    // Answered for both payload types, since the ID belongs to the whole frame and not to a part.
    return Answer(value, description.frame_id);
}

GC_ERROR GenTLBufferLYR::GetImagePresent(bool& value) const
{
    return Answer(value, !description.MultiPart());
}

GC_ERROR GenTLBufferLYR::GetImageOffset(size_t& value) const
{
    if (description.MultiPart())
        return RetErrMsg(GenTL::GC_ERR_NO_DATA,
                         "GetBufferInfo: image offset query not supported  for multi-part and GenDC payloads");
    // Not read from data_bases: it holds as long as conversion puts the only part at the start of
    // the buffer.
    return Answer(value, 0);
}

GC_ERROR GenTLBufferLYR::GetPayloadType(GenTL::PAYLOADTYPE_INFO_IDS& value) const
{
    return Answer(value, description.MultiPart() ? GenTL::PAYLOAD_TYPE_MULTI_PART : GenTL::PAYLOAD_TYPE_IMAGE);
}

GC_ERROR GenTLBufferLYR::GetPixelFormat(uint64_t& value) const
{
    const GC_ERROR err = SinglePartOnly("pixel format");
    return err != GenTL::GC_ERR_SUCCESS ? err : Answer(value, Table(description.pixel_formats, "pixel_formats")[0]);
}

GC_ERROR GenTLBufferLYR::GetPixelFormatNamespace(GenTL::PIXELFORMAT_NAMESPACE_IDS& value) const
{
    const GC_ERROR err = SinglePartOnly("pixel format namespace");
    // Fixed for all formats, so every value stored in pixel_formats has to be a 32-bit PFNC code.
    return err != GenTL::GC_ERR_SUCCESS ? err : Answer(value, GenTL::PIXELFORMAT_NAMESPACE_PFNC_32BIT);
}

GC_ERROR GenTLBufferLYR::GetChunkPayloadSize(size_t&) const
{
    // Refused even when trailers were written, because the payload type is reported as image or
    // multi-part; GetChunkDataPresent is the query that tells of trailers.
    return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE,
                     "GetBufferInfo: chunk payload size available only for chunk-based payload types");
}

GC_ERROR GenTLBufferLYR::GetChunkLayoutID(uint64_t&) const
{
    return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE, "GetBufferInfo: chunk layout ID not supported by the device");
}

GC_ERROR GenTLBufferLYR::GetFileName(std::string&) const
{
    return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE, "GetBufferInfo: file payload not supported by this implementation");
}

GC_ERROR GenTLBufferLYR::GetPixelEndianness(GenTL::PIXELENDIANNESS_IDS& value) const
{
    return Answer(value, GenTL::PIXELENDIANNESS_LITTLE);
}

GC_ERROR GenTLBufferLYR::GetChunkDataPresent(bool& value) const
{
    return Answer(value, description.chunk_present);
}

// ---- Parts ----

GC_ERROR GenTLBufferLYR::DoGetNumBufferParts(uint32_t& value) const
{
    // A single image is refused here, not answered with a count of 1.
    if (!description.MultiPart())
        return RetErrMsg(GenTL::GC_ERR_NO_DATA, "GetNumBufferParts: buffer does not contain multi-part payload");
    return Answer(value, description.part_count);
}

// Serves as a whole function body: it declares `err` and expects the names `part` and `value`.
// `expr` is evaluated only after CheckPart has succeeded, which is what keeps the table lookups in
// range.
#define LYR_PART_ANSWER(expr)             \
    const GC_ERROR err = CheckPart(part); \
    return err != GenTL::GC_ERR_SUCCESS ? err : Answer(value, (expr))

GC_ERROR GenTLBufferLYR::GetPartBase(uint32_t part, void*& value) const
{
    LYR_PART_ANSWER(static_cast<void*>(Table(description.data_bases, "data_bases")[part]));
}

GC_ERROR GenTLBufferLYR::GetPartDataSize(uint32_t part, size_t& value) const
{
    // A size of 0 marks a part that was left out. It keeps its index, so the parts after it do not
    // move up.
    LYR_PART_ANSWER(Table(description.data_sizes, "data_sizes")[part]);
}

GC_ERROR GenTLBufferLYR::GetPartDataType(uint32_t part, GenTL::PARTDATATYPE_IDS& value) const
{
    LYR_PART_ANSWER(Table(description.data_types, "data_types")[part]);
}

GC_ERROR GenTLBufferLYR::GetPartDataFormat(uint32_t part, uint64_t& value) const
{
    LYR_PART_ANSWER(Table(description.pixel_formats, "pixel_formats")[part]);
}

GC_ERROR GenTLBufferLYR::GetPartDataFormatNamespace(uint32_t part, uint64_t& value) const
{
    LYR_PART_ANSWER(GenTL::PIXELFORMAT_NAMESPACE_PFNC_32BIT);
}

GC_ERROR GenTLBufferLYR::GetPartWidth(uint32_t part, size_t& value) const
{
    LYR_PART_ANSWER(Table(description.widths, "widths")[part]);
}

GC_ERROR GenTLBufferLYR::GetPartHeight(uint32_t part, size_t& value) const
{
    LYR_PART_ANSWER(Table(description.heights, "heights")[part]);
}

GC_ERROR GenTLBufferLYR::GetPartXOffset(uint32_t part, size_t& value) const
{
    // The value is fixed, but the check still runs, so a bad index is refused here as well.
    LYR_PART_ANSWER(0);
}

GC_ERROR GenTLBufferLYR::GetPartYOffset(uint32_t part, size_t& value) const
{
    LYR_PART_ANSWER(0);
}

GC_ERROR GenTLBufferLYR::GetPartXPadding(uint32_t part, size_t& value) const
{
    LYR_PART_ANSWER(0);
}

GC_ERROR GenTLBufferLYR::GetPartSourceID(uint32_t part, uint64_t& value) const
{
    // Source and region are 0 for every part, so parts cannot be told apart by them.
    LYR_PART_ANSWER(0);
}

GC_ERROR GenTLBufferLYR::GetPartRegionID(uint32_t part, uint64_t& value) const
{
    LYR_PART_ANSWER(0);
}

GC_ERROR GenTLBufferLYR::GetPartDataPurposeID(uint32_t part, uint64_t& value) const
{
    LYR_PART_ANSWER(Table(description.purpose_ids, "purpose_ids")[part]);
}

GC_ERROR GenTLBufferLYR::GetPartDeliveredHeight(uint32_t part, size_t& value) const
{
    LYR_PART_ANSWER(Table(description.heights, "heights")[part]);
}

#undef LYR_PART_ANSWER

// ---- Auxiliary buffers and chunks ----

void GenTLBufferLYR::CopyAuxBufferMetadata(GenTLBuffer* aux_source)
{
    // The cast gives null for a buffer of another class, which the assertion below catches before
    // the description is read.
    const auto* aux = dynamic_cast<const GenTLBufferLYR*>(aux_source);
    GENTL_ASSERT_MSG(aux != nullptr, "aux_buffer_lyr");
    const FrameDescription_& from = aux->description;
    const uint8_t* aux_base = static_cast<const uint8_t*>(aux->GetContiguousBase());
    uint8_t* own_base = static_cast<uint8_t*>(GetContiguousBase());
    // What the framework copied: the frame's data, cut to this buffer.
    const uint64_t copied = std::min({from.transfer.data_size, aux->GetContiguousSize(), GetContiguousSize()});

    // Takes over everything first; the steps below then correct only what depends on this buffer's
    // address or size. Offsets are still computed from `from`, which keeps the old addresses.
    description = from;
    for (uint32_t i = 0; i < description.part_count; ++i)
    {
        // Offsets from the auxiliary buffer's own memory; a part recorded anywhere else
        // (never the case for a frame converted into it) is given up rather than moved.
        const uint8_t* part = from.data_bases[i];
        // The end itself counts as inside, so a part of size 0 placed right behind the data is
        // accepted.
        const bool inside = part >= aux_base && part <= aux_base + aux->GetContiguousSize();
        const uint64_t offset = inside ? static_cast<uint64_t>(part - aux_base) : 0;
        // Offsets are capped at this buffer's size, so the address of a part that was cut off
        // never points further than the buffer's end: offset 3000 in a buffer of 2048 bytes
        // becomes base + 2048.
        description.data_bases[i] = own_base + std::min<uint64_t>(offset, GetContiguousSize());
        // A part is kept whole or given up. With 2048 bytes copied, one at offset 1024 with size
        // 1024 stays, while size 1025 turns into 0.
        if (!inside || offset + from.data_sizes[i] > copied)
            description.data_sizes[i] = 0;
    }
    // The parser reads backwards, so the area must end at a complete trailer. Take an image
    // trailer ending at 1008 and an area ending at 1068: with 1040 bytes copied the area shrinks
    // to 1008 and the image chunk survives, with 1000 all chunk data is dropped. Without chunk
    // data both ends are 0 and neither branch is taken.
    if (description.image_trailer_end > copied)
    {
        description.chunk_present = false;
        description.image_trailer_end = 0;
        description.chunk_area_end = 0;
    }
    else if (description.chunk_area_end > copied)
        description.chunk_area_end = description.image_trailer_end;
    // If nothing was cut, the source's transfer results copied above stand.
    if (copied < from.transfer.data_size)
        description.transfer = BufferTransferResults_(copied, copied, false, true);
}

GC_ERROR GenTLBufferLYR::ParseChunkData(std::vector<GenTL::SINGLE_CHUNK_DATA>& chunks) const
{
    // Passes the end of the trailer area, not the buffer size: parsing starts from the end, and
    // unused bytes behind the area would be read as a trailer.
    return ParseChunkDataU3V(static_cast<size_t>(description.chunk_area_end), chunks);
}

} // namespace Lyr
} // namespace GenTLCore
