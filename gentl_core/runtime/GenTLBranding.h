/*
 * Supplies the framework's producer-dependent answers through an abstract class, a neutral
 * implementation of it and a start-up control that holds the producer's own one. StartupConfigure
 * puts an injected branding into the control, and GetBranding reads it from there on each call, so
 * an answer can change from the neutral one to the producer's between two calls. Once the control
 * has been deleted, a flag shared inside the .cpp makes GetBranding stop touching it and fall back
 * to the default object, which is never destroyed. Callers get a bare pointer and do not own it.
 */
#ifndef GENTL_CORE_GENTL_BRANDING_H
#define GENTL_CORE_GENTL_BRANDING_H

// Every producer-specific name, text, number and behaviour switch the framework needs
// comes from one branding object. Framework code asks GetBranding() at the moment it
// needs a value instead of copying values around.

#include "StaticInitializationHelper.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GenTLCore
{

using Sha1Digest = std::vector<uint8_t>; // always 20 bytes
using IDKeyList = std::vector<std::string>;

// Every question is pure virtual, so a new one has to be answered in DefaultBranding too;
// otherwise that class becomes abstract and DefaultBrandingInst can no longer construct it.
// Strings, digests and lists come back by value, so a caller may keep them without caring how long
// the branding lives.
class GenTLBranding
{
public:
    // Pure, yet it needs the body given below the class: the destructor of every derived branding
    // calls it.
    virtual ~GenTLBranding() = 0;

    virtual std::string TLTypeName() const = 0;
    virtual int32_t ChunkDataLayout() const = 0;
    virtual int32_t EventDataLayout() const = 0;
    virtual bool MultiPartAware() const = 0;
    virtual bool CompositeBufferAware() const = 0;
    virtual bool AcquisitionEngineControlFeatures() const = 0;
    virtual bool EventsEngineControlFeatures() const = 0;
    virtual uint32_t TLSpecVersionMajor() const = 0;
    virtual uint32_t TLSpecVersionMinor() const = 0;
    virtual std::string EnvvarGenTLLogging() const = 0;
    virtual std::string EnvvarLogLevel() const = 0;
    virtual std::string TLVendorName() const = 0;
    virtual std::string TLModelName() const = 0;
    virtual std::string TLVersionString() const = 0;
    virtual std::string ModIDPrefix() const = 0;
    // The branding composes the whole ID from these parts, so the three strings must keep this
    // order: they share one type, and a swapped pair still compiles.
    virtual std::string DevID(const std::string& unique, const std::string& vendor, const std::string& model) const = 0;
    virtual std::string StmID(const std::string& device_unique, const std::string& stream_unique) const = 0;
    virtual std::string SysDisplayName() const = 0;
    virtual std::string ItfDisplayName(const std::string& unique, const std::string& info) const = 0;
    virtual std::string DevDisplayName(const std::string& unique, const std::string& vendor,
                                       const std::string& model) const = 0;
    virtual std::string SingleInstLockName() const = 0;
    virtual bool RelaxedErrorHandling() const = 0;
    virtual bool CleanupOrphannedLibInstance() const = 0;
    virtual bool AllowAnnounceDuringAcq() const = 0;
    virtual bool TolerateDoubleStopAcq() const = 0;
    virtual uint64_t DefaultDiscoveryTimeout() const = 0;
    virtual uint32_t DefaultNumAuxBuffers() const = 0;
    virtual std::string XMLFileSystem() const = 0;
    virtual std::string XMLFileInterface() const = 0;
    virtual std::string XMLFileLocalDevice() const = 0;
    virtual std::string XMLFileDataStream() const = 0;
    virtual std::string XMLFileRemoteDevice() const = 0;
    virtual uint32_t XMLVersionMajor() const = 0;
    virtual uint32_t XMLVersionMinor() const = 0;
    virtual uint32_t XMLVersionSubminor() const = 0;
    // The alias is a plain vector, so the type does not enforce the digest length; each override
    // has to return exactly 20 bytes itself.
    virtual Sha1Digest XMLSha1System() const = 0;
    virtual Sha1Digest XMLSha1Interface() const = 0;
    virtual Sha1Digest XMLSha1LocalDevice() const = 0;
    virtual Sha1Digest XMLSha1DataStream() const = 0;
    virtual Sha1Digest XMLSha1RemoteDevice() const = 0;
    virtual std::string XMLNameSystem() const = 0;
    virtual std::string XMLNameInterface() const = 0;
    virtual std::string XMLNameLocalDevice() const = 0;
    virtual std::string XMLNameDataStream() const = 0;
    virtual std::string XMLNameRemoteDevice() const = 0;
    virtual std::string XMLNamePrefixRemoteDevice() const = 0;
    virtual char AlternativeIDSeparator() const = 0;
    // The caller's `direct_probe` lets a branding answer with a different key list for each case;
    // the interface and data stream variants have no such choice.
    virtual IDKeyList AlternativeDeviceIDKeys(bool direct_probe) const = 0;
    virtual IDKeyList AlternativeInterfaceIDKeys() const = 0;
    virtual IDKeyList AlternativeDataStreamIDKeys() const = 0;
};

// Being inline lets several source files include this definition without a duplicate symbol at
// link time.
inline GenTLBranding::~GenTLBranding() {}

// The neutral answers that hold until a producer's branding is injected.
class DefaultBranding : public GenTLBranding
{
public:
    // Text answers are empty strings here, never null, so a caller can use them before injection
    // without a special case.
    std::string TLTypeName() const override { return {}; }
    int32_t ChunkDataLayout() const override { return 0; }
    int32_t EventDataLayout() const override { return 0; }
    bool MultiPartAware() const override { return false; }
    bool CompositeBufferAware() const override { return false; }
    bool AcquisitionEngineControlFeatures() const override { return false; }
    bool EventsEngineControlFeatures() const override { return false; }
    uint32_t TLSpecVersionMajor() const override { return 0; }
    uint32_t TLSpecVersionMinor() const override { return 0; }
    std::string EnvvarGenTLLogging() const override { return {}; }
    std::string EnvvarLogLevel() const override { return {}; }
    std::string TLVendorName() const override { return {}; }
    std::string TLModelName() const override { return {}; }
    std::string TLVersionString() const override { return {}; }
    std::string ModIDPrefix() const override { return {}; }
    std::string DevID(const std::string&, const std::string&, const std::string&) const override { return {}; }
    std::string StmID(const std::string&, const std::string&) const override { return {}; }
    std::string SysDisplayName() const override { return {}; }
    std::string ItfDisplayName(const std::string&, const std::string&) const override { return {}; }
    std::string DevDisplayName(const std::string&, const std::string&, const std::string&) const override { return {}; }
    std::string SingleInstLockName() const override { return {}; }
    // The behaviour switches all answer false, so optional behaviour stays off until a producer's
    // branding turns it on.
    bool RelaxedErrorHandling() const override { return false; }
    bool CleanupOrphannedLibInstance() const override { return false; }
    bool AllowAnnounceDuringAcq() const override { return false; }
    bool TolerateDoubleStopAcq() const override { return false; }
    uint64_t DefaultDiscoveryTimeout() const override { return 0; }
    uint32_t DefaultNumAuxBuffers() const override { return 0; }
    std::string XMLFileSystem() const override { return {}; }
    std::string XMLFileInterface() const override { return {}; }
    std::string XMLFileLocalDevice() const override { return {}; }
    std::string XMLFileDataStream() const override { return {}; }
    std::string XMLFileRemoteDevice() const override { return {}; }
    uint32_t XMLVersionMajor() const override { return 0; }
    uint32_t XMLVersionMinor() const override { return 0; }
    uint32_t XMLVersionSubminor() const override { return 0; }
    // Goes through ZeroSha1 instead of returning {}, which would be an empty vector and break the
    // 20-byte rule.
    Sha1Digest XMLSha1System() const override { return ZeroSha1(); }
    Sha1Digest XMLSha1Interface() const override { return ZeroSha1(); }
    Sha1Digest XMLSha1LocalDevice() const override { return ZeroSha1(); }
    Sha1Digest XMLSha1DataStream() const override { return ZeroSha1(); }
    Sha1Digest XMLSha1RemoteDevice() const override { return ZeroSha1(); }
    std::string XMLNameSystem() const override { return {}; }
    std::string XMLNameInterface() const override { return {}; }
    std::string XMLNameLocalDevice() const override { return {}; }
    std::string XMLNameDataStream() const override { return {}; }
    std::string XMLNameRemoteDevice() const override { return {}; }
    std::string XMLNamePrefixRemoteDevice() const override { return {}; }
    // The separator is a character and cannot be empty, so NUL stands for having none.
    char AlternativeIDSeparator() const override { return '\0'; }
    IDKeyList AlternativeDeviceIDKeys(bool) const override { return {}; }
    IDKeyList AlternativeInterfaceIDKeys() const override { return {}; }
    IDKeyList AlternativeDataStreamIDKeys() const override { return {}; }

private:
    // The parentheses matter: Sha1Digest(20, 0) is twenty zero bytes, while Sha1Digest{20, 0}
    // would be two bytes, 20 and 0.
    static Sha1Digest ZeroSha1() { return Sha1Digest(20, 0); }
};

// Start-up control that owns the producer's branding once it is injected.
class BrandingControl : public StaticInitializationHelper
{
public:
    // Raises the flag that GetBranding tests. This happens in the destructor body, before the
    // `branding` member is released, so a call that starts afterwards gets the default object.
    ~BrandingControl() override;
    // Replaces whatever was held before. With a null `brand`, GetBranding goes on answering with
    // the default branding.
    void StartupConfigure(const SharedPointer<GenTLBranding>& brand) override;
    // Null until a branding is injected. The pointer is borrowed from the control, which keeps its
    // hold on the object.
    GenTLBranding* GetInjectedBranding() const;

private:
    SharedPointer<GenTLBranding> branding;
};

// Creates the control on the first call and returns that same address from then on, even after the
// control has been deleted; this is why GetBranding checks its flag before calling here.
BrandingControl* GetBrandingControlInst();
// Does nothing beyond GetBrandingControlInst: it forces the control into existence, and repeated
// calls return the same object.
BrandingControl* InitBranding();

// The producer's branding once injected, else the default branding; never null.
GenTLBranding* GetBranding();

} // namespace GenTLCore

#endif
