// Feeds arbitrary buffers to the native chunk trailer conversion. The buffer is a heap
// block of exactly its size, so any access beyond it is caught. A refused chain must leave
// the buffer unchanged; an accepted one must report leading data inside the buffer, and
// the chunks behind the leading data must then form a sound little-endian chain (in a
// big-endian buffer, once rewritten).
//
// Input: byte 0 bit 0 = big-endian trailers, bit 1 = drop the leading chunk; the rest is
// the buffer.

#include "FuzzCheck.h"
#include "GenDCProtocolSupport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace GenTLCore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool big_endian = data[0] & 1;
    const bool drop_leading = data[0] & 2;
    std::vector<uint8_t> buffer(data + 1, data + size);
    buffer.shrink_to_fit();
    const std::vector<uint8_t> before = buffer;
    size_t leading = 0;
    uint8_t empty = 0;
    uint8_t* base = buffer.empty() ? &empty : buffer.data();
    if (!GenDCBuilder::ConvertNativeChunkData(base, buffer.size(), big_endian, drop_leading, leading))
    {
        Check(buffer == before);
        return 0;
    }
    Check(leading <= buffer.size());
    if (leading < buffer.size())
    {
        // The kept chunks, seen alone, walk cleanly as little-endian trailers.
        std::vector<uint8_t> chunks(buffer.begin() + leading, buffer.end());
        size_t inner_leading = 1;
        Check(GenDCBuilder::ConvertNativeChunkData(chunks.data(), chunks.size(), false, false, inner_leading));
        Check(inner_leading == 0);
    }
    return 0;
}
