// Reading a GenDC container descriptor. The descriptor is untrusted: every header, offset
// array and tail is checked to lie inside region 0 before a byte of it is read, and any
// inconsistency leaves the whole result invalid.

#include "GenDCProtocolSupport.h"

#include "CoreAssert.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace GenTLCore
{
namespace
{
using namespace GenDCLayout;

// A well-formed descriptor holds an offset entry and a header for every component and
// every part it lists. Counts beyond that come from repeated offsets, and would let a
// small descriptor make the parser build a huge result.
constexpr uint64_t MIN_BYTES_PER_COMPONENT = OFFSET_ENTRY_SIZE + ComponentHeader::SIZE;
// A component costs 8 + 48 = 56 bytes and a part 8 + 40 = 48, so a 480-byte descriptor may list at
// most 8 components and 10 parts.
constexpr uint64_t MIN_BYTES_PER_PART = OFFSET_ENTRY_SIZE + PartHeader::SIZE;

// The region a part's data occupy, `offset` bytes into `source`. Its address is formed
// only when the offset stays inside the source; beyond, the region is invalid.
MemoryRegion_ RegionAt(const MemoryRegion_& source, uint64_t offset, uint64_t size)
{
    // An offset equal to the source's size passes and gives a region that starts at the very end,
    // which suits a part without data.
    if (source.address == nullptr || offset > source.size)
        return MemoryRegion_::Invalid();
    // The size is not compared with the source here, so the region may reach past it;
    // LocatePartData finds that out afterwards.
    return MemoryRegion_(source.address + offset, size);
}
} // namespace

GenDCParser::GenDCParser(const MemoryRegion_& region) : single_region(true)
{
    try
    {
        regions.push_back(region);
    }
    catch (const std::bad_alloc&)
    {
        // `regions` is still empty here and ParseContainer reads its front, so parsing must not
        // start; `parsed` keeps its default state, which equals Invalid().
        return;
    }
    ParseContainer();
}

// The position of a region in `flows` is its flow ID: LocatePartData uses a part's flow ID as the
// index. At least one flow is required, because the descriptor is read from the first.
GenDCParser::GenDCParser(const std::vector<MemoryRegion_>& flows) : single_region(false)
{
    GENTL_ASSERT_MSG(!flows.empty(), "Attempt to parse GenDC container with no data");
    try
    {
        regions = flows;
    }
    catch (const std::bad_alloc&)
    {
        return;
    }
    ParseContainer();
}

void GenDCParser::ParseContainer() noexcept
{
    parsed = GenDCContainerInfo_::Invalid();
    try
    {
        const MemoryRegion_& descriptor = regions.front();
        // The checker spans the whole of region 0, and the offsets read from the headers count
        // from its start.
        const BoundsChecker checker(descriptor.address, descriptor.size);
        if (!checker.CheckFit<ContainerHeader>(0))
            return;
        const uint8_t* header = descriptor.address;
        if (std::memcmp(header + ContainerHeader::SIGNATURE, SIGNATURE, sizeof(SIGNATURE)) != 0 ||
            ReadLE16(header + ContainerHeader::TYPE) != CONTAINER_TYPE)
            return;
        const uint32_t descriptor_size = ReadLE32(header + ContainerHeader::DESCRIPTOR_SIZE);
        if (descriptor.size < descriptor_size)
            return;
        GenDCContainerInfo_ result;
        result.descriptor_size = descriptor_size;
        // Stored before the components are walked, because ParseComponents derives its limits from
        // `descriptor_size` and ParseComponent appends to `parsed.components`. `valid` stays false
        // until the whole walk has succeeded.
        parsed = std::move(result);
        if (!ParseComponents(checker, ReadLE32(header + ContainerHeader::COMPONENT_COUNT)))
        {
            // Components appended before the failure are discarded too, so a caller never sees a
            // partial list.
            parsed = GenDCContainerInfo_::Invalid();
            return;
        }
        parsed.valid = true;
    }
    catch (const std::bad_alloc&)
    {
        // Growing the component and part vectors can run out of memory; the function is noexcept,
        // so an exception leaving it would end the process.
        parsed = GenDCContainerInfo_::Invalid();
    }
}

bool GenDCParser::ParseComponents(const BoundsChecker& checker, uint32_t component_count)
{
    if (!checker.CheckFit<OffsetEntry>(ContainerHeader::COMPONENT_OFFSETS, component_count))
        return false;
    if (component_count > parsed.descriptor_size / MIN_BYTES_PER_COMPONENT)
        return false;
    // One budget for the whole container, handed by reference to each ParseComponent call, which
    // takes its parts from it.
    uint64_t parts_left = parsed.descriptor_size / MIN_BYTES_PER_PART;
    for (uint32_t i = 0; i < component_count; ++i)
    {
        const uint64_t entry = ContainerHeader::COMPONENT_OFFSETS + OFFSET_ENTRY_SIZE * i;
        if (!ParseComponent(checker, ReadLE64(checker.Begin() + entry), parts_left))
            return false;
    }
    return true;
}

bool GenDCParser::ParseComponent(const BoundsChecker& checker, uint64_t offset, uint64_t& parts_left)
{
    if (!checker.CheckFit<ComponentHeader>(offset))
        return false;
    const uint8_t* header = checker.Begin() + offset;
    if (ReadLE16(header + ComponentHeader::TYPE) != COMPONENT_TYPE)
        return false;
    const uint16_t part_count = ReadLE16(header + ComponentHeader::PART_COUNT);
    // Accepted but not recorded: `parsed.components` can be shorter than the header's component
    // count, and an index into it need not match the index in the descriptor.
    if (part_count == 0)
        return true;
    const uint64_t part_offsets = offset + ComponentHeader::PART_OFFSETS;
    if (!checker.CheckFit<OffsetEntry>(part_offsets, part_count))
        return false;
    // Two entries may point to the same component header, and each visit is charged. With a budget
    // of 10, a component of 6 parts passes once and fails the second time, when 4 are left.
    // Checked before the parts are allocated.
    if (part_count > parts_left)
        return false;
    parts_left -= part_count;

    GenDCComponentInfo_ component;
    component.type_id = ReadLE64(header + ComponentHeader::TYPE_ID);
    component.format = ReadLE32(header + ComponentHeader::FORMAT);
    component.region_offset_x = ReadLE32(header + ComponentHeader::REGION_OFFSET_X);
    component.region_offset_y = ReadLE32(header + ComponentHeader::REGION_OFFSET_Y);
    component.group_id = ReadLE16(header + ComponentHeader::GROUP_ID);
    component.source_id = ReadLE16(header + ComponentHeader::SOURCE_ID);
    component.region_id = ReadLE16(header + ComponentHeader::REGION_ID);
    component.timestamp = ReadLE64(header + ComponentHeader::TIMESTAMP);
    component.parts.resize(part_count);
    for (uint16_t i = 0; i < part_count; ++i)
    {
        const uint64_t entry = part_offsets + OFFSET_ENTRY_SIZE * i;
        if (!ParsePart(checker, ReadLE64(checker.Begin() + entry), component.parts[i]))
            return false;
    }
    // Appended only once all its parts have parsed, and moved so that the part list is not copied.
    parsed.components.push_back(std::move(component));
    return true;
}

bool GenDCParser::ParsePart(const BoundsChecker& checker, uint64_t offset, GenDCPartInfo_& part) const
{
    if (!checker.CheckFit<PartHeader>(offset))
        return false;
    const uint8_t* header = checker.Begin() + offset;
    const uint16_t type = ReadLE16(header + PartHeader::TYPE);
    // Types in the range other than 1D and 2D, chunk parts included, are kept with their sizes and
    // padding at 0.
    if (type < PART_TYPE_FIRST || type > PART_TYPE_LAST)
        return false;
    const uint32_t header_size = ReadLE32(header + PartHeader::HEADER_SIZE);
    part.header_type = type;
    part.data_size = ReadLE64(header + PartHeader::DATA_SIZE);
    part.data_offset = ReadLE64(header + PartHeader::DATA_OFFSET);
    part.flow_id = ReadLE16(header + PartHeader::FLOW_ID);
    part.flow_offset = ReadLE64(header + PartHeader::FLOW_OFFSET);
    part.format = ReadLE32(header + PartHeader::FORMAT);
    // The tail follows the common header, which fits, so its offset cannot wrap.
    const uint64_t tail_offset = offset + PartHeader::TAIL;
    const uint8_t* tail = header + PartHeader::TAIL;
    if (type == PART_1D_TYPE)
    {
        // The tail must lie inside the memory, and the header must also declare itself long enough
        // to contain it: 40 + 24 = 64 bytes.
        if (!checker.CheckFit<Tail1D>(tail_offset) || header_size < Tail1D::PART_HEADER_SIZE)
            return false;
        part.size_x = 1;
        part.size_y = static_cast<uint32_t>(ReadLE64(tail + Tail1D::ELEMENT_COUNT));
        part.padding_x = 0;
    }
    else if (type == PART_2D_TYPE)
    {
        if (!checker.CheckFit<Tail2D>(tail_offset) || header_size < Tail2D::PART_HEADER_SIZE)
            return false;
        part.size_x = ReadLE32(tail + Tail2D::SIZE_X);
        part.size_y = ReadLE32(tail + Tail2D::SIZE_Y);
        part.padding_x = ReadLE16(tail + Tail2D::PADDING_X);
    }
    // Data that cannot be located do not fail the parse; the part is only marked.
    LocatePartData(part);
    return true;
}

void GenDCParser::LocatePartData(GenDCPartInfo_& part) const
{
    // Stays null when the part names a flow for which no region was given.
    const MemoryRegion_* source = nullptr;
    uint64_t offset = 0;
    if (single_region)
    {
        source = &regions.front();
        // With a single region, data are found by their offset in the container; with one region
        // per flow, by their offset in the flow.
        offset = part.data_offset;
    }
    else if (part.flow_id < regions.size())
    {
        source = &regions[part.flow_id];
        offset = part.flow_offset;
    }
    part.data_region = source != nullptr ? RegionAt(*source, offset, part.data_size) : MemoryRegion_::Invalid();
    // In a source of 120 bytes, offset 100 with size 50 keeps its region but is marked; offset 130
    // gets an invalid region and is marked as well.
    part.out_of_bounds = source == nullptr || !IsSubRegion(part.data_region, *source);
}

// Returns copies, including parts marked out of bounds, so check that mark before reading
// `data_region`. Empty after a failed parse.
std::vector<GenDCPartInfo_> GenDCParser::GetChunkParts() const
{
    std::vector<GenDCPartInfo_> chunks;
    for (const GenDCComponentInfo_& component : parsed.components)
        for (const GenDCPartInfo_& part : component.parts)
            if (part.header_type == PART_CHUNK_TYPE)
                chunks.push_back(part);
    return chunks;
}

uint64_t GenDCParser::GetEffectiveLinearSize() const
{
    if (!parsed.valid)
        return 0;
    // Starting from the descriptor gives a container without parts its descriptor's size.
    uint64_t size = parsed.descriptor_size;
    for (const GenDCComponentInfo_& component : parsed.components)
        for (const GenDCPartInfo_& part : component.parts)
        {
            // A part reaching past the 64-bit range saturates instead of wrapping small.
            const uint64_t room = UINT64_MAX - part.data_offset;
            // For an offset 16 below 2^64, `room` is 15, so a size of 32 saturates.
            const uint64_t end = part.data_size > room ? UINT64_MAX : part.data_offset + part.data_size;
            // The furthest end counts, not the sum, so part order, gaps and overlaps do not
            // matter: a 200-byte descriptor with parts ending at 1200 and 700 gives 1200.
            size = std::max(size, end);
        }
    return size;
}

} // namespace GenTLCore
