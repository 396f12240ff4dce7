#ifndef TOOLS_CONSUMER_LAST_ERROR_H
#define TOOLS_CONSUMER_LAST_ERROR_H

#include "GenTLModuleLoader.h"

#include <string>

namespace GenTLTools
{

// The calling thread's last error of the producer as "<code> <text>", or a note that the
// producer has none to give.
std::string LastErrorText(const GenTLApi& api);

// Tells that the producer refused a request: "<what>: error <code>", then a line with
// what GCGetLastError answers for it. Call it right after the refused call, before any
// other call can replace the last error.
void PrintRefusal(const GenTLApi& api, const std::string& what, GenTL::GC_ERROR code);

} // namespace GenTLTools

#endif
