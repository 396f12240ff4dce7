#ifndef GENTL_CORE_GENDC_PROTOCOL_SUPPORT_H
#define GENTL_CORE_GENDC_PROTOCOL_SUPPORT_H

// GenDC toolkit for producers that deliver GenDC payloads: the flow mapping table that
// tells a consumer the size of each flow, a parser that reads and validates container
// descriptors, a builder that writes them, the conversion of native chunk trailers, and
// the names of planar pixel formats.
//
// Descriptors and tables handed to the readers are untrusted (they come from a camera or
// a consumer): every check is made in offsets from the start of the given memory and in
// 64-bit arithmetic, so no field, however large, makes a read outside that memory.

#include "GenDCLayout.h"
#include "GenDCRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace GenTLCore
{

// The GenDC flow mapping table: little-endian header, then the size of every flow.
class FlowMappingTable
{
public:
    explicit FlowMappingTable(const std::vector<uint64_t>& sizes);
    // Keeps the bytes as given; they are checked only when read.
    explicit FlowMappingTable(const std::vector<uint8_t>& bytes);

    const std::vector<uint8_t>& GetGenDCTableBytes() const { return table_bytes; }
    // Empty for a malformed table: shorter than its header, of another header type, or
    // shorter than its flow count needs.
    std::vector<uint64_t> GetFlowSizes() const;

private:
    std::vector<uint8_t> table_bytes;
};

// The memory a descriptor lies in. Positions are offsets from its start: a fit is decided
// without ever forming the address of the end, so nothing can wrap.
class BoundsChecker
{
public:
    BoundsChecker(const void* begin, size_t size) : begin_address(static_cast<const uint8_t*>(begin)), length(size) {}

    // True when `count` elements of `element_size` bytes starting at `offset` lie inside.
    bool Fits(uint64_t offset, uint64_t element_size, uint64_t count = 1) const
    {
        if (begin_address == nullptr || offset > length)
            return false;
        if (element_size == 0 || count == 0)
            return true;
        return count <= (length - offset) / element_size;
    }
    // The same for `count` consecutive records of a layout of GenDCLayout.
    template <class Layout>
    bool CheckFit(uint64_t offset, uint64_t count = 1) const
    {
        return Fits(offset, Layout::SIZE, count);
    }

    const uint8_t* Begin() const { return begin_address; }
    uint64_t Size() const { return length; }

private:
    const uint8_t* begin_address;
    uint64_t length;
};

// True when both regions have memory and `inner` lies entirely inside `outer`.
bool IsSubRegion(const MemoryRegion_& inner, const MemoryRegion_& outer);

// Reads a GenDC container at construction, from one region (descriptor and data together)
// or from one region per flow (the descriptor in flow 0). Never throws: any inconsistency,
// or running out of memory, leaves an invalid result; a part whose data lie outside its
// region stays in the result, marked out of bounds.
class GenDCParser
{
public:
    explicit GenDCParser(const MemoryRegion_& region);
    explicit GenDCParser(const std::vector<MemoryRegion_>& flows);

    GenDCContainerInfo_ GetParsedInfo() const { return parsed; }
    // Every chunk part, in component and part order.
    std::vector<GenDCPartInfo_> GetChunkParts() const;
    // How many bytes the container spans from its start: 0 for an invalid result.
    uint64_t GetEffectiveLinearSize() const;

private:
    void ParseContainer() noexcept;
    bool ParseComponents(const BoundsChecker& checker, uint32_t component_count);
    bool ParseComponent(const BoundsChecker& checker, uint64_t offset, uint64_t& parts_left);
    bool ParsePart(const BoundsChecker& checker, uint64_t offset, GenDCPartInfo_& part) const;
    void LocatePartData(GenDCPartInfo_& part) const;

    std::vector<MemoryRegion_> regions;
    bool single_region;
    GenDCContainerInfo_ parsed;
};

// Collects components and writes their GenDC descriptor. Each append adds one component
// with the IDs, timestamp and flow set for the next component. Misuse is a programming
// error, not a result.
class GenDCBuilder
{
public:
    GenDCBuilder();

    void SetNextComponentIDs(uint16_t group, uint16_t source, uint16_t region);
    void SetNextComponentTimestamp(uint64_t timestamp);
    // The next components' data lie in this flow, at offsets from the flow's start.
    bool SetNextComponentFlowId(uint16_t id);

    void SetFlowMappingTable(const std::vector<uint64_t>& flow_sizes);
    // Only the size of the descriptor matters: flow IDs beyond the table are accepted.
    void SetDryRun();
    void SetPTPEpochTimestampFlag(bool ptp_epoch);
    void SetVariableFieldFlags(uint16_t flags);
    void SetContainerID(uint64_t id);

    bool AppendChunkData(uint64_t flow_offset, uint64_t size);
    bool AppendImage(uint64_t flow_offset, uint64_t size, uint64_t type_id, uint32_t size_x, uint32_t size_y,
                     uint32_t offset_x, uint32_t offset_y, uint32_t format);
    // A format of 0 is named after the plane formats; false when they name none.
    bool AppendPlanarImage(const std::vector<uint64_t>& plane_offsets, uint64_t plane_size, uint64_t type_id,
                           uint32_t size_x, uint32_t size_y, uint32_t offset_x, uint32_t offset_y,
                           const std::vector<uint32_t>& plane_formats, uint32_t format);
    bool AppendPointCloud(uint64_t flow_offset, uint64_t size, uint64_t type_id, uint32_t point_count, uint32_t format);
    bool AppendPlanarPointCloud(const std::vector<uint64_t>& plane_offsets, uint64_t plane_size, uint64_t type_id,
                                uint32_t point_count, const std::vector<uint32_t>& plane_formats, uint32_t format);

    // Moves the data of flow 0, for a descriptor placed in front of them.
    void ShiftDataOffsets(uint64_t shift);

    uint64_t GetDescriptorSize() const;
    std::vector<uint8_t> GetDescriptor() const;

    // Prepares native chunk trailers at the end of a buffer for a GenDC chunk part: walks
    // them from the end (rewriting big-endian trailers little-endian) and tells in
    // `leading_size` where the chunks start. With `drop_leading`, the trailer of a chunk at
    // the buffer's start (the image in front of the chunks) is zeroed and the walk ends
    // there. False, with nothing changed, for a broken trailer chain.
    static bool ConvertNativeChunkData(void* buffer_base, size_t size, bool big_endian, bool drop_leading,
                                       size_t& leading_size);

private:
    GenDCComponentInfo_ NextComponent(uint64_t type_id, uint32_t format, uint32_t offset_x, uint32_t offset_y) const;
    GenDCPartInfo_ NextPart(uint16_t header_type, uint64_t flow_offset, uint64_t size, uint32_t format, uint32_t size_x,
                            uint32_t size_y) const;
    bool AppendPlanes(uint16_t header_type, const std::vector<uint64_t>& plane_offsets, uint64_t plane_size,
                      uint64_t type_id, uint32_t size_x, uint32_t size_y, uint32_t offset_x, uint32_t offset_y,
                      const std::vector<uint32_t>& plane_formats, uint32_t format);
    uint64_t WriteDescriptor(uint8_t* out) const;

    GenDCContainerInfo_ container;
    uint16_t next_group_id = 0;
    uint16_t next_source_id = 0;
    uint16_t next_region_id = 0;
    uint16_t next_flow_id = 0;
    uint64_t next_flow_offset = 0;
    uint64_t next_timestamp = 0;
    bool ptp_epoch_timestamps = false;
    uint16_t variable_field_flags = 0;
    uint64_t container_id = 0;
    std::vector<uint64_t> flow_offsets; // start of every flow in the container data
    bool dry_run = false;
};

// PFNC planar pixel formats named by the formats of their planes.
class PlanarFormatFinder
{
public:
    // The planar format of exactly these planes, in this order; 0 when there is none.
    static uint32_t FindCommonFormat(const std::vector<uint32_t>& plane_formats);
};

} // namespace GenTLCore

#endif
