/*
 * Serves device discovery and creation from the script. Listing and probing both turn scripted
 * entries into fresh TestDeviceTags, and CreateDevice later casts such a tag back to build a
 * TestDevice. Call counters go up before the scripted errors are checked, so failed calls count
 * too.
 */
#include "TestInterface.h"

#include "CoreAssert.h"
#include "ErrorHandling.h"
#include "TestDevice.h"
#include "TestDeviceTag.h"
#include "TestProducerScript.h"

#include <functional>

namespace TestProducer
{

TestInterface::TestInterface(const GenTLCore::SharedPointer<GenTLCore::InterfaceTag>& tag) : GenTLInterface(tag)
{
    ++GetScript().interfaces_alive;
}

TestInterface::~TestInterface()
{
    --GetScript().interfaces_alive;
}

GenTL::GC_ERROR TestInterface::ListCurrentDevices(std::vector<GenTLCore::SharedPointer<GenTLCore::DeviceTag>>& tags,
                                                  uint64_t timeout)
{
    GENTL_ASSERT_MSG(tags.empty(), "cur_devs.empty ()");
    Script& script = GetScript();
    ++script.list_devices_calls;
    script.last_list_devices_timeout = timeout;
    // The hook is a copy, so it runs without the script's devices mutex and may itself call
    // SetDevices; this listing then sees the new list, because Devices() is read afterwards.
    if (const std::function<void()> hook = script.ListDevicesHook())
        hook();
    if (const int32_t error = script.list_devices_error; error != GenTL::GC_ERR_SUCCESS)
        return GenTLCore::RetErrMsg(error, "ListCurrentDevices: the test listing failed");
    for (const Script::Device& device : script.Devices())
        tags.push_back(GenTLCore::MakeSharedPointer<TestDeviceTag>(device));
    return GenTL::GC_ERR_SUCCESS;
}

GenTL::GC_ERROR TestInterface::ProbeSpecificDevice(const std::string& key, const std::string& value,
                                                   GenTLCore::SharedPointer<GenTLCore::DeviceTag>& tag)
{
    Script& script = GetScript();
    ++script.probe_device_calls;
    if (const int32_t error = script.probe_device_error; error != GenTL::GC_ERR_SUCCESS)
        return GenTLCore::RetErrMsg(error, "ProbeSpecificDevice: the test probe failed");
    // An unknown key or an unmatched value is not an error: the call succeeds and leaves the tag
    // as the caller passed it.
    if (key != "SN")
        return GenTL::GC_ERR_SUCCESS;
    for (const Script::Device& device : script.Devices())
    {
        // A device without a serial cannot be found by an empty value; among duplicate serials the
        // first listed wins.
        if (!device.serial.empty() && device.serial == value)
        {
            tag = GenTLCore::MakeSharedPointer<TestDeviceTag>(device);
            break;
        }
    }
    return GenTL::GC_ERR_SUCCESS;
}

GenTLCore::SharedPointer<GenTLCore::GenTLLocalDevice> TestInterface::CreateDevice(
    const GenTLCore::SharedPointer<GenTLCore::DeviceTag>& tag)
{
    if (GetScript().create_device_returns_empty)
        return GenTLCore::SharedPointer<GenTLCore::GenTLLocalDevice>();
    const GenTLCore::SharedPointer<TestDeviceTag> test_tag = GenTLCore::DynamicPointerCast<TestDeviceTag>(tag);
    GENTL_ASSERT_MSG(test_tag, "the test Interface lists test device tags only");
    return GenTLCore::MakeSharedPointer<TestDevice>(test_tag);
}

bool TestInterface::GetCustomModuleEventConfig(size_t& data_size)
{
    // The size is written even when it is 0, and only the result tells whether there is an event:
    // 0 gives false, 8 gives true.
    data_size = GetScript().interface_module_event_size;
    return data_size != 0;
}

} // namespace TestProducer
