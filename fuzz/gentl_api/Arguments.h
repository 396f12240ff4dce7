#ifndef FUZZ_GENTL_API_ARGUMENTS_H
#define FUZZ_GENTL_API_ARGUMENTS_H

// The arguments that need nothing the consumer knows: sizes, commands, indices, time-outs,
// port addresses and null output pointers, each picked by a byte (or a few) of the input.

#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>

namespace GenTLApiFuzz
{

// Sizes a consumer passes with a null pointer: anything, up to SIZE_MAX.
size_t PickAnySize(FuzzInput& in);
// An info command: valid ones and a few past them, the custom range, and odd values.
int32_t PickCommand(FuzzInput& in, int32_t last_valid);
// A small index into a list, or a huge one.
uint32_t PickIndex(FuzzInput& in);
// EventGetData and list-update time-outs: mostly 0, never more than 10 ms.
uint64_t PickTimeout(FuzzInput& in);
// A port address: register addresses of the maps and their ends, the debug and XML areas,
// the end of the address space; optionally moved by a few bytes.
uint64_t PickAddress(FuzzInput& in);

// Whether the call gets a null output pointer; rarely, so that the normal path goes on.
inline bool NullOutput(FuzzInput& in)
{
    return (in.Byte() & 7) == 7;
}

} // namespace GenTLApiFuzz

#endif
