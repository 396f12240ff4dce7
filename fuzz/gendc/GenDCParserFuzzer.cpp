// Feeds arbitrary descriptors to the GenDC parser, from one region or from several flows.
// Each region is a heap block of exactly its size, so any read beyond it is caught. Beyond
// what the sanitizers see, it checks that every part not flagged out of bounds lies inside
// its source region (and reads its first and last byte, as a consumer would), that a
// valid result lists no more parts than its descriptor can hold, and that the chunk list
// holds exactly its chunk parts.
//
// Input: byte 0 bit 0 picks one region (0) or flows (1). For flows, byte 1 gives the flow
// count (1 + value % 4), then a 16-bit little-endian length for every flow but the last,
// then the flows' bytes one after another; each flow takes what is left when it is short.

#include "FuzzCheck.h"
#include "GenDCProtocolSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using namespace GenTLCore;

namespace
{
constexpr size_t MAX_FLOWS = 4;

volatile uint8_t sink;

void CheckResult(const GenDCParser& parser, const std::vector<MemoryRegion_>& regions, bool single_region)
{
    const GenDCContainerInfo_ info = parser.GetParsedInfo();
    if (!info.valid)
    {
        Check(info.components.empty() && parser.GetEffectiveLinearSize() == 0);
        return;
    }
    Check(info.descriptor_size <= regions[0].size);
    uint64_t parts = 0;
    uint64_t chunk_parts = 0;
    for (const GenDCComponentInfo_& component : info.components)
    {
        Check(!component.parts.empty());
        for (const GenDCPartInfo_& part : component.parts)
        {
            ++parts;
            chunk_parts += part.header_type == GenDCLayout::PART_CHUNK_TYPE ? 1 : 0;
            if (part.out_of_bounds)
                continue;
            const MemoryRegion_& source = single_region ? regions[0] : regions.at(part.flow_id);
            Check(IsSubRegion(part.data_region, source));
            Check(part.data_region.size == part.data_size);
            if (part.data_size != 0)
                sink = part.data_region.address[0] ^ part.data_region.address[part.data_size - 1];
        }
    }
    Check(parts <= info.descriptor_size / 48);
    Check(parser.GetEffectiveLinearSize() >= info.descriptor_size);
    // The chunk list holds exactly the chunk parts of the result.
    const std::vector<GenDCPartInfo_> chunks = parser.GetChunkParts();
    Check(chunks.size() == chunk_parts);
    for (const GenDCPartInfo_& chunk : chunks)
        Check(chunk.header_type == GenDCLayout::PART_CHUNK_TYPE);
}

void ParseSingle(const uint8_t* data, size_t size)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
    std::copy(data, data + size, copy.get());
    const std::vector<MemoryRegion_> regions = {MemoryRegion_(copy.get(), size)};
    CheckResult(GenDCParser(regions[0]), regions, true);
}

void ParseFlows(const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    const size_t count = 1 + data[0] % MAX_FLOWS;
    ++data;
    --size;
    if (size < 2 * (count - 1))
        return;
    std::vector<size_t> lengths;
    for (size_t i = 0; i + 1 < count; ++i)
        lengths.push_back(size_t(data[2 * i]) | (size_t(data[2 * i + 1]) << 8));
    data += 2 * (count - 1);
    size -= 2 * (count - 1);

    std::vector<std::unique_ptr<uint8_t[]>> blocks;
    std::vector<MemoryRegion_> regions;
    for (size_t i = 0; i < count; ++i)
    {
        const size_t length = i + 1 < count ? std::min(lengths[i], size) : size;
        blocks.emplace_back(new uint8_t[length ? length : 1]);
        std::copy(data, data + length, blocks.back().get());
        regions.emplace_back(blocks.back().get(), length);
        data += length;
        size -= length;
    }
    CheckResult(GenDCParser(regions), regions, false);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 1)
        ParseFlows(data + 1, size - 1);
    else
        ParseSingle(data + 1, size - 1);
    return 0;
}
