#ifndef TEST_PRODUCER_TEST_REMOTE_DEVICE_H
#define TEST_PRODUCER_TEST_REMOTE_DEVICE_H

#include "GenTLRemoteDevice.h"

#include <cstdint>

namespace TestProducer
{

// The test producer's remote device: the remote XML text plus one camera register
// (Script::camera_register), and
// an instance count so that tests can see a Device's close release its remote port.
class TestRemoteDevice : public GenTLCore::GenTLVirtualRemoteDevice
{
public:
    explicit TestRemoteDevice(const GenTLCore::SharedPointer<GenTLCore::DeviceTag>& tag);
    ~TestRemoteDevice() override;

protected:
    void AddCustomRegisters() override;
    using GenTLCore::GenTLRegisterMap::DoReadCustomRegister;
    using GenTLCore::GenTLRegisterMap::DoWriteCustomRegister;
    GenTL::GC_ERROR DoReadCustomRegister(unsigned int id, uint32_t& value) override;
    GenTL::GC_ERROR DoWriteCustomRegister(unsigned int id, uint32_t value) override;

private:
    uint32_t camera_value = 0; // under the port's lock
};

} // namespace TestProducer

#endif
