// Feeds arbitrary bytes to the flow mapping table reader. A table it accepts must hold
// its header and every size it lists, and must read back the same after being written
// again from those sizes.

#include "FuzzCheck.h"
#include "GenDCProtocolSupport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace GenTLCore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FlowMappingTable table(std::vector<uint8_t>(data, data + size));
    const std::vector<uint64_t> sizes = table.GetFlowSizes();
    if (sizes.empty())
        return 0;
    Check(16 + 8 * uint64_t(sizes.size()) <= size);
    const FlowMappingTable written(sizes);
    Check(written.GetFlowSizes() == sizes);
    return 0;
}
