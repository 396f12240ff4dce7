#ifndef FUZZ_GENTL_API_FUZZ_INPUT_H
#define FUZZ_GENTL_API_FUZZ_INPUT_H

// The fuzz input, read front to back. Past its end every read answers zero, so a cut-off
// operation still runs with the simplest arguments and the input ends after it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace GenTLApiFuzz
{

class FuzzInput
{
public:
    FuzzInput(const uint8_t* data_, size_t size_) : data(data_), left(size_) {}

    bool Empty() const { return left == 0; }

    uint8_t Byte()
    {
        if (left == 0)
            return 0;
        --left;
        return *data++;
    }
    // Multi-byte values are little-endian, as the seed generator writes them.
    uint64_t Bytes(unsigned count)
    {
        uint64_t value = 0;
        for (unsigned i = 0; i < count; ++i)
            value |= uint64_t(Byte()) << (8 * i);
        return value;
    }
    uint32_t U32() { return static_cast<uint32_t>(Bytes(4)); }
    uint64_t U64() { return Bytes(8); }
    bool Flag() { return (Byte() & 1) != 0; }
    // A length byte, then that many bytes (fewer when the input ends).
    std::string Text()
    {
        const uint8_t length = Byte();
        std::string text;
        for (uint8_t i = 0; i < length && left != 0; ++i)
            text.push_back(static_cast<char>(Byte()));
        return text;
    }

private:
    const uint8_t* data;
    size_t left;
};

} // namespace GenTLApiFuzz

#endif
