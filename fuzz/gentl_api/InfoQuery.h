#ifndef FUZZ_GENTL_API_INFO_QUERY_H
#define FUZZ_GENTL_API_INFO_QUERY_H

// The info query every *GetInfo call (and every call answering a text) shares.

#include "Consumer.h"
#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace GenTLApiFuzz
{

// The mode byte chooses null type, buffer and size pointers and the buffer's size: the
// size a query first answers (as a careful consumer asks), one off it, or a fixed guess.
// `call(type, buffer, size)` makes the call. On success the size reported must fit the
// buffer and a string must end inside it.
struct InfoArgs
{
    bool null_type;
    bool null_buffer;
    bool null_size;
    size_t capacity;
};
// Whether the mode wants the size a query answers first.
bool NeedsAskedSize(uint8_t mode);
InfoArgs InfoArgsOf(uint8_t mode, size_t asked);
void CheckInfoResult(const Consumer& consumer, const char* call, GC_ERROR rc, const InfoArgs& args, INFO_DATATYPE type,
                     const uint8_t* buffer, size_t size);

// What the query answered; `buffer` is set only on success with a buffer passed.
struct InfoResult
{
    GC_ERROR rc;
    const uint8_t* buffer;
    size_t size;
};

template <class Call>
InfoResult InfoQuery(Consumer& consumer, FuzzInput& in, const char* name, Invalid& invalid, Call&& call)
{
    const uint8_t mode = in.Byte();
    size_t asked = 64;
    bool asked_ok = false;
    if (NeedsAskedSize(mode))
    {
        size_t size = 0;
        if (call(nullptr, nullptr, &size) == GC_ERR_SUCCESS && size <= (size_t{1} << 16))
        {
            asked = size;
            asked_ok = true;
        }
    }
    const InfoArgs args = InfoArgsOf(mode, asked);
    INFO_DATATYPE type = -1;
    size_t size = args.capacity;
    uint8_t* const buffer = args.null_buffer ? nullptr : static_cast<uint8_t*>(consumer.Scratch(args.capacity));
    invalid.Add(args.null_size, "a null size pointer");
    const GC_ERROR rc = call(args.null_type ? nullptr : &type, buffer, args.null_size ? nullptr : &size);
    CheckInfoResult(consumer, name, rc, args, type, buffer, size);
    if (asked_ok && args.capacity == asked && !args.null_size && rc == GC_ERR_BUFFER_TOO_SMALL)
        Consumer::Suspicious(std::string(name) + " answered BUFFER_TOO_SMALL for the size its size query asked for");
    if (rc != GC_ERR_SUCCESS || args.null_size)
        return {rc, nullptr, 0};
    return {rc, buffer, size};
}

// A text answer (an ID) of a successful query, when it has its terminator.
const char* TextOf(const InfoResult& result);

} // namespace GenTLApiFuzz

#endif
