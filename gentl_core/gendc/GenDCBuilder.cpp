// Writing a GenDC container descriptor from the components a producer appended. Layout:
// the container header with its component offsets, then each component header with its
// part offsets directly followed by its part headers. Every offset is from the container
// start.

#include "GenDCProtocolSupport.h"

#include "CoreAssert.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace GenTLCore
{
namespace
{
using namespace GenDCLayout;

constexpr uint64_t CHUNK_COMPONENT_TYPE_ID = 0x8001;
constexpr uint32_t PFNC_DATA8 = 0x01080116;

uint64_t PartHeaderSize(const GenDCPartInfo_& part)
{
    switch (part.header_type)
    {
    case PART_CHUNK_TYPE:
    case PART_1D_TYPE:
        GENTL_ASSERT_MSG(part.size_x == 1, "A chunk or 1D part must have size X 1");
        return Tail1D::PART_HEADER_SIZE;
    case PART_2D_TYPE: return Tail2D::PART_HEADER_SIZE;
    default: GENTL_FAIL("Non-recognized part type while building descriptor");
    }
}

void WritePartHeader(uint8_t* out, const GenDCPartInfo_& part, uint64_t header_size)
{
    WriteLE16(out + PartHeader::TYPE, part.header_type);
    WriteLE32(out + PartHeader::HEADER_SIZE, static_cast<uint32_t>(header_size));
    WriteLE32(out + PartHeader::FORMAT, part.format);
    WriteLE16(out + PartHeader::FLOW_ID, part.flow_id);
    WriteLE64(out + PartHeader::FLOW_OFFSET, part.flow_offset);
    WriteLE64(out + PartHeader::DATA_SIZE, part.data_size);
    WriteLE64(out + PartHeader::DATA_OFFSET, part.data_offset);
    uint8_t* tail = out + PartHeader::TAIL;
    if (part.header_type == PART_2D_TYPE)
    {
        WriteLE32(tail + Tail2D::SIZE_X, part.size_x);
        WriteLE32(tail + Tail2D::SIZE_Y, part.size_y);
        WriteLE16(tail + Tail2D::PADDING_X, part.padding_x);
    }
    else
    {
        WriteLE64(tail + Tail1D::ELEMENT_COUNT, part.size_y);
    }
}

void WriteComponentHeader(uint8_t* out, const GenDCComponentInfo_& component, uint64_t header_size)
{
    WriteLE16(out + ComponentHeader::TYPE, COMPONENT_TYPE);
    WriteLE32(out + ComponentHeader::HEADER_SIZE, static_cast<uint32_t>(header_size));
    WriteLE16(out + ComponentHeader::GROUP_ID, component.group_id);
    WriteLE16(out + ComponentHeader::SOURCE_ID, component.source_id);
    WriteLE16(out + ComponentHeader::REGION_ID, component.region_id);
    WriteLE32(out + ComponentHeader::REGION_OFFSET_X, component.region_offset_x);
    WriteLE32(out + ComponentHeader::REGION_OFFSET_Y, component.region_offset_y);
    WriteLE64(out + ComponentHeader::TIMESTAMP, component.timestamp);
    WriteLE64(out + ComponentHeader::TYPE_ID, component.type_id);
    WriteLE32(out + ComponentHeader::FORMAT, component.format);
    WriteLE16(out + ComponentHeader::PART_COUNT, static_cast<uint16_t>(component.parts.size()));
}
} // namespace

GenDCBuilder::GenDCBuilder() : flow_offsets(1, 0) {}

void GenDCBuilder::SetNextComponentIDs(uint16_t group, uint16_t source, uint16_t region)
{
    next_group_id = group;
    next_source_id = source;
    next_region_id = region;
}

void GenDCBuilder::SetNextComponentTimestamp(uint64_t timestamp)
{
    next_timestamp = timestamp;
}

bool GenDCBuilder::SetNextComponentFlowId(uint16_t id)
{
    if (id >= flow_offsets.size())
    {
        GENTL_ASSERT_MSG(dry_run, "Specified flow ID does not match the current flow table");
        flow_offsets.resize(size_t(id) + 1, 0);
    }
    next_flow_id = id;
    next_flow_offset = flow_offsets[id];
    return true;
}

void GenDCBuilder::SetFlowMappingTable(const std::vector<uint64_t>& flow_sizes)
{
    GENTL_ASSERT_MSG(!flow_sizes.empty(), "Empty flow mapping table specified");
    flow_offsets.assign(flow_sizes.size(), 0);
    for (size_t i = 1; i < flow_sizes.size(); ++i)
        flow_offsets[i] = flow_offsets[i - 1] + flow_sizes[i - 1];
}

void GenDCBuilder::SetDryRun()
{
    dry_run = true;
}

void GenDCBuilder::SetPTPEpochTimestampFlag(bool ptp_epoch)
{
    ptp_epoch_timestamps = ptp_epoch;
}

void GenDCBuilder::SetVariableFieldFlags(uint16_t flags)
{
    variable_field_flags = flags;
}

void GenDCBuilder::SetContainerID(uint64_t id)
{
    container_id = id;
}

GenDCComponentInfo_ GenDCBuilder::NextComponent(uint64_t type_id, uint32_t format, uint32_t offset_x,
                                                uint32_t offset_y) const
{
    GenDCComponentInfo_ component;
    component.type_id = type_id;
    component.format = format;
    component.region_offset_x = offset_x;
    component.region_offset_y = offset_y;
    component.group_id = next_group_id;
    component.source_id = next_source_id;
    component.region_id = next_region_id;
    component.timestamp = next_timestamp;
    return component;
}

GenDCPartInfo_ GenDCBuilder::NextPart(uint16_t header_type, uint64_t flow_offset, uint64_t size, uint32_t format,
                                      uint32_t size_x, uint32_t size_y) const
{
    GenDCPartInfo_ part;
    part.header_type = header_type;
    part.flow_id = next_flow_id;
    part.flow_offset = flow_offset;
    part.data_offset = next_flow_offset + flow_offset;
    part.data_size = size;
    part.format = format;
    part.size_x = size_x;
    part.size_y = size_y;
    return part;
}

bool GenDCBuilder::AppendChunkData(uint64_t flow_offset, uint64_t size)
{
    GenDCComponentInfo_ component = NextComponent(CHUNK_COMPONENT_TYPE_ID, PFNC_DATA8, 0, 0);
    component.parts.push_back(NextPart(PART_CHUNK_TYPE, flow_offset, size, PFNC_DATA8, 1, static_cast<uint32_t>(size)));
    container.components.push_back(std::move(component));
    return true;
}

bool GenDCBuilder::AppendImage(uint64_t flow_offset, uint64_t size, uint64_t type_id, uint32_t size_x, uint32_t size_y,
                               uint32_t offset_x, uint32_t offset_y, uint32_t format)
{
    return AppendPlanarImage({flow_offset}, size, type_id, size_x, size_y, offset_x, offset_y, {format}, format);
}

bool GenDCBuilder::AppendPlanarImage(const std::vector<uint64_t>& plane_offsets, uint64_t plane_size, uint64_t type_id,
                                     uint32_t size_x, uint32_t size_y, uint32_t offset_x, uint32_t offset_y,
                                     const std::vector<uint32_t>& plane_formats, uint32_t format)
{
    return AppendPlanes(PART_2D_TYPE, plane_offsets, plane_size, type_id, size_x, size_y, offset_x, offset_y,
                        plane_formats, format);
}

bool GenDCBuilder::AppendPointCloud(uint64_t flow_offset, uint64_t size, uint64_t type_id, uint32_t point_count,
                                    uint32_t format)
{
    return AppendPlanarPointCloud({flow_offset}, size, type_id, point_count, {format}, format);
}

bool GenDCBuilder::AppendPlanarPointCloud(const std::vector<uint64_t>& plane_offsets, uint64_t plane_size,
                                          uint64_t type_id, uint32_t point_count,
                                          const std::vector<uint32_t>& plane_formats, uint32_t format)
{
    return AppendPlanes(PART_1D_TYPE, plane_offsets, plane_size, type_id, 1, point_count, 0, 0, plane_formats, format);
}

bool GenDCBuilder::AppendPlanes(uint16_t header_type, const std::vector<uint64_t>& plane_offsets, uint64_t plane_size,
                                uint64_t type_id, uint32_t size_x, uint32_t size_y, uint32_t offset_x,
                                uint32_t offset_y, const std::vector<uint32_t>& plane_formats, uint32_t format)
{
    // A component's part count is a 16-bit field.
    GENTL_ASSERT_MSG(!plane_offsets.empty() && plane_offsets.size() == plane_formats.size() &&
                         plane_offsets.size() <= std::numeric_limits<uint16_t>::max(),
                     "Inconsistent planar image description");
    if (format == 0)
        format = PlanarFormatFinder::FindCommonFormat(plane_formats);
    if (format == 0)
        return false;
    GenDCComponentInfo_ component = NextComponent(type_id, format, offset_x, offset_y);
    for (size_t i = 0; i < plane_offsets.size(); ++i)
        component.parts.push_back(
            NextPart(header_type, plane_offsets[i], plane_size, plane_formats[i], size_x, size_y));
    container.components.push_back(std::move(component));
    return true;
}

void GenDCBuilder::ShiftDataOffsets(uint64_t shift)
{
    for (GenDCComponentInfo_& component : container.components)
        for (GenDCPartInfo_& part : component.parts)
            if (part.flow_id == 0)
            {
                part.data_offset += shift;
                part.flow_offset += shift;
            }
}

uint64_t GenDCBuilder::GetDescriptorSize() const
{
    return WriteDescriptor(nullptr);
}

std::vector<uint8_t> GenDCBuilder::GetDescriptor() const
{
    std::vector<uint8_t> descriptor(GetDescriptorSize(), 0);
    WriteDescriptor(descriptor.data());
    return descriptor;
}

// Walks the layout and, when `out` is given, writes every header into it (zero-filled
// beforehand, so reserved fields and flags stay 0). Answers the descriptor's size.
uint64_t GenDCBuilder::WriteDescriptor(uint8_t* out) const
{
    const std::vector<GenDCComponentInfo_>& components = container.components;
    uint64_t position = ContainerHeader::SIZE + OFFSET_ENTRY_SIZE * components.size();
    // Without parts the container data are empty and begin at 0.
    uint64_t data_begin = std::numeric_limits<uint64_t>::max();
    uint64_t data_end = 0;
    bool has_parts = false;
    for (size_t c = 0; c < components.size(); ++c)
    {
        const GenDCComponentInfo_& component = components[c];
        const uint64_t component_offset = position;
        const uint64_t component_size = ComponentHeader::SIZE + OFFSET_ENTRY_SIZE * component.parts.size();
        if (out != nullptr)
        {
            WriteLE64(out + ContainerHeader::COMPONENT_OFFSETS + OFFSET_ENTRY_SIZE * c, component_offset);
            WriteComponentHeader(out + component_offset, component, component_size);
        }
        position += component_size;
        for (size_t p = 0; p < component.parts.size(); ++p)
        {
            const GenDCPartInfo_& part = component.parts[p];
            const uint64_t part_size = PartHeaderSize(part);
            if (out != nullptr)
            {
                WriteLE64(out + component_offset + ComponentHeader::PART_OFFSETS + OFFSET_ENTRY_SIZE * p, position);
                WritePartHeader(out + position, part, part_size);
            }
            position += part_size;
            has_parts = true;
            data_begin = std::min(data_begin, part.data_offset);
            data_end = std::max(data_end, part.data_offset + part.data_size);
        }
    }
    if (out != nullptr)
    {
        if (!has_parts)
            data_begin = 0;
        std::memcpy(out + ContainerHeader::SIGNATURE, SIGNATURE, sizeof(SIGNATURE));
        out[ContainerHeader::VERSION] = 1;
        out[ContainerHeader::VERSION + 1] = 0;
        out[ContainerHeader::VERSION + 2] = 0;
        WriteLE16(out + ContainerHeader::TYPE, CONTAINER_TYPE);
        WriteLE16(out + ContainerHeader::FLAGS, ptp_epoch_timestamps ? CONTAINER_FLAG_PTP_EPOCH : 0);
        WriteLE32(out + ContainerHeader::HEADER_SIZE,
                  static_cast<uint32_t>(ContainerHeader::SIZE + OFFSET_ENTRY_SIZE * components.size()));
        WriteLE64(out + ContainerHeader::CONTAINER_ID, container_id);
        WriteLE16(out + ContainerHeader::VARIABLE_FIELDS, variable_field_flags);
        WriteLE64(out + ContainerHeader::DATA_SIZE, data_end - data_begin);
        WriteLE64(out + ContainerHeader::DATA_OFFSET, data_begin);
        WriteLE32(out + ContainerHeader::DESCRIPTOR_SIZE, static_cast<uint32_t>(position));
        WriteLE32(out + ContainerHeader::COMPONENT_COUNT, static_cast<uint32_t>(components.size()));
    }
    return position;
}

} // namespace GenTLCore
