#ifndef TEST_SUPPORT_REFUSED_HANDLE_CALLS_H
#define TEST_SUPPORT_REFUSED_HANDLE_CALLS_H

// A consumer that passes a handle no module of the producer has: a call of every function
// with that handle in each of its handle arguments.

#include "GenTLApi.h"
#include "MisuseCase.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TestSupport
{

class RefusedHandleCalls
{
public:
    // Where the calls write their answers: the caller's, which it may reset between calls.
    struct Answers
    {
        char* text;
        size_t& size; // of `text`, as the calls pass it
        GenTL::INFO_DATATYPE& type;
        uint32_t& number;
    };
    // What the calls name beside the refused handle.
    struct Beside
    {
        GenTL::DS_HANDLE stream;     // open, the other handle of the buffer calls
        GenTL::BUFFER_HANDLE buffer; // announced on `stream`, the other handle of the stream calls
        uint64_t address;            // of the stacked register accesses
        const char* interface_id;
        const char* device_id; // asked about
        const char* device_to_open;
    };

    // The calls of `consumer_api` with the handle `refused`; every one is to be answered
    // GC_ERR_INVALID_HANDLE and to leave `out` null.
    RefusedHandleCalls(const GenTLApi& consumer_api, void* refused, const Answers& answers, const Beside& beside);
    RefusedHandleCalls(const RefusedHandleCalls&) = delete;
    RefusedHandleCalls& operator=(const RefusedHandleCalls&) = delete;

    std::vector<MisuseCase> cases;
    // Where the calls that hand out a handle are asked to put it.
    void* out = nullptr;

private:
    // Named as the calls name them.
    const GenTLApi& api;
    void* const h;
    char* const text;
    size_t& size;
    GenTL::INFO_DATATYPE& type;
    uint32_t& number;
    const GenTL::DS_HANDLE stream;
    const GenTL::BUFFER_HANDLE buffer;
    const char* const interface_id;
    const char* const device_id;
    const char* const device_to_open;
    size_t one = 1;
    uint32_t value = 0;
    GenTL::PORT_REGISTER_STACK_ENTRY entries[1] = {};
    GenTL::DS_BUFFER_INFO_STACKED infos[1] = {};
    GenTL::DS_BUFFER_PART_INFO_STACKED parts[1] = {};
};

} // namespace TestSupport

#endif
