#include "InfoQuery.h"

#include <cstring>

namespace GenTLApiFuzz
{
namespace
{
// The size of a value of a fixed-size info type; 0 for strings, buffers and unknown types.
size_t WidthOf(INFO_DATATYPE type)
{
    switch (type)
    {
    case INFO_DATATYPE_INT16:
    case INFO_DATATYPE_UINT16: return 2;
    case INFO_DATATYPE_INT32:
    case INFO_DATATYPE_UINT32: return 4;
    case INFO_DATATYPE_INT64:
    case INFO_DATATYPE_UINT64:
    case INFO_DATATYPE_FLOAT64: return 8;
    case INFO_DATATYPE_PTR: return sizeof(void*);
    case INFO_DATATYPE_BOOL8: return sizeof(bool8_t);
    case INFO_DATATYPE_SIZET: return sizeof(size_t);
    case INFO_DATATYPE_PTRDIFF: return sizeof(ptrdiff_t);
    default: return 0;
    }
}
} // namespace

bool NeedsAskedSize(uint8_t mode)
{
    // These are the cases of InfoArgsOf that use `asked`. One added there but not here would work
    // with InfoQuery's default of 64.
    const unsigned index = mode >> 4;
    return index == 0 || index == 12 || index == 13;
}

InfoArgs InfoArgsOf(uint8_t mode, size_t asked)
{
    static const size_t fixed[16] = {0, 0, 1, 2, 4, 7, 8, 16, 24, 64, 256, 4096, 0, 0, size_t{1} << 63, SIZE_MAX};
    InfoArgs args;
    args.null_type = (mode & 0x01) != 0;
    // 1 nulls the buffer, 3 nulls the size pointer and, with bit 0x08, the buffer as well; 0 and 2
    // null neither.
    const unsigned pointers = (mode >> 1) & 3;
    args.null_size = pointers == 3;
    args.null_buffer = pointers == 1 || (pointers == 3 && (mode & 0x08) != 0);
    // With 12 bytes asked, mode 0xC0 gives a capacity of 11 and 0xD0 gives 13; 0xF2 keeps SIZE_MAX
    // because its buffer is null, while 0xF0 ends at 4096.
    const unsigned index = mode >> 4;
    switch (index)
    {
    case 0: args.capacity = asked; break;
    // Zero stays zero, as subtracting one would wrap to SIZE_MAX.
    case 12: args.capacity = asked == 0 ? 0 : asked - 1; break;
    case 13: args.capacity = asked + 1; break;
    default: args.capacity = fixed[index]; break;
    }
    // Huge sizes go with a null buffer only: a buffer is never smaller than its size says.
    if (!args.null_buffer && args.capacity > 4096)
        args.capacity = 4096;
    return args;
}

void CheckInfoResult(const Consumer& consumer, const char* call, GC_ERROR rc, const InfoArgs& args, INFO_DATATYPE type,
                     const uint8_t* buffer, size_t size)
{
    if (rc != GC_ERR_SUCCESS || buffer == nullptr || args.null_size)
        return;
    if (size > args.capacity)
        consumer.Breach(std::string(call) + " reported " + std::to_string(size) + " bytes in a buffer of " +
                        std::to_string(args.capacity));
    if (!args.null_type && type == INFO_DATATYPE_STRING && std::memchr(buffer, '\0', size) == nullptr)
        consumer.Breach(std::string(call) + " reported a string without its terminator");
    const size_t width = WidthOf(type);
    if (!args.null_type && width != 0 && size != width)
        Consumer::Suspicious(std::string(call) + " answered " + std::to_string(size) + " bytes of a value of type " +
                             std::to_string(type));
}

const char* TextOf(const InfoResult& result)
{
    // The text returned points into the query's buffer and is not a copy, so it lasts no longer
    // than that memory.
    if (result.buffer == nullptr || std::memchr(result.buffer, '\0', result.size) == nullptr)
        return nullptr;
    return reinterpret_cast<const char*>(result.buffer);
}

} // namespace GenTLApiFuzz
