#include "GenTLSrvLoggedDumps.h"

#include "GenTLSrvLoggedNames.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace GenTLCore
{
using namespace GenTL;

namespace
{
const char* const NULL_TEXT = "{ null }";
const char* const UNKNOWN_TYPE_TEXT = "{ unknown command datatype }";
const char* const UNKNOWN_SIZE_TEXT = "{ unknown buffer size }";

// The bytes a numeric get-info type occupies; 0 for the types that are not numbers.
size_t NumericWidth(INFO_DATATYPE type)
{
    switch (type)
    {
    case INFO_DATATYPE_BOOL8: return 1;
    case INFO_DATATYPE_INT16:
    case INFO_DATATYPE_UINT16: return 2;
    case INFO_DATATYPE_INT32:
    case INFO_DATATYPE_UINT32: return 4;
    case INFO_DATATYPE_INT64:
    case INFO_DATATYPE_UINT64:
    case INFO_DATATYPE_FLOAT64:
    case INFO_DATATYPE_PTR:
    case INFO_DATATYPE_SIZET:
    case INFO_DATATYPE_PTRDIFF: return 8;
    default: return 0;
    }
}

// Consumer buffers need not be aligned for the value they hold.
template <class T>
T ReadValue(const void* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

std::string RawBytes(const void* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string text = "{ ";
    for (size_t i = 0; i < std::min(size, max_logged_bytes); ++i)
    {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0f];
        text += ' ';
    }
    if (size > max_logged_bytes)
        text += "... ";
    text += '}';
    return text;
}

std::string Text(const char* text, size_t size)
{
    const size_t shown = std::min(size, max_logged_chars);
    const void* nul = std::memchr(text, '\0', shown);
    std::string result(text, nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - text) : shown);
    if (size > max_logged_chars)
        result += "...";
    return result;
}

std::string Numeric(const void* data, INFO_DATATYPE type)
{
    std::ostringstream text;
    switch (type)
    {
    case INFO_DATATYPE_INT16: text << ReadValue<int16_t>(data); break;
    case INFO_DATATYPE_UINT16: text << ReadValue<uint16_t>(data); break;
    case INFO_DATATYPE_INT32: text << ReadValue<int32_t>(data); break;
    case INFO_DATATYPE_UINT32: text << ReadValue<uint32_t>(data); break;
    case INFO_DATATYPE_INT64:
    case INFO_DATATYPE_PTRDIFF: text << ReadValue<int64_t>(data); break;
    case INFO_DATATYPE_UINT64:
    case INFO_DATATYPE_SIZET: text << ReadValue<uint64_t>(data); break;
    case INFO_DATATYPE_FLOAT64: text << ReadValue<double>(data); break;
    case INFO_DATATYPE_PTR: return PointerForm(ReadValue<const void*>(data));
    case INFO_DATATYPE_BOOL8: text << static_cast<unsigned>(ReadValue<unsigned char>(data)); break;
    default: break;
    }
    return text.str();
}
} // namespace

std::string HexForm(uint64_t value)
{
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

std::string PointerForm(const void* pointer)
{
    if (pointer == nullptr)
        return "0";
    return HexForm(reinterpret_cast<uintptr_t>(pointer));
}

std::string DumpInfoBuffer(const void* data, const INFO_DATATYPE* type, const size_t* size)
{
    if (data == nullptr)
        return NULL_TEXT;
    if (type == nullptr)
        return UNKNOWN_TYPE_TEXT;
    if (*type == INFO_DATATYPE_STRING)
        return size != nullptr ? Text(static_cast<const char*>(data), *size) : UNKNOWN_SIZE_TEXT;
    if (size == nullptr)
        return UNKNOWN_SIZE_TEXT;
    const size_t width = NumericWidth(*type);
    // A numeric value wider than the declared buffer (a stale type, a short buffer) is
    // shown as the bytes the buffer has, never read at its full width.
    if (width != 0 && *size >= width)
        return Numeric(data, *type);
    return RawBytes(data, *size);
}

std::string DumpGenericBuffer(const void* data, const size_t* size)
{
    const INFO_DATATYPE type = INFO_DATATYPE_BUFFER;
    return DumpInfoBuffer(data, &type, size);
}

std::string DumpGenericBufferWithDeref(const void* data, const size_t* size)
{
    std::string text = DumpGenericBuffer(data, size);
    if (data == nullptr || size == nullptr)
        return text;
    std::ostringstream numbers;
    switch (*size)
    {
    case 2: numbers << ReadValue<uint16_t>(data) << "U, " << ReadValue<int16_t>(data) << 'S'; break;
    case 4: numbers << ReadValue<uint32_t>(data) << "U, " << ReadValue<int32_t>(data) << 'S'; break;
    case 8: numbers << ReadValue<uint64_t>(data) << "U, " << ReadValue<int64_t>(data) << 'S'; break;
    default: return text;
    }
    return text + " [" + numbers.str() + "]";
}

std::string DumpString(const char* text, const size_t* size)
{
    const INFO_DATATYPE type = INFO_DATATYPE_STRING;
    return DumpInfoBuffer(text, &type, size);
}

std::string DumpStringSimple(const char* text)
{
    if (text == nullptr)
        return NULL_TEXT;
    // One character past the cap tells whether the text is longer; nothing beyond the
    // NUL is read.
    const size_t size = strnlen(text, max_logged_chars + 1);
    return DumpString(text, &size);
}

std::string DumpInfoCmdValsWithin(const INFO_DATATYPE* piType, const void* pBuffer, const size_t* piSize,
                                  const size_t* dump_size)
{
    std::ostringstream text;
    text << "*piType=";
    if (piType != nullptr)
        text << EnumValue(*piType, DataTypeToStr);
    else
        text << NULL_TEXT;
    text << ", *pBuffer=" << DumpInfoBuffer(pBuffer, piType, dump_size) << ", *piSize=";
    if (piSize != nullptr)
        text << *piSize;
    else
        text << NULL_TEXT;
    return text.str();
}

std::string DumpInfoCmdVals(const INFO_DATATYPE* piType, const void* pBuffer, const size_t* piSize)
{
    return DumpInfoCmdValsWithin(piType, pBuffer, piSize, piSize);
}

std::string DumpHandleInfo(const void*)
{
    return {};
}

std::string DumpDereferencedValue(unsigned long value)
{
    return std::to_string(value);
}

std::string DumpDereferencedValue(unsigned int value)
{
    return std::to_string(value);
}

std::string DumpDereferencedValue(const void* value)
{
    return PointerForm(value);
}

template <>
std::string DumpDereferencedPointer<bool>(const bool* pointer)
{
    if (pointer == nullptr)
        return NULL_TEXT;
    return ReadValue<unsigned char>(pointer) != 0 ? "true" : "false";
}

std::string EnumValue(int value, const char* (*name)(int))
{
    return std::to_string(value) + " [" + name(value) + "]";
}

std::string DumpDereferencedPointer(const int* pointer, const char* (*name)(int))
{
    if (pointer == nullptr)
        return NULL_TEXT;
    return EnumValue(*pointer, name);
}

} // namespace GenTLCore
