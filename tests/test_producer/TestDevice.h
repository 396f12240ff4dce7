#ifndef TEST_PRODUCER_TEST_DEVICE_H
#define TEST_PRODUCER_TEST_DEVICE_H

#include "GenTLLocalDevice.h"
#include "TestDeviceTag.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace TestProducer
{

// The test producer's Device, steered by the script: its connection, what it creates at
// open (TestDataStreams and a TestRemoteDevice), its event engine (which runs no thread:
// events are delivered from the calling thread) and its event engine scheduling. Its one
// custom register (Script::fire_remote_device_event) makes the engine deliver an event.
class TestDevice : public GenTLCore::GenTLLocalDevice
{
public:
    explicit TestDevice(const GenTLCore::SharedPointer<TestDeviceTag>& tag);
    ~TestDevice() override;

protected:
    GenTLCore::SharedPointer<GenTLCore::GenTLRemoteDeviceEvent> CreateRemoteDeviceEvent() override;
    GenTLCore::SharedPointer<GenTLCore::GenTLRemoteDevice> CreateRemoteDevice() override;
    std::vector<GenTLCore::SharedPointer<GenTLCore::GenTLDataStream>> CreateDataStreams() override;
    GenTL::GC_ERROR Connect(GenTL::DEVICE_ACCESS_FLAGS flags) override;
    void Disconnect(GenTLCore::DeviceTag* tag) override;
    bool HasStreamingInterface() const override;
    bool HasEventInterface() const override;
    GenTL::GC_ERROR GetTimestampFrequency(uint64_t& ticks_per_second) const override;
    std::string GetCurrentUserID() const override;
    GenTL::GC_ERROR StartEventEngine(GenTLCore::GenTLRemoteDeviceEvent* event) override;
    bool StopEventEngine() override;
    bool SetEventEngineThreadPriority(int32_t policy, int32_t priority) override;
    bool GetEventEngineThreadPriority(int32_t& policy, int32_t& priority) override;

    void AddCustomRegisters() override;
    using GenTLCore::GenTLRegisterMap::DoWriteCustomRegister;
    GenTL::GC_ERROR DoWriteCustomRegister(unsigned int id, uint32_t value) override;

private:
    // One virtual event packet through the framework's delivery path; false when the
    // Device has no remote-device event to take it.
    bool DeliverTestEvent(uint32_t value);

    const GenTLCore::SharedPointer<TestDeviceTag> tag;
    // True while the current connection lasts; its streams share it. Under the Device lock.
    std::shared_ptr<std::atomic<bool>> connection;
};

} // namespace TestProducer

#endif
