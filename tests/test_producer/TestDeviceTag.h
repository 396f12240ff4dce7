#ifndef TEST_PRODUCER_TEST_DEVICE_TAG_H
#define TEST_PRODUCER_TEST_DEVICE_TAG_H

#include "GenTLModule.h"
#include "TestProducerScript.h"

#include <mutex>
#include <string>

namespace TestProducer
{

// One device of the test script. The same device as another tag when the unique strings
// match; a rediscovery takes over the fresh tag's description. The remote port reads its
// tag without the Device lock, so the description has a lock of its own.
class TestDeviceTag : public GenTLCore::DeviceTag
{
public:
    explicit TestDeviceTag(const Script::Device& scripted);

    std::string GetUniqueString() const override { return unique; }
    bool IsSameDevice(const GenTLCore::DeviceTag* other) const override;
    std::string GetVendor() const override { return "Test Vendor"; }
    std::string GetModel() const override;
    std::string GetVersion() const override { return "1.0"; }
    std::string GetSerialNumber() const override;
    bool SupportsUserID() const override;
    std::string GetUserID() const override;
    std::string GetManufacturerInfo() const override { return "Built for the framework tests"; }
    int32_t GetTLSpecVersionMajor() const override;
    int32_t GetTLSpecVersionMinor() const override;
    bool IsMisconfigured() const override;
    bool IsControlReady() const override;
    bool IsMonitorReady() const override { return true; }
    void UpdateTag(const GenTLCore::DeviceTag* fresh) override;
    bool VerifyAlternativeID(const std::string& key, const std::string& value) const override;

private:
    Script::Device Description() const;

    const std::string unique;
    mutable std::mutex mutex;
    Script::Device description; // under `mutex`
};

} // namespace TestProducer

#endif
