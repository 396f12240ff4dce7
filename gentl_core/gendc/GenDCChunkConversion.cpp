// Native chunk trailers (USB3 Vision little-endian, GigE Vision big-endian) turned into
// the little-endian chunk data a GenDC chunk part carries.
//
// The trailers are untrusted camera data. The chain is first walked without changing
// anything; only a chain that is sound from the end back to where it stops is rewritten,
// so a broken one leaves the buffer as it was.

#include "GenDCProtocolSupport.h"

#include "CoreAssert.h"

#include <cstring>
#include <utility>

namespace GenTLCore
{
namespace
{
using namespace GenDCLayout;

void SwapU32(uint8_t* p)
{
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

enum class WalkEnd
{
    BROKEN,
    REACHED_START,  // the last chunk starts at the buffer start
    DROPPED_LEADING // a chunk at the buffer start is left out, with its trailer
};

// Walks the chain from `size` back. `chunks_start` receives the start of the last chunk
// the walk keeps (`size` when it keeps none). With `rewrite`, the kept trailers are
// byte-swapped and a dropped trailer zeroed.
WalkEnd WalkTrailers(uint8_t* base, uint64_t size, bool big_endian, bool drop_leading, bool rewrite,
                     uint64_t& chunks_start)
{
    uint64_t position = size;
    chunks_start = size;
    while (position != 0)
    {
        TrailedChunk chunk;
        if (!ChunkEndingAt(base, position, big_endian, chunk))
            return WalkEnd::BROKEN;
        uint8_t* trailer = base + (position - ChunkTrailer::SIZE);
        if (drop_leading && chunk.start == 0)
        {
            if (rewrite)
                std::memset(trailer, 0, ChunkTrailer::SIZE);
            return WalkEnd::DROPPED_LEADING;
        }
        if (rewrite && big_endian)
        {
            SwapU32(trailer + ChunkTrailer::ID);
            SwapU32(trailer + ChunkTrailer::LENGTH);
        }
        chunks_start = chunk.start;
        position = chunk.start;
    }
    return WalkEnd::REACHED_START;
}
} // namespace

bool GenDCBuilder::ConvertNativeChunkData(void* buffer_base, size_t size, bool big_endian, bool drop_leading,
                                          size_t& leading_size)
{
    GENTL_ASSERT_MSG(buffer_base != nullptr, "buffer_base");
    uint8_t* base = static_cast<uint8_t*>(buffer_base);
    uint64_t chunks_start = 0;
    if (WalkTrailers(base, size, big_endian, drop_leading, false, chunks_start) == WalkEnd::BROKEN)
        return false;
    WalkTrailers(base, size, big_endian, drop_leading, true, chunks_start);
    leading_size = static_cast<size_t>(chunks_start);
    return true;
}

} // namespace GenTLCore
