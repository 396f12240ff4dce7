#include "LastError.h"

#include <cstdio>
#include <vector>

namespace GenTLTools
{
namespace
{
// More than any error text needs; a producer that asks for more is not believed.
constexpr size_t longest_text = 64 * 1024;
} // namespace

std::string LastErrorText(const GenTLApi& api)
{
    GenTL::GC_ERROR code = 0;
    size_t size = 0;
    if (api.GCGetLastError(&code, nullptr, &size) != GenTL::GC_ERR_SUCCESS || size == 0 || size > longest_text)
        return "(no last error available)";
    std::vector<char> text(size + 1, 0);
    if (api.GCGetLastError(&code, text.data(), &size) != GenTL::GC_ERR_SUCCESS)
        return "(no last error available)";
    return std::to_string(code) + " " + text.data();
}

void PrintRefusal(const GenTLApi& api, const std::string& what, GenTL::GC_ERROR code)
{
    const std::string reason = LastErrorText(api);
    std::printf("%s: error %d\n  reason: %s\n", what.c_str(), code, reason.c_str());
}

} // namespace GenTLTools
