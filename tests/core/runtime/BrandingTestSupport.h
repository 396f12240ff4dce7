#ifndef CORE_TESTS_BRANDING_TEST_SUPPORT_H
#define CORE_TESTS_BRANDING_TEST_SUPPORT_H

#include "GenTLBranding.h"

// A branding with the producer's prefix, separator and environment variable names,
// for tests of framework code that asks GetBranding().
class ProducerLikeBranding : public GenTLCore::DefaultBranding
{
public:
    std::string EnvvarLogLevel() const override { return "LYRTL_LOG_LEVEL"; }
    std::string EnvvarGenTLLogging() const override { return "LYRTL_GENTL_LOGGING"; }
    std::string ModIDPrefix() const override { return "LyrTL"; }
    std::string StmID(const std::string& device_unique, const std::string& stream_unique) const override
    {
        return device_unique + " " + stream_unique;
    }
    char AlternativeIDSeparator() const override { return '#'; }
    std::string XMLNamePrefixRemoteDevice() const override { return "Prefix_"; }
};

// Injects a ProducerLikeBranding, as the start-up does once the producer's branding exists.
inline GenTLCore::SharedPointer<GenTLCore::GenTLBranding> InjectProducerLikeBranding()
{
    GenTLCore::SharedPointer<GenTLCore::GenTLBranding> brand = GenTLCore::MakeSharedPointer<ProducerLikeBranding>();
    GenTLCore::InitBranding()->StartupConfigure(brand);
    return brand;
}

// Injects a ProducerLikeBranding for a scope; the defaults answer again afterwards.
class ScopedProducerLikeBranding
{
public:
    ScopedProducerLikeBranding() : brand(InjectProducerLikeBranding()) {}
    ~ScopedProducerLikeBranding()
    {
        GenTLCore::InitBranding()->StartupConfigure(GenTLCore::SharedPointer<GenTLCore::GenTLBranding>());
    }
    ScopedProducerLikeBranding(const ScopedProducerLikeBranding&) = delete;
    ScopedProducerLikeBranding& operator=(const ScopedProducerLikeBranding&) = delete;

    GenTLCore::SharedPointer<GenTLCore::GenTLBranding> brand;
};

#endif
