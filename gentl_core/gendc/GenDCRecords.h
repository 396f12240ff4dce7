#ifndef GENTL_CORE_GENDC_RECORDS_H
#define GENTL_CORE_GENDC_RECORDS_H

// What a GenDC container holds, as plain values: the parser fills these from a descriptor,
// the builder collects them before writing one.

#include <cstdint>
#include <vector>

namespace GenTLCore
{

// Read-only memory: a buffer segment, a flow, or the data of one part.
struct MemoryRegion_
{
    MemoryRegion_() = default;
    MemoryRegion_(const void* address_, uint64_t size_) : address(static_cast<const uint8_t*>(address_)), size(size_) {}
    static MemoryRegion_ Invalid() { return MemoryRegion_(); }

    const uint8_t* address = nullptr;
    uint64_t size = 0;
};

struct GenDCPartInfo_
{
    uint64_t data_size = 0;
    uint64_t data_offset = 0; // within the whole container data
    uint16_t header_type = 0;
    uint16_t flow_id = 0;
    uint64_t flow_offset = 0; // within the part's flow
    uint32_t format = 0;
    uint32_t size_x = 0;
    uint32_t size_y = 0;
    uint16_t padding_x = 0;
    // Where the data lies in the parsed memory; invalid when that cannot be said.
    MemoryRegion_ data_region;
    // The data do not lie entirely inside the memory the parser was given.
    bool out_of_bounds = false;
};

struct GenDCComponentInfo_
{
    uint64_t type_id = 0;
    uint32_t format = 0;
    uint32_t region_offset_x = 0;
    uint32_t region_offset_y = 0;
    uint16_t group_id = 0;
    uint16_t source_id = 0;
    uint16_t region_id = 0;
    uint64_t timestamp = 0;
    std::vector<GenDCPartInfo_> parts;
};

struct GenDCContainerInfo_
{
    static GenDCContainerInfo_ Invalid() { return GenDCContainerInfo_(); }

    bool valid = false;
    uint32_t descriptor_size = 0;
    std::vector<GenDCComponentInfo_> components;
};

} // namespace GenTLCore

#endif
