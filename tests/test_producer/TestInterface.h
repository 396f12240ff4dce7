#ifndef TEST_PRODUCER_TEST_INTERFACE_H
#define TEST_PRODUCER_TEST_INTERFACE_H

#include "GenTLInterface.h"

namespace TestProducer
{

// The test producer's Interface: lists and probes the devices the test script names,
// creates test Devices for them, offers a module event when the script asks for one, and
// counts its instances so that tests can see the System release the interfaces it forgets.
class TestInterface : public GenTLCore::GenTLInterface
{
public:
    explicit TestInterface(const GenTLCore::SharedPointer<GenTLCore::InterfaceTag>& tag);
    ~TestInterface() override;

protected:
    GenTL::GC_ERROR ListCurrentDevices(std::vector<GenTLCore::SharedPointer<GenTLCore::DeviceTag>>& tags,
                                       uint64_t timeout) override;
    // Finds a scripted device by its serial number ("SN").
    GenTL::GC_ERROR ProbeSpecificDevice(const std::string& key, const std::string& value,
                                        GenTLCore::SharedPointer<GenTLCore::DeviceTag>& tag) override;
    GenTLCore::SharedPointer<GenTLCore::GenTLLocalDevice> CreateDevice(
        const GenTLCore::SharedPointer<GenTLCore::DeviceTag>& tag) override;
    bool GetCustomModuleEventConfig(size_t& data_size) override;
};

} // namespace TestProducer

#endif
