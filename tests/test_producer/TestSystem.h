#ifndef TEST_PRODUCER_TEST_SYSTEM_H
#define TEST_PRODUCER_TEST_SYSTEM_H

#include "GenTLSystem.h"

namespace TestProducer
{

// The test producer's System: counts its instances and the closes of its handle, so that
// tests can see GCCloseLib close and release it.
class TestSystem : public GenTLCore::GenTLSystem
{
public:
    TestSystem();
    ~TestSystem() override;

    std::string GetID() const override { return "LyrTL_SYSTEM"; }

protected:
    GenTL::GC_ERROR DoClose() override;
};

} // namespace TestProducer

#endif
