// Frame records built from the input, cleaned up and converted into a buffer of the size
// the input asks for. Every channel's data is allocated with exactly its stated length
// (or is null), and the buffer with exactly its capacity, so that any read or write past
// them is caught by AddressSanitizer. The frames are the fuzzer's own: the channels the
// clean-up drops are refused by the library's release, which the conversion tolerates.

#include "FrameConversion.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace GenTLCore::Lyr;

namespace
{
class Input
{
public:
    Input(const uint8_t* data, size_t size) : p(data), end(data + size) {}
    template <class T>
    T Take()
    {
        T value{};
        const size_t n = std::min<size_t>(sizeof(T), static_cast<size_t>(end - p));
        std::memcpy(&value, p, n);
        p += n;
        return value;
    }
    const uint8_t* Bytes(size_t& n)
    {
        n = std::min<size_t>(n, static_cast<size_t>(end - p));
        const uint8_t* at = p;
        p += n;
        return at;
    }

private:
    const uint8_t* p;
    const uint8_t* end;
};

const uint32_t IDS[] = {1, 2, 4, 8, 16, 32, 0x1000, 0x8000, 0x10000, 0x40, 0x2000, 0};
const uint32_t FORMATS[] = {17, 18, 20, 34, 36, 52, 56, 66, 67, 80, 82, 83, 98, 99, 114, 130, 146, 0};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    const uint64_t capacity = in.Take<uint32_t>() % (1u << 20);
    const uint32_t count = in.Take<uint8_t>() % 12;
    std::vector<TZA_Channel> channels(count);
    std::vector<std::unique_ptr<uint8_t[]>> samples(count);
    std::vector<TZA_Channel*> list(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        TZA_Channel& c = channels[i];
        std::memset(&c, 0, sizeof c);
        c.id = IDS[in.Take<uint8_t>() % (sizeof IDS / sizeof IDS[0])];
        const uint8_t shape = in.Take<uint8_t>();
        // Mostly small images; now and then the largest the record can state.
        c.width = (shape & 0x80) ? in.Take<uint16_t>() : in.Take<uint8_t>() % 16;
        c.height = (shape & 0x40) ? in.Take<uint16_t>() : in.Take<uint8_t>() % 16;
        c.dataFormat = FORMATS[in.Take<uint8_t>() % (sizeof FORMATS / sizeof FORMATS[0])];
        c.lensIndex = in.Take<uint8_t>() % 4;
        c.flags = in.Take<uint8_t>() & 1;
        c.dataLength = in.Take<uint16_t>() % 2048;
        if (!(shape & 0x20) && c.dataLength != 0)
        {
            samples[i].reset(new uint8_t[c.dataLength]);
            size_t n = c.dataLength;
            const uint8_t* bytes = in.Bytes(n);
            std::memset(samples[i].get(), 0, c.dataLength);
            std::memcpy(samples[i].get(), bytes, n);
            c.data = samples[i].get();
        }
        list[i] = &c;
    }
    TZA_Frame frame;
    std::memset(&frame, 0, sizeof frame);
    frame.frameCounter = 1;
    frame.channels = count != 0 ? list.data() : nullptr;
    frame.channelCount = static_cast<uint8_t>(count);
    if (!CleanUpChannels(frame))
        return 0;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[capacity == 0 ? 1 : capacity]);
    FrameDescription_ out;
    ConvertFrame(frame, buffer.get(), capacity, out);
    if (out.transfer.size_filled > capacity)
        __builtin_trap();
    for (uint32_t i = 0; i < out.part_count; ++i)
        if (static_cast<uint64_t>(out.data_bases[i] - buffer.get()) + out.data_sizes[i] > capacity)
            __builtin_trap();
    return 0;
}
