#ifndef TOOLS_CONSUMER_PORT_DOCUMENT_H
#define TOOLS_CONSUMER_PORT_DOCUMENT_H

// The XML document a port describes itself with, read from the port at the place its
// URL names (GCGetPortURLInfo), as a GenICam consumer finds it.

#include "GenTLModuleLoader.h"

#include <string>

namespace GenTLTools
{

struct PortDocument
{
    std::string file;
    std::string text;
};

// The document of the port's first local URL; false, with the reason, when the port
// names none that can be read (no local URL, a compressed document, a failed read).
bool ReadPortDocument(const GenTLApi& api, GenTL::PORT_HANDLE port, PortDocument& document, std::string& problem);

} // namespace GenTLTools

#endif
