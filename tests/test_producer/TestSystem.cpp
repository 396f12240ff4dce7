#include "TestSystem.h"

#include "TestProducerScript.h"

namespace TestProducer
{

TestSystem::TestSystem()
{
    ++GetScript().systems_alive;
}

TestSystem::~TestSystem()
{
    --GetScript().systems_alive;
}

GenTL::GC_ERROR TestSystem::DoClose()
{
    ++GetScript().system_closes;
    return GenTLCore::GenTLSystem::DoClose();
}

} // namespace TestProducer
