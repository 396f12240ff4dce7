#ifndef GENTL_CORE_GENTL_SRV_LOGGED_DUMPS_H
#define GENTL_CORE_GENTL_SRV_LOGGED_DUMPS_H

// The texts with which the call trace shows the values a consumer passes and gets back.
// Every dump is capped (128 characters of text, 8 bytes of raw data, one value of at most
// 8 bytes) so a trace line stays short whatever the buffers hold, and none reads past the
// size it is given: the buffers belong to the consumer and their sizes are its word.
// A missing input shows as "{ null }", "{ unknown command datatype }" or
// "{ unknown buffer size }" instead of failing.

#include "GenTL_v1_6.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace GenTLCore
{

constexpr size_t max_logged_chars = 128;
constexpr size_t max_logged_bytes = 8;

// "0x" and the address in lower-case hexadecimal; a null pointer is "0".
std::string PointerForm(const void* pointer);
// "0x" and the value in lower-case hexadecimal, "0x0" included.
std::string HexForm(uint64_t value);

std::string DumpInfoBuffer(const void* data, const GenTL::INFO_DATATYPE* type, const size_t* size);
std::string DumpGenericBuffer(const void* data, const size_t* size);
std::string DumpGenericBufferWithDeref(const void* data, const size_t* size);
std::string DumpString(const char* text, const size_t* size);
std::string DumpStringSimple(const char* text);
std::string DumpInfoCmdVals(const GenTL::INFO_DATATYPE* piType, const void* pBuffer, const size_t* piSize);
// The same, with the buffer read no further than `dump_size` while *piSize is shown as
// the caller's variable holds it.
std::string DumpInfoCmdValsWithin(const GenTL::INFO_DATATYPE* piType, const void* pBuffer, const size_t* piSize,
                                  const size_t* dump_size);
// Written after a handle's value; handles carry no annotation.
std::string DumpHandleInfo(const void* handle);

// The value behind an output pointer: unsigned integers in decimal, pointers in pointer form.
std::string DumpDereferencedValue(unsigned long value);
std::string DumpDereferencedValue(unsigned int value);
std::string DumpDereferencedValue(const void* value);

template <class T>
std::string DumpDereferencedPointer(const T* pointer)
{
    if (pointer == nullptr)
        return "{ null }";
    return DumpDereferencedValue(*pointer);
}

// A flag's byte is read as a byte: consumers hand over bool8_t variables, which may hold
// any non-zero value for true.
template <>
std::string DumpDereferencedPointer<bool>(const bool* pointer);

// A code or enumeration value with its name, as in -1009 [GC_ERR_INVALID_PARAMETER].
std::string EnumValue(int value, const char* (*name)(int));
// The code behind the pointer, as EnumValue shows it.
std::string DumpDereferencedPointer(const int* pointer, const char* (*name)(int));

// The first bytes of `*count` records of type T. The byte count saturates, so a made-up
// record count cannot wrap it into something small.
template <class T>
std::string DumpGenericArray(const T* array, const size_t* count)
{
    if (count == nullptr)
        return DumpGenericBuffer(array, nullptr);
    const size_t bytes = *count > SIZE_MAX / sizeof(T) ? SIZE_MAX : *count * sizeof(T);
    return DumpGenericBuffer(array, &bytes);
}

} // namespace GenTLCore

#endif
