#ifndef GENTL_PRODUCERS_LYR_EMBEDDED_XML_DATA_H
#define GENTL_PRODUCERS_LYR_EMBEDDED_XML_DATA_H

// The raw bytes of the embedded XML documents, as the build generates them from the .xml
// files (xml/EmbedXml.cmake). Plain constant arrays: they are usable before and during
// static initialisation of any other unit.

#include "EmbeddedXmlLYR.h"

#include <cstddef>

namespace GenTLCore
{
namespace Lyr
{

constexpr size_t XML_SHA1_SIZE = 20;

struct EmbeddedXmlData_
{
    const unsigned char* text; // the document's exact bytes, without a terminating NUL
    size_t size;
    const unsigned char* sha1; // 20 bytes, SHA1 of text[0, size)
    const char* file_name;
};

const EmbeddedXmlData_& GetEmbeddedXmlData(XmlDocument document);

} // namespace Lyr
} // namespace GenTLCore

#endif
