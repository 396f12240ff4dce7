/*
 * Fetches the producer's last error with a size call and then a text call, giving one fixed note
 * if either fails or the size is 0.
 */
#include "LastError.h"

#include <vector>

namespace GenTLTools
{

std::string LastErrorText(const GenTLApi& api)
{
    GenTL::GC_ERROR code = 0;
    size_t size = 0;
    if (api.GCGetLastError(&code, nullptr, &size) != GenTL::GC_ERR_SUCCESS || size == 0)
        return "(no last error available)";
    // One spare zero byte guarantees termination.
    std::vector<char> text(size + 1, 0);
    if (api.GCGetLastError(&code, text.data(), &size) != GenTL::GC_ERR_SUCCESS)
        return "(no last error available)";
    return std::to_string(code) + " " + text.data();
}

} // namespace GenTLTools
