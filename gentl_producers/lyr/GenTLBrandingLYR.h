/*
 * Declares how this producer fills in the framework's GenTLBranding interface, the one place where
 * its identity and capabilities are stated. The class adds no fields, so the methods depend on
 * nothing but their arguments and can be called in any order. Text and digest of an XML document
 * are fetched by separate calls, and a caller relies on both describing the same module.
 */
#ifndef GENTL_PRODUCERS_LYR_GENTL_BRANDING_LYR_H
#define GENTL_PRODUCERS_LYR_GENTL_BRANDING_LYR_H

// The camera producer's fixed names, switches, ID rules and XML documents. Nothing here
// changes at run time; every operation is const and returns a copy, so any thread may ask.

#include "GenTLBranding.h"

#include <cstdint>
#include <string>

namespace GenTLCore
{
namespace Lyr
{

// Each method overrides one from the base, and `override` makes the compiler reject a signature
// that drifts from it.
class GenTLBrandingLYR : public GenTLBranding
{
public:
    std::string TLTypeName() const override;
    int32_t ChunkDataLayout() const override;
    int32_t EventDataLayout() const override;
    // True commits the buffer class to answering the per-part queries.
    bool MultiPartAware() const override;
    bool CompositeBufferAware() const override;
    bool AcquisitionEngineControlFeatures() const override;
    bool EventsEngineControlFeatures() const override;
    uint32_t TLSpecVersionMajor() const override;
    uint32_t TLSpecVersionMinor() const override;
    std::string EnvvarGenTLLogging() const override;
    std::string EnvvarLogLevel() const override;
    std::string TLVendorName() const override;
    std::string TLModelName() const override;
    std::string TLVersionString() const override;
    std::string ModIDPrefix() const override;
    // Only `unique` enters the result; vendor and model are there because the interface passes
    // them.
    std::string DevID(const std::string& unique, const std::string& vendor, const std::string& model) const override;
    // Joins both IDs, device first, with a blank between them.
    std::string StmID(const std::string& device_unique, const std::string& stream_unique) const override;
    std::string SysDisplayName() const override;
    // An empty result, here and for the device below, leaves the choice of name to the framework.
    std::string ItfDisplayName(const std::string& unique, const std::string& info) const override;
    std::string DevDisplayName(const std::string& unique, const std::string& vendor,
                               const std::string& model) const override;
    std::string SingleInstLockName() const override;
    bool RelaxedErrorHandling() const override;
    bool CleanupOrphannedLibInstance() const override;
    bool AllowAnnounceDuringAcq() const override;
    bool TolerateDoubleStopAcq() const override;
    // The GenTL infinite time-out: the discovery itself turns it into its minimum
    // listening time, so no caller ever waits without end.
    uint64_t DefaultDiscoveryTimeout() const override;
    uint32_t DefaultNumAuxBuffers() const override;
    std::string XMLFileSystem() const override;
    std::string XMLFileInterface() const override;
    std::string XMLFileLocalDevice() const override;
    std::string XMLFileDataStream() const override;
    std::string XMLFileRemoteDevice() const override;
    // The version numbers take no module argument, so raising one raises it for every document at
    // once.
    uint32_t XMLVersionMajor() const override;
    uint32_t XMLVersionMinor() const override;
    uint32_t XMLVersionSubminor() const override;
    // The digests have to follow any edit of the embedded documents, as they are served separately
    // from the text.
    Sha1Digest XMLSha1System() const override;
    Sha1Digest XMLSha1Interface() const override;
    Sha1Digest XMLSha1LocalDevice() const override;
    Sha1Digest XMLSha1DataStream() const override;
    Sha1Digest XMLSha1RemoteDevice() const override;
    std::string XMLNameSystem() const override;
    std::string XMLNameInterface() const override;
    std::string XMLNameLocalDevice() const override;
    std::string XMLNameDataStream() const override;
    std::string XMLNameRemoteDevice() const override;
    std::string XMLNamePrefixRemoteDevice() const override;
    char AlternativeIDSeparator() const override;
    // `direct_probe` true gives an empty list, false the single key "RGB".
    IDKeyList AlternativeDeviceIDKeys(bool direct_probe) const override;
    IDKeyList AlternativeInterfaceIDKeys() const override;
    IDKeyList AlternativeDataStreamIDKeys() const override;
};

} // namespace Lyr
} // namespace GenTLCore

#endif
