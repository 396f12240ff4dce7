#ifndef TEST_SUPPORT_GENTL_API_H
#define TEST_SUPPORT_GENTL_API_H

// The test producer (or any producer module) loaded as a consumer loads it.

#include "GenTLModuleLoader.h"

#include <string>

namespace TestSupport
{

using GenTLTools::GenTLApi;

class ProducerModule : public GenTLTools::GenTLModuleLoader
{
public:
    // The default is the test producer built with the tests (LYR_TEST_PRODUCER).
    explicit ProducerModule(const std::string& path = DefaultProducerPath()) : GenTLModuleLoader(path) {}
    static std::string DefaultProducerPath();
};

// The calling thread's last error as GCGetLastError reports it.
struct LastError
{
    GenTL::GC_ERROR code = 0;
    std::string text;
};
LastError GetLastError(const GenTLApi& api);

} // namespace TestSupport

#endif
