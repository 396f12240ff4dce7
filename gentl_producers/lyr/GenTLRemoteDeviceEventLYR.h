#ifndef GENTL_PRODUCERS_LYR_GENTL_REMOTE_DEVICE_EVENT_LYR_H
#define GENTL_PRODUCERS_LYR_GENTL_REMOTE_DEVICE_EVENT_LYR_H

// The Device's remote-device event, in the framework's virtual packet format. The
// producer runs no event engine, so it is registered and waited for but never receives
// a packet.

#include "GenTLRemoteDeviceEvent.h"

#include <cstddef>

namespace GenTLCore
{
namespace Lyr
{

class GenTLRemoteDeviceEventLYR : public GenTLVirtualRemoteDeviceEvent
{
public:
    // `max_data_size`: the most data bytes one event carries.
    explicit GenTLRemoteDeviceEventLYR(size_t max_data_size);
};

} // namespace Lyr
} // namespace GenTLCore

#endif
