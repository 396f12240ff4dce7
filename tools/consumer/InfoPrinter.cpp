/*
 * Turns a two-step info query into printable text: the first call learns the size, the second
 * fills a buffer, and the type reported last picks how the bytes are read.
 */
#include "InfoPrinter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <vector>

namespace GenTLTools
{
namespace
{
// Copying with memcpy avoids alignment and aliasing trouble in the char buffer; when fewer bytes
// arrive than T holds, the rest of the value stays zero.
template <class T>
T Read(const std::vector<char>& bytes)
{
    T value{};
    std::memcpy(&value, bytes.data(), std::min(sizeof value, bytes.size()));
    return value;
}
} // namespace

std::string QueryInfoText(const InfoQuery& query)
{
    GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
    size_t size = 0;
    GenTL::GC_ERROR err = query(&type, nullptr, &size);
    if (err != GenTL::GC_ERR_SUCCESS)
        return "<error " + std::to_string(err) + ">";
    // The extra zero byte ends a string that comes without a terminator, and keeps bytes[0] valid
    // when the size is 0. The second query is still told the size without it.
    std::vector<char> bytes(size + 1, 0);
    err = query(&type, bytes.data(), &size);
    if (err != GenTL::GC_ERR_SUCCESS)
        return "<error " + std::to_string(err) + ">";
    std::ostringstream out;
    switch (type)
    {
    // The quotes keep a string value that itself starts with <error distinguishable from a failed
    // query, which callers detect by that prefix.
    case GenTL::INFO_DATATYPE_STRING: out << '"' << bytes.data() << '"'; break;
    case GenTL::INFO_DATATYPE_INT16: out << Read<int16_t>(bytes); break;
    case GenTL::INFO_DATATYPE_UINT16: out << Read<uint16_t>(bytes); break;
    case GenTL::INFO_DATATYPE_INT32: out << Read<int32_t>(bytes); break;
    case GenTL::INFO_DATATYPE_UINT32: out << Read<uint32_t>(bytes); break;
    case GenTL::INFO_DATATYPE_INT64: out << Read<int64_t>(bytes); break;
    case GenTL::INFO_DATATYPE_UINT64: out << Read<uint64_t>(bytes); break;
    case GenTL::INFO_DATATYPE_FLOAT64: out << Read<double>(bytes); break;
    case GenTL::INFO_DATATYPE_BOOL8: out << (bytes[0] != 0 ? "true" : "false"); break;
    case GenTL::INFO_DATATYPE_SIZET: out << Read<size_t>(bytes); break;
    case GenTL::INFO_DATATYPE_PTRDIFF: out << Read<ptrdiff_t>(bytes); break;
    case GenTL::INFO_DATATYPE_PTR: out << Read<void*>(bytes); break;
    default: out << "<" << size << " bytes of type " << type << ">"; break;
    }
    return out.str();
}

} // namespace GenTLTools
