/*
 * Adds one 32-bit register to the virtual remote device. AddCustomRegisters ties its address to an
 * ID, and the read and write hooks recognise the register by that ID, backed by a plain member:
 * writing 5 makes the next read return 5.
 */
#include "TestRemoteDevice.h"

#include "ErrorHandling.h"
#include "TestProducerScript.h"

namespace TestProducer
{
namespace
{
constexpr unsigned int CAMERA_REGISTER_ID = 10000;
}

TestRemoteDevice::TestRemoteDevice(const GenTLCore::SharedPointer<GenTLCore::DeviceTag>& tag)
    : GenTLVirtualRemoteDevice(tag)
{
    ++GetScript().remote_devices_alive;
}

TestRemoteDevice::~TestRemoteDevice()
{
    --GetScript().remote_devices_alive;
}

void TestRemoteDevice::AddCustomRegisters()
{
    AddUint32Register(Script::camera_register, GenTLCore::REG_RW, CAMERA_REGISTER_ID);
}

GenTL::GC_ERROR TestRemoteDevice::DoReadCustomRegister(unsigned int id, uint32_t& value)
{
    // Other IDs go on to the base class, which keeps its own handling of them.
    if (id != CAMERA_REGISTER_ID)
        return GenTLVirtualRemoteDevice::DoReadCustomRegister(id, value);
    value = camera_value;
    return GenTLCore::RetOK();
}

GenTL::GC_ERROR TestRemoteDevice::DoWriteCustomRegister(unsigned int id, uint32_t value)
{
    if (id != CAMERA_REGISTER_ID)
        return GenTLVirtualRemoteDevice::DoWriteCustomRegister(id, value);
    camera_value = value;
    return GenTLCore::RetOK();
}

} // namespace TestProducer
