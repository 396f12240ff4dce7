/*
 * Supplies the texts, flags and ID rules under which the framework runs the test producer. Nearly
 * every override returns a constant, so tests can compare results with literal strings. Two
 * answers vary: the events-engine flag is read from the script on each call, and the lock name
 * depends on the process ID.
 */
#ifndef TEST_PRODUCER_TEST_BRANDING_H
#define TEST_PRODUCER_TEST_BRANDING_H

#include "GenTLBranding.h"
#include "TestProducerScript.h"

namespace TestProducer
{

// The names the tests expect: the producer's environment variables, prefix and separator,
// with vendor and model texts of the test producer. What it does not name keeps the
// framework's default.
class TestBranding : public GenTLCore::DefaultBranding
{
public:
    // Adds one to the script's brandings_created, so a test can see how often the framework makes
    // a branding.
    TestBranding();

    std::string TLTypeName() const override { return "Custom"; }
    int32_t ChunkDataLayout() const override { return 1; }
    int32_t EventDataLayout() const override { return 1; }
    bool MultiPartAware() const override { return true; }
    bool AcquisitionEngineControlFeatures() const override { return true; }
    std::string EnvvarGenTLLogging() const override { return "LYRTL_GENTL_LOGGING"; }
    std::string EnvvarLogLevel() const override { return "LYRTL_LOG_LEVEL"; }
    std::string TLVendorName() const override { return "Test Vendor"; }
    std::string TLModelName() const override { return "testtl"; }
    std::string TLVersionString() const override { return "0.0.1"; }
    std::string ModIDPrefix() const override { return "LyrTL"; }
    // The unique string alone is the ID. The two unnamed arguments have no influence on it.
    std::string DevID(const std::string& unique, const std::string&, const std::string&) const override
    {
        return unique;
    }
    // Device "CAM1" with stream "0" gives "CAM1 0". The second part is the unique string of
    // TestStreamTag, which is the stream's index in decimal.
    std::string StmID(const std::string& device_unique, const std::string& stream_unique) const override
    {
        return device_unique + " " + stream_unique;
    }
    std::string SysDisplayName() const override { return "Test GenTL Producer"; }
    // Process 4711 gets "TestProducer-4711.lock".
    std::string SingleInstLockName() const override;
    bool AllowAnnounceDuringAcq() const override { return true; }
    uint32_t XMLVersionMinor() const override { return 1; }
    std::string XMLNameSystem() const override { return "Test_System.xml"; }
    std::string XMLNameInterface() const override { return "Test_Interface.xml"; }
    std::string XMLNameLocalDevice() const override { return "Test_Localdevice.xml"; }
    std::string XMLNameDataStream() const override { return "Test_Datastream.xml"; }
    std::string XMLNameRemoteDevice() const override { return "Test_Remotedevice.xml"; }
    std::string XMLNamePrefixRemoteDevice() const override { return "Test_Remotedevice_"; }
    char AlternativeIDSeparator() const override { return '#'; }
    uint64_t DefaultDiscoveryTimeout() const override { return default_discovery_timeout_ms; }
    GenTLCore::IDKeyList AlternativeInterfaceIDKeys() const override { return {"MAC"}; }
    // The five descriptions are single empty elements that differ only in ModelName, so the text
    // shows which module it belongs to.
    std::string XMLFileSystem() const override { return "<RegisterDescription ModelName=\"TestSystem\"/>"; }
    std::string XMLFileInterface() const override { return "<RegisterDescription ModelName=\"TestInterface\"/>"; }
    std::string XMLFileLocalDevice() const override { return "<RegisterDescription ModelName=\"TestDevice\"/>"; }
    std::string XMLFileDataStream() const override { return "<RegisterDescription ModelName=\"TestDataStream\"/>"; }
    std::string XMLFileRemoteDevice() const override { return "<RegisterDescription ModelName=\"TestCamera\"/>"; }
    // As the test script sets it.
    bool EventsEngineControlFeatures() const override;
    // A direct probe gets the key SN, a call without one gets RGB. The lists share no key, so the
    // key in use shows which value of direct_probe was passed.
    GenTLCore::IDKeyList AlternativeDeviceIDKeys(bool direct_probe) const override;
};

} // namespace TestProducer

#endif
