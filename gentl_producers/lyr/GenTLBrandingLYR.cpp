/*
 * Gives the framework this producer's fixed identity: names, version numbers, capability flags, ID
 * formats and the embedded XML documents. The methods shown read no member, so they can be asked
 * in any order and as often as needed. The XML answers come in three sets, text, SHA-1 digest and
 * file name, and within each set the module's XmlDocument value picks the entry. The capability
 * flags are promises that the buffer and stream classes have to keep, so a flag and the code
 * behind it must change together.
 */
#include "GenTLBrandingLYR.h"

#include "EmbeddedXmlLYR.h"

namespace GenTLCore
{
namespace Lyr
{

// clang-format off
std::string GenTLBrandingLYR::TLTypeName() const { return "Custom"; }
int32_t GenTLBrandingLYR::ChunkDataLayout() const { return 1; }
int32_t GenTLBrandingLYR::EventDataLayout() const { return 1; }
// GenTLBufferLYR reports a multi-part payload as soon as a frame has more than one part, and then
// refuses the image-wide size and format queries.
bool GenTLBrandingLYR::MultiPartAware() const { return true; }
// Part addresses are worked out from one contiguous base per buffer, see CopyAuxBufferMetadata,
// which a buffer made of several segments would not fit.
bool GenTLBrandingLYR::CompositeBufferAware() const { return false; }
bool GenTLBrandingLYR::AcquisitionEngineControlFeatures() const { return true; }
bool GenTLBrandingLYR::EventsEngineControlFeatures() const { return false; }
uint32_t GenTLBrandingLYR::TLSpecVersionMajor() const { return 0; }
uint32_t GenTLBrandingLYR::TLSpecVersionMinor() const { return 0; }
// Environment variables are shared by the whole process, so the LYRTL_ prefix keeps these two
// apart from those of other producers loaded beside this one.
std::string GenTLBrandingLYR::EnvvarGenTLLogging() const { return "LYRTL_GENTL_LOGGING"; }
std::string GenTLBrandingLYR::EnvvarLogLevel() const { return "LYRTL_LOG_LEVEL"; }
std::string GenTLBrandingLYR::TLVendorName() const { return "VARNO Systems GmbH"; }
std::string GenTLBrandingLYR::TLModelName() const { return "lyr"; }
std::string GenTLBrandingLYR::TLVersionString() const { return "0.1"; }
std::string GenTLBrandingLYR::ModIDPrefix() const { return "LyrTL"; }

// The other two arguments are ignored, so telling devices apart rests on `unique` alone.
std::string GenTLBrandingLYR::DevID(const std::string& unique, const std::string&, const std::string&) const
{
    return unique;
}

// Device "cam0" with stream "0" gives "cam0 0"; the device part keeps equally named streams of two
// devices apart.
std::string GenTLBrandingLYR::StmID(const std::string& device_unique, const std::string& stream_unique) const
{
    return device_unique + " " + stream_unique;
}

std::string GenTLBrandingLYR::SysDisplayName() const { return "LYR, a TzaCamLib based GenTL Producer"; }

// Empty: the framework's own display names apply.
std::string GenTLBrandingLYR::ItfDisplayName(const std::string&, const std::string&) const { return {}; }
std::string GenTLBrandingLYR::DevDisplayName(const std::string&, const std::string&, const std::string&) const
{
    return {};
}

std::string GenTLBrandingLYR::SingleInstLockName() const { return "LyrTL.lock"; }
bool GenTLBrandingLYR::RelaxedErrorHandling() const { return false; }
bool GenTLBrandingLYR::CleanupOrphannedLibInstance() const { return false; }
bool GenTLBrandingLYR::AllowAnnounceDuringAcq() const { return true; }
bool GenTLBrandingLYR::TolerateDoubleStopAcq() const { return false; }
// The value GenTL uses for an infinite timeout.
uint64_t GenTLBrandingLYR::DefaultDiscoveryTimeout() const { return UINT64_MAX; }
// Only the default count: the stream and buffer classes do handle auxiliary buffers, counting them
// apart from the consumer's and moving their part addresses on a copy.
uint32_t GenTLBrandingLYR::DefaultNumAuxBuffers() const { return 0; }

std::string GenTLBrandingLYR::XMLFileSystem() const { return XmlText(XmlDocument::System); }
std::string GenTLBrandingLYR::XMLFileInterface() const { return XmlText(XmlDocument::Interface); }
std::string GenTLBrandingLYR::XMLFileLocalDevice() const { return XmlText(XmlDocument::LocalDevice); }
std::string GenTLBrandingLYR::XMLFileDataStream() const { return XmlText(XmlDocument::DataStream); }
std::string GenTLBrandingLYR::XMLFileRemoteDevice() const { return XmlText(XmlDocument::RemoteDevice); }

// Together 0.1.0, one version for all the XML documents, since no module is passed in. It is kept
// apart from the producer version in TLVersionString.
uint32_t GenTLBrandingLYR::XMLVersionMajor() const { return 0; }
uint32_t GenTLBrandingLYR::XMLVersionMinor() const { return 1; }
uint32_t GenTLBrandingLYR::XMLVersionSubminor() const { return 0; }

// GenTL lets a consumer compare this hash with the XML it fetched, so a module's digest and text
// must be looked up with the same XmlDocument value.
Sha1Digest GenTLBrandingLYR::XMLSha1System() const { return XmlSha1(XmlDocument::System); }
Sha1Digest GenTLBrandingLYR::XMLSha1Interface() const { return XmlSha1(XmlDocument::Interface); }
Sha1Digest GenTLBrandingLYR::XMLSha1LocalDevice() const { return XmlSha1(XmlDocument::LocalDevice); }
Sha1Digest GenTLBrandingLYR::XMLSha1DataStream() const { return XmlSha1(XmlDocument::DataStream); }
Sha1Digest GenTLBrandingLYR::XMLSha1RemoteDevice() const { return XmlSha1(XmlDocument::RemoteDevice); }

std::string GenTLBrandingLYR::XMLNameSystem() const { return XmlFileName(XmlDocument::System); }
std::string GenTLBrandingLYR::XMLNameInterface() const { return XmlFileName(XmlDocument::Interface); }
std::string GenTLBrandingLYR::XMLNameLocalDevice() const { return XmlFileName(XmlDocument::LocalDevice); }
std::string GenTLBrandingLYR::XMLNameDataStream() const { return XmlFileName(XmlDocument::DataStream); }
std::string GenTLBrandingLYR::XMLNameRemoteDevice() const { return XmlFileName(XmlDocument::RemoteDevice); }
// A literal of its own, not derived from XmlFileName: renaming the remote device document does not
// change it.
std::string GenTLBrandingLYR::XMLNamePrefixRemoteDevice() const { return "VarnoSystemsGmbH_lyr_Remotedevice_"; }

char GenTLBrandingLYR::AlternativeIDSeparator() const { return '#'; }

// No device can be probed directly; a known device is asked to verify "RGB".
IDKeyList GenTLBrandingLYR::AlternativeDeviceIDKeys(bool direct_probe) const
{
    if (direct_probe)
        return {};
    return {"RGB"};
}

// No keys here: alternative IDs are offered for devices only.
IDKeyList GenTLBrandingLYR::AlternativeInterfaceIDKeys() const { return {}; }
IDKeyList GenTLBrandingLYR::AlternativeDataStreamIDKeys() const { return {}; }
// clang-format on

} // namespace Lyr
} // namespace GenTLCore
