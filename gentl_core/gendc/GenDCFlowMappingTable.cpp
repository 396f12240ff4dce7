// The GenDC flow mapping table that a data stream hands out as STREAM_INFO_FLOW_TABLE.

#include "GenDCProtocolSupport.h"

namespace GenTLCore
{
namespace
{
using namespace GenDCLayout;

constexpr uint8_t VERSION_MAJOR = 1;
constexpr uint8_t VERSION_MINOR = 0;
} // namespace

FlowMappingTable::FlowMappingTable(const std::vector<uint64_t>& sizes)
    : table_bytes(FlowTable::SIZE + OFFSET_ENTRY_SIZE * sizes.size(), 0)
{
    uint8_t* out = table_bytes.data();
    WriteLE16(out + FlowTable::TYPE, FLOW_TABLE_TYPE);
    WriteLE16(out + FlowTable::FLAGS, 0);
    WriteLE32(out + FlowTable::TABLE_SIZE, static_cast<uint32_t>(table_bytes.size()));
    out[FlowTable::VERSION_MAJOR] = VERSION_MAJOR;
    out[FlowTable::VERSION_MINOR] = VERSION_MINOR;
    WriteLE32(out + FlowTable::FLOW_COUNT, static_cast<uint32_t>(sizes.size()));
    for (size_t i = 0; i < sizes.size(); ++i)
        WriteLE64(out + FlowTable::FLOW_SIZES + OFFSET_ENTRY_SIZE * i, sizes[i]);
}

FlowMappingTable::FlowMappingTable(const std::vector<uint8_t>& bytes) : table_bytes(bytes) {}

std::vector<uint64_t> FlowMappingTable::GetFlowSizes() const
{
    const BoundsChecker checker(table_bytes.data(), table_bytes.size());
    if (!checker.CheckFit<FlowTable>(0))
        return {};
    const uint8_t* in = table_bytes.data();
    if (ReadLE16(in + FlowTable::TYPE) != FLOW_TABLE_TYPE)
        return {};
    // The header and the sizes together take 8 x (n + 2) bytes; checked in 64 bits, so no
    // flow count wraps into a small one.
    const uint64_t count = ReadLE32(in + FlowTable::FLOW_COUNT);
    if (!checker.CheckFit<OffsetEntry>(FlowTable::FLOW_SIZES, count))
        return {};
    std::vector<uint64_t> sizes(count);
    for (uint64_t i = 0; i < count; ++i)
        sizes[i] = ReadLE64(in + FlowTable::FLOW_SIZES + OFFSET_ENTRY_SIZE * i);
    return sizes;
}

} // namespace GenTLCore
