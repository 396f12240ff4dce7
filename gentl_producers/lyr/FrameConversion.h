#ifndef GENTL_PRODUCERS_LYR_FRAME_CONVERSION_H
#define GENTL_PRODUCERS_LYR_FRAME_CONVERSION_H

// Turning a camera frame into the payload of one consumer buffer: one part per channel
// in channel order, an optional synthesized 8-bit confidence part, then the chunk
// trailers the framework's U3V-layout chunk parser reads from the end. The functions
// here know nothing of buffers or handles, so that tests, the fuzzer and the benchmark
// can run them over plain memory; TzaBox wraps them with the camera library.
//
// Camera data is untrusted (a stream file is just a file): every channel is checked
// against its data pointer and data length, in 64 bits, before a sample is read, and a
// channel that fails is delivered as a part of size 0.

#include "GenTLBufferRecords.h"
#include "GenTL_v1_6.h"
#include "TzaCamLib.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace GenTLCore
{
namespace Lyr
{

constexpr uint32_t IMAGE_CHUNK_ID = 0xDEADBEEF;
constexpr uint32_t Z_CHUNK_ID = 0xF000BAAA;
constexpr uint64_t PFNC_CONFIDENCE8 = 0x010800C6;
// The chunk trailer: 32-bit chunk ID, 32-bit length, little-endian.
constexpr uint64_t CHUNK_TRAILER_SIZE = 8;
constexpr uint64_t Z_CHUNK_DATA_SIZE = 52;

// What the last frame written into a buffer left there: what the buffer and part
// queries answer from.
struct FrameDescription_
{
    uint64_t frame_id = 0;
    bool chunk_present = false; // the image trailer was written
    uint32_t part_count = 0;
    bool xyz = false;
    std::vector<uint64_t> widths;
    std::vector<uint64_t> heights;
    std::vector<uint8_t*> data_bases;
    std::vector<uint64_t> data_sizes; // 0 for a part left out
    std::vector<uint64_t> pixel_formats;
    std::vector<GenTL::PARTDATATYPE_ID> data_types;
    std::vector<uint32_t> purpose_ids;
    BufferTransferResults_ transfer;
    // Where the image trailer ends, and where the whole trailer area ends (what the
    // chunk parser reads from its end); both 0 without chunk data.
    uint64_t image_trailer_end = 0;
    uint64_t chunk_area_end = 0;

    // More than one part: a multi-part payload rather than a single image.
    bool MultiPart() const { return part_count > 1; }
    // New tables of `count` entries; keeps their memory across frames.
    void ResizeTables(uint32_t count);
};

// Drops channels with unhandled IDs, with width and height both 0, and null entries
// (the dropped ones go back to the library with TZAfreeChannel; a null one is just
// unlisted), then orders the colour channels of each lens, primary image first.
// Answers whether any channel is left.
bool CleanUpChannels(TZA_Frame& frame);

// Converts a cleaned frame (at least one channel) into `capacity` bytes at `base`.
void ConvertFrame(const TZA_Frame& frame, uint8_t* base, uint64_t capacity, FrameDescription_& out);

uint64_t PixelFormatOf(uint32_t channel_id, uint32_t data_format);
GenTL::PARTDATATYPE_ID DataTypeOf(uint32_t channel_id, uint32_t data_format, bool xyz);
uint32_t PurposeIdOf(uint32_t channel_id);

} // namespace Lyr
} // namespace GenTLCore

#endif
