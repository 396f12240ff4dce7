/*
 * Turns raw distance or Z samples into one common form, 16-bit depth with 0 for pixels without a
 * measurement, and writes it as two binary PGM files. Both converters check the data size first
 * and touch the output image only once that check has passed. The writer makes a single pass to
 * swap the samples into PGM byte order and find the measured range, and then needs that range to
 * scale the preview.
 */
#include "DepthImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace GenTLTools
{
namespace
{
constexpr uint16_t HIGHEST_CODE = 9;
constexpr uint16_t SATURATED = 0xFFFF;

bool Fits(size_t size, uint32_t width, uint32_t height, size_t sample)
{
    // The product is taken in 64 bits, as 65536 x 65536 would wrap to 0 in 32 bits and pass for
    // any size. Data longer than needed is accepted.
    return width != 0 && height != 0 && uint64_t(width) * height * sample <= size;
}

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool WritePgm(const std::string& path, uint32_t width, uint32_t height, unsigned maxval,
              const std::vector<uint8_t>& samples)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    if (std::fprintf(file.get(), "P5\n%u %u\n%u\n", width, height, maxval) < 0)
        return false;
    if (std::fwrite(samples.data(), 1, samples.size(), file.get()) != samples.size())
        return false;
    // Buffered data may reach the disk only on closing, so the result of fclose counts as well.
    // release() keeps the deleter from closing the file a second time.
    return std::fclose(file.release()) == 0;
}
} // namespace

bool DepthFromDistance(const uint8_t* data, size_t size, uint32_t width, uint32_t height, DepthImage& out)
{
    if (data == nullptr || !Fits(size, width, height, 2))
        return false;
    out.width = width;
    out.height = height;
    out.depth.resize(size_t(width) * height);
    for (size_t i = 0; i < out.depth.size(); ++i)
    {
        uint16_t d;
        // Copied bytewise because the data need not be aligned for 16-bit access; the samples are
        // taken in the host's byte order.
        std::memcpy(&d, data + 2 * i, 2);
        out.depth[i] = (d <= HIGHEST_CODE || d == SATURATED) ? 0 : d;
    }
    return true;
}

bool DepthFromZ(const uint8_t* data, size_t size, uint32_t width, uint32_t height, DepthImage& out)
{
    if (data == nullptr || !Fits(size, width, height, 4))
        return false;
    out.width = width;
    out.height = height;
    out.depth.resize(size_t(width) * height);
    for (size_t i = 0; i < out.depth.size(); ++i)
    {
        float z;
        std::memcpy(&z, data + 4 * i, 4);
        // NaN is tested first, and the cap keeps the conversion in range: 70000 becomes 65534.
        // Fractions are cut, so 1234.9 gives 1234, and anything below 1 ends up as 0, the mark for
        // no measurement.
        out.depth[i] = (std::isnan(z) || z <= 0.0f) ? 0 : static_cast<uint16_t>(std::min(z, 65534.0f));
    }
    return true;
}

bool WriteDepthImages(const DepthImage& image, const std::string& prefix)
{
    // PGM keeps 16-bit samples most significant byte first.
    std::vector<uint8_t> wide(image.depth.size() * 2);
    // The starting values are the wrong way round so that the first measured pixel sets both. If
    // there is none, farthest stays below nearest and the span below falls back to 1.
    uint16_t nearest = 0xFFFF;
    uint16_t farthest = 0;
    for (size_t i = 0; i < image.depth.size(); ++i)
    {
        const uint16_t d = image.depth[i];
        wide[2 * i] = static_cast<uint8_t>(d >> 8);
        wide[2 * i + 1] = static_cast<uint8_t>(d);
        if (d != 0)
        {
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
        }
    }
    // The preview stretches the measured range over 1 to 255, near pixels bright;
    // pixels without a measurement stay black.
    std::vector<uint8_t> preview(image.depth.size(), 0);
    // With depths from 1000 to 3000 the span is 2000: 1000 gives 255, 2000 gives 128 and 3000
    // gives 1. If all measured pixels are equal, a span of 1 avoids dividing by zero and they all
    // become 255.
    const double span = farthest > nearest ? double(farthest - nearest) : 1.0;
    for (size_t i = 0; i < image.depth.size(); ++i)
        if (image.depth[i] != 0)
            preview[i] = static_cast<uint8_t>(255.0 - 254.0 * (image.depth[i] - nearest) / span);
    // The preview is not attempted when the first file fails; when only the preview fails, the
    // first file stays on disk.
    return WritePgm(prefix + ".pgm", image.width, image.height, 65535, wide) &&
           WritePgm(prefix + "_preview.pgm", image.width, image.height, 255, preview);
}

} // namespace GenTLTools
