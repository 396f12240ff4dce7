/*
 * Turns the camera wrapper's discovery results into devices for the framework. ListCurrentDevices
 * fills the tag list, and CreateDevice later builds a local device from one such tag without
 * opening the camera. The remaining hooks report success, do nothing or refuse.
 */
#include "GenTLInterfaceLYR.h"

#include "CoreAssert.h"
#include "DeviceTagLYR.h"
#include "ErrorHandling.h"
#include "GenTLLocalDeviceLYR.h"
#include "TzaBox.h"

namespace GenTLCore
{
namespace Lyr
{

GenTLInterfaceLYR::GenTLInterfaceLYR(const SharedPointer<InterfaceTag>& tag) : GenTLInterface(tag) {}

// clang-format off
bool GenTLInterfaceLYR::OnCustomFeaturesPersistStart() { return true; }
bool GenTLInterfaceLYR::OnCustomFeaturesPersistEnd() { return true; }
bool GenTLInterfaceLYR::OnCustomRegistersStreamStart() { return true; }
bool GenTLInterfaceLYR::OnCustomRegistersStreamEnd() { return true; }
// clang-format on

GC_ERROR GenTLInterfaceLYR::ListCurrentDevices(std::vector<SharedPointer<DeviceTag>>& tags, uint64_t timeout)
{
    // Discovery must start from an empty list, so a caller that reuses a vector has to clear it
    // first.
    GENTL_ASSERT_MSG(tags.empty(), "cur_devs.empty ()");
    return TzaBox::discover(tags, timeout, DiscoveryListening());
}

GC_ERROR GenTLInterfaceLYR::ProbeSpecificDevice(const std::string&, const std::string&, SharedPointer<DeviceTag>&)
{
    return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED, "ProbeSpecificDevice: no device can be probed directly");
}

SharedPointer<GenTLLocalDevice> GenTLInterfaceLYR::CreateDevice(const SharedPointer<DeviceTag>& tag)
{
    // The cast yields null for a tag of another type, which the assertion below catches before a
    // device is built on it.
    const SharedPointer<DeviceTagLYR> lyr_tag = DynamicPointerCast<DeviceTagLYR>(tag);
    GENTL_ASSERT_MSG(lyr_tag, "Creating device using invalid device tag");
    return MakeSharedPointer<GenTLLocalDeviceLYR>(lyr_tag);
}

void GenTLInterfaceLYR::AddCustomRegisters() {}

bool GenTLInterfaceLYR::GetCustomModuleEventConfig(size_t& data_size)
{
    data_size = TzaBox::GetMaxEventDataSize();
    return true;
}

} // namespace Lyr
} // namespace GenTLCore
