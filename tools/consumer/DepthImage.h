#ifndef TOOLS_CONSUMER_DEPTH_IMAGE_H
#define TOOLS_CONSUMER_DEPTH_IMAGE_H

// A depth image kept from a frame, written as a 16-bit PGM (the samples in millimetres)
// and an 8-bit preview PGM that an ordinary image viewer shows with contrast.

#include <cstdint>
#include <string>
#include <vector>

namespace GenTLTools
{

struct DepthImage
{
    uint64_t frame_id = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // Millimetres; 0 where the camera measured nothing (its pixel codes and saturation).
    std::vector<uint16_t> depth;

    bool Empty() const { return depth.empty(); }
};

// From a distance part (16-bit unsigned, codes 0 to 9 and 0xFFFF) or a Z part (32-bit
// float, NaN where invalid). False when the part is too short for its size.
bool DepthFromDistance(const uint8_t* data, size_t size, uint32_t width, uint32_t height, DepthImage& out);
bool DepthFromZ(const uint8_t* data, size_t size, uint32_t width, uint32_t height, DepthImage& out);

// Writes `<prefix>.pgm` and `<prefix>_preview.pgm`; false when a file cannot be written.
bool WriteDepthImages(const DepthImage& image, const std::string& prefix);

} // namespace GenTLTools

#endif
