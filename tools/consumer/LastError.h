#ifndef TOOLS_CONSUMER_LAST_ERROR_H
#define TOOLS_CONSUMER_LAST_ERROR_H

#include "GenTLModuleLoader.h"

#include <string>

namespace GenTLTools
{

// The calling thread's last error of the producer as "<code> <text>", or a note that the
// producer has none to give.
std::string LastErrorText(const GenTLApi& api);

} // namespace GenTLTools

#endif
