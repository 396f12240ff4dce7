#ifndef GENTL_CORE_GENDC_LAYOUT_H
#define GENTL_CORE_GENDC_LAYOUT_H

// Byte layouts of the GenDC headers, of the flow mapping table and of the chunk trailers a
// chunk part carries: sizes, header types and the offset of every field within its header. Headers are never overlaid
// with structs; each field is read and written little-endian, byte by byte, at these offsets, so the code neither
// depends on the host's byte order nor reads unaligned memory.

#include <cstddef>
#include <cstdint>

namespace GenTLCore
{
namespace GenDCLayout
{

// Header types.
constexpr uint16_t FLOW_TABLE_TYPE = 0x7000;
constexpr uint16_t CONTAINER_TYPE = 0x1000;
constexpr uint16_t COMPONENT_TYPE = 0x2000;
constexpr uint16_t PART_CHUNK_TYPE = 0x4000;
constexpr uint16_t PART_1D_TYPE = 0x4100;
constexpr uint16_t PART_2D_TYPE = 0x4200;
// Readers accept every part type in this range; only 1D and 2D parts carry sizes.
constexpr uint16_t PART_TYPE_FIRST = 0x4000;
constexpr uint16_t PART_TYPE_LAST = 0x4FFF;

// One entry of an offset array, and one flow size of the flow mapping table.
constexpr uint64_t OFFSET_ENTRY_SIZE = 8;

// Each layout names its fixed size (SIZE) for BoundsChecker::CheckFit.
struct FlowTable
{
    static constexpr uint64_t SIZE = 16; // header before the flow sizes
    static constexpr size_t TYPE = 0;
    static constexpr size_t FLAGS = 2;
    static constexpr size_t TABLE_SIZE = 4;
    static constexpr size_t VERSION_MAJOR = 8;
    static constexpr size_t VERSION_MINOR = 9;
    static constexpr size_t FLOW_COUNT = 12;
    static constexpr size_t FLOW_SIZES = 16;
};

struct ContainerHeader
{
    static constexpr uint64_t SIZE = 56; // then one offset entry per component
    static constexpr size_t SIGNATURE = 0;
    static constexpr size_t VERSION = 4; // major, minor, sub-minor: one byte each
    static constexpr size_t TYPE = 8;
    static constexpr size_t FLAGS = 10;
    static constexpr size_t HEADER_SIZE = 12;
    static constexpr size_t CONTAINER_ID = 16;
    static constexpr size_t VARIABLE_FIELDS = 24;
    static constexpr size_t DATA_SIZE = 32;
    static constexpr size_t DATA_OFFSET = 40;
    static constexpr size_t DESCRIPTOR_SIZE = 48;
    static constexpr size_t COMPONENT_COUNT = 52;
    static constexpr size_t COMPONENT_OFFSETS = 56;
};
constexpr uint16_t CONTAINER_FLAG_PTP_EPOCH = 0x0001;
constexpr char SIGNATURE[4] = {'G', 'N', 'D', 'C'};

struct ComponentHeader
{
    static constexpr uint64_t SIZE = 48; // then one offset entry per part
    static constexpr size_t TYPE = 0;
    static constexpr size_t FLAGS = 2;
    static constexpr size_t HEADER_SIZE = 4;
    static constexpr size_t GROUP_ID = 10;
    static constexpr size_t SOURCE_ID = 12;
    static constexpr size_t REGION_ID = 14;
    static constexpr size_t REGION_OFFSET_X = 16;
    static constexpr size_t REGION_OFFSET_Y = 20;
    static constexpr size_t TIMESTAMP = 24;
    static constexpr size_t TYPE_ID = 32;
    static constexpr size_t FORMAT = 40;
    static constexpr size_t PART_COUNT = 46;
    static constexpr size_t PART_OFFSETS = 48;
};

// The part of a part header that every part type shares; a type-specific tail follows.
struct PartHeader
{
    static constexpr uint64_t SIZE = 40;
    static constexpr size_t TYPE = 0;
    static constexpr size_t FLAGS = 2;
    static constexpr size_t HEADER_SIZE = 4;
    static constexpr size_t FORMAT = 8;
    static constexpr size_t FLOW_ID = 14;
    static constexpr size_t FLOW_OFFSET = 16;
    static constexpr size_t DATA_SIZE = 24;
    static constexpr size_t DATA_OFFSET = 32;
    static constexpr size_t TAIL = 40;
};

// Tail of chunk and 1D parts; offsets from the tail's start.
struct Tail1D
{
    static constexpr uint64_t SIZE = 24;
    static constexpr size_t ELEMENT_COUNT = 0;
    static constexpr size_t PADDING = 8;
    static constexpr uint64_t PART_HEADER_SIZE = PartHeader::SIZE + SIZE; // 64
};

// Tail of 2D parts; offsets from the tail's start.
struct Tail2D
{
    static constexpr uint64_t SIZE = 16;
    static constexpr size_t SIZE_X = 0;
    static constexpr size_t SIZE_Y = 4;
    static constexpr size_t PADDING_X = 8;
    static constexpr size_t PADDING_Y = 10;
    static constexpr uint64_t PART_HEADER_SIZE = PartHeader::SIZE + SIZE; // 56
};

struct OffsetEntry
{
    static constexpr uint64_t SIZE = OFFSET_ENTRY_SIZE;
};

// Little-endian field access. Callers have checked that the field lies inside the memory.
inline uint16_t ReadLE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t ReadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline uint64_t ReadLE64(const uint8_t* p)
{
    return uint64_t(ReadLE32(p)) | (uint64_t(ReadLE32(p + 4)) << 32);
}

inline uint32_t ReadBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void WriteLE16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

inline void WriteLE32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void WriteLE64(uint8_t* p, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The trailer that follows each chunk of chunk data: the chunk's ID, then its length. A
// chain is walked from its end. GenDC chunk parts and USB3 Vision hold trailers
// little-endian, GigE Vision big-endian.
struct ChunkTrailer
{
    static constexpr uint64_t SIZE = 8;
    static constexpr size_t ID = 0;
    static constexpr size_t LENGTH = 4;
};

// One chunk of a chain, as its trailer describes it.
struct TrailedChunk
{
    uint32_t id = 0;
    uint64_t length = 0;
    uint64_t start = 0; // where its data begin, from the start of the area
};

// Reads the chunk whose trailer ends `end` bytes into `area`. The trailers are untrusted:
// false for a broken chain, where fewer bytes than a trailer lie before `end` or the length
// reaches before the area's start. Checked in 64 bits, so no length wraps.
inline bool ChunkEndingAt(const uint8_t* area, uint64_t end, bool big_endian, TrailedChunk& chunk)
{
    if (end < ChunkTrailer::SIZE)
        return false;
    const uint8_t* trailer = area + (end - ChunkTrailer::SIZE);
    auto field = [&](size_t offset) { return big_endian ? ReadBE32(trailer + offset) : ReadLE32(trailer + offset); };
    const uint64_t length = field(ChunkTrailer::LENGTH);
    if (length + ChunkTrailer::SIZE > end)
        return false;
    chunk.id = field(ChunkTrailer::ID);
    chunk.length = length;
    chunk.start = end - (length + ChunkTrailer::SIZE);
    return true;
}

} // namespace GenDCLayout
} // namespace GenTLCore

#endif
