/*
 * Opens and closes one camera and builds the objects that work on it. Connect has to come before
 * CreateRemoteDevice and CreateDataStreams, because both pass on the wrapper it stores in `box`.
 */
#include "GenTLLocalDeviceLYR.h"

#include "CoreAssert.h"
#include "ErrorHandling.h"
#include "GenTLDataStreamLYR.h"
#include "GenTLRemoteDeviceEventLYR.h"
#include "GenTLRemoteDeviceLYR.h"
#include "StreamTagLYR.h"

#include <new>

namespace GenTLCore
{
namespace Lyr
{

GenTLLocalDeviceLYR::GenTLLocalDeviceLYR(const SharedPointer<DeviceTagLYR>& tag) : GenTLLocalDevice(tag), dev_tag(tag)
{
}

GenTLLocalDeviceLYR::~GenTLLocalDeviceLYR()
{
    GENTL_ASSERT_MSG(dev_tag, "dev_tag");
}

SharedPointer<GenTLRemoteDeviceEvent> GenTLLocalDeviceLYR::CreateRemoteDeviceEvent()
{
    return MakeSharedPointer<GenTLRemoteDeviceEventLYR>(TzaBox::GetMaxEventDataSize());
}

SharedPointer<GenTLRemoteDevice> GenTLLocalDeviceLYR::CreateRemoteDevice()
{
    return MakeSharedPointer<GenTLRemoteDeviceLYR>(dev_tag, box);
}

std::vector<SharedPointer<GenTLDataStream>> GenTLLocalDeviceLYR::CreateDataStreams()
{
    std::vector<SharedPointer<GenTLDataStream>> streams;
    streams.push_back(MakeSharedPointer<GenTLDataStreamLYR>(MakeSharedPointer<StreamTagLYR>("data stream"), box));
    return streams;
}

GC_ERROR GenTLLocalDeviceLYR::Connect(GenTL::DEVICE_ACCESS_FLAGS flags)
{
    switch (flags)
    {
    // Read-only is a known mode that gets its own error code; control and exclusive access are
    // opened alike, and an unknown flag counts as a bad parameter.
    case GenTL::DEVICE_ACCESS_READONLY:
        return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED, "Read-only device access not implemented");
    case GenTL::DEVICE_ACCESS_CONTROL:
    case GenTL::DEVICE_ACCESS_EXCLUSIVE: break;
    default: return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "Invalid device-open access flag requested");
    }
    try
    {
        box = MakeSharedPointer<TzaBox>();
    }
    catch (const std::bad_alloc&)
    {
        return RetErrMsgNoThrow(GenTL::GC_ERR_OUT_OF_MEMORY, "DeviceOpen: out of memory for the camera wrapper");
    }
    // `box` is already set here, so it stays set even when Open fails.
    return box->Open(dev_tag);
}

void GenTLLocalDeviceLYR::Disconnect(DeviceTag*)
{
    // There is no wrapper until a Connect has got as far as creating one.
    if (box)
        box->Close();
}

GC_ERROR GenTLLocalDeviceLYR::GetTimestampFrequency(uint64_t& ticks_per_second) const
{
    // One tick is a microsecond: a difference of 2500000 ticks is 2.5 seconds.
    ticks_per_second = 1000000;
    return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLLocalDeviceLYR::StartEventEngine(GenTLRemoteDeviceEvent*)
{
    return GenTL::GC_ERR_SUCCESS;
}

} // namespace Lyr
} // namespace GenTLCore
