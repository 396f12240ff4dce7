/*
 * Finds the test producer's path in the environment and fetches the last error through the
 * producer's own GCGetLastError. Failures of that query are reported as test failures, and the
 * result then carries no text.
 */
#include "GenTLApi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace TestSupport
{

std::string ProducerModule::DefaultProducerPath()
{
    const char* path = std::getenv("LYR_TEST_PRODUCER");
    if (path == nullptr)
        throw std::runtime_error("LYR_TEST_PRODUCER is not set");
    return path;
}

LastError GetLastError(const GenTLApi& api)
{
    LastError error;
    // The first call, without a buffer, only asks for the size; the second fills a buffer of that
    // size.
    size_t size = 0;
    if (api.GCGetLastError(&error.code, nullptr, &size) != GenTL::GC_ERR_SUCCESS)
    {
        ADD_FAILURE() << "GCGetLastError size query failed";
        return error;
    }
    std::vector<char> text(size);
    if (api.GCGetLastError(&error.code, text.data(), &size) != GenTL::GC_ERR_SUCCESS)
    {
        ADD_FAILURE() << "GCGetLastError failed";
        return error;
    }
    // Copies up to the terminating null, which therefore does not end up in the string.
    error.text.assign(text.data());
    return error;
}

} // namespace TestSupport
