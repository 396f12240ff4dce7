#ifndef CONSUMER_TESTS_FAKE_PORT_H
#define CONSUMER_TESTS_FAKE_PORT_H

// A port that exists only in the test: a block of memory at a base address and a list of
// URLs, behind the few GenTL functions the consumer's document and register code calls.
// One port at a time, so that plain function pointers can reach it.

#include "GenTLModuleLoader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ConsumerTest
{

struct FakePort
{
    uint64_t base = 0;
    std::vector<uint8_t> memory;
    std::vector<std::string> urls;
    // What a read or write answers instead of touching the memory; success by default.
    GenTL::GC_ERROR refusal = GenTL::GC_ERR_SUCCESS;
    // Reads answer at most this many bytes, to play a port that reads short.
    size_t most_bytes_read = SIZE_MAX;
    int reads = 0;

    FakePort();
    ~FakePort();
    FakePort(const FakePort&) = delete;
    FakePort& operator=(const FakePort&) = delete;

    // The functions that reach this port; the others stay null.
    const GenTLTools::GenTLApi& Api() const { return api; }
    GenTL::PORT_HANDLE Handle() { return this; }

private:
    GenTLTools::GenTLApi api;
};

} // namespace ConsumerTest

#endif
