#ifndef TOOLS_CONSUMER_LOCAL_URL_H
#define TOOLS_CONSUMER_LOCAL_URL_H

// The URL through which a port names its XML document when the document lies in the
// port itself: "local:[///]<file>;<address>;<length>[?SchemaVersion=<x.y.z>]", the
// address and length in hexadecimal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace GenTLTools
{

struct LocalUrl
{
    std::string file;
    uint64_t address = 0;
    uint64_t length = 0;
};

// The parts of a local URL; empty for any other scheme, a URL that does not parse, a
// number that does not fit in 64 bits or a length of 0. The text comes from the producer
// and is checked as untrusted input.
std::optional<LocalUrl> ParseLocalUrl(std::string_view url);

} // namespace GenTLTools

#endif
