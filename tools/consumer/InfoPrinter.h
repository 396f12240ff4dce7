#ifndef TOOLS_CONSUMER_INFO_PRINTER_H
#define TOOLS_CONSUMER_INFO_PRINTER_H

#include "GenTL_v1_6.h"

#include <functional>
#include <string>

namespace GenTLTools
{

// One *GetInfo-style query: type pointer, buffer, size pointer.
using InfoQuery = std::function<GenTL::GC_ERROR(GenTL::INFO_DATATYPE*, void*, size_t*)>;

// Asks for the size, then the value, and renders it by its reported data type; a failure
// is rendered as its code.
std::string QueryInfoText(const InfoQuery& query);

} // namespace GenTLTools

#endif
