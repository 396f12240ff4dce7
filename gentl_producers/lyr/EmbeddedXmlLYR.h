#ifndef GENTL_PRODUCERS_LYR_EMBEDDED_XML_LYR_H
#define GENTL_PRODUCERS_LYR_EMBEDDED_XML_LYR_H

// The five GenICam XML documents the producer serves through its ports, embedded at
// build time together with their file names and SHA1 digests. The build derives each
// digest from the exact bytes of its document, so a text and its digest cannot disagree.

#include "GenTLBranding.h"

#include <string>

namespace GenTLCore
{
namespace Lyr
{

enum class XmlDocument
{
    System,
    Interface,
    LocalDevice,
    DataStream,
    RemoteDevice
};

// Built once, at load at the latest, safe from any thread; valid until the library is
// unloaded.
const std::string& XmlText(XmlDocument document);
// The 20-byte SHA1 digest of XmlText(document), in digest byte order.
const Sha1Digest& XmlSha1(XmlDocument document);
const std::string& XmlFileName(XmlDocument document);

} // namespace Lyr
} // namespace GenTLCore

#endif
