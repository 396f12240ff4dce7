#include "TestBranding.h"

#include "TestProducerScript.h"

#include <unistd.h>

namespace TestProducer
{

TestBranding::TestBranding()
{
    ++GetScript().brandings_created;
}

std::string TestBranding::SingleInstLockName() const
{
    // Per process, so that parallel test processes do not exclude one another.
    return "TestProducer-" + std::to_string(getpid()) + ".lock";
}

bool TestBranding::EventsEngineControlFeatures() const
{
    return GetScript().events_engine_control;
}

GenTLCore::IDKeyList TestBranding::AlternativeDeviceIDKeys(bool direct_probe) const
{
    if (direct_probe)
        return {"SN"};
    return {"RGB"};
}

} // namespace TestProducer
