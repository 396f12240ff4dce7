#ifndef TEST_PRODUCER_TEST_SYSTEM_H
#define TEST_PRODUCER_TEST_SYSTEM_H

#include "GenTLSystem.h"

namespace TestProducer
{

// The test producer's System: lists the interfaces the test script names, and counts its
// instances and the closes of its handle so that tests can see GCCloseLib close and
// release it.
class TestSystem : public GenTLCore::GenTLSystem
{
public:
    TestSystem();
    ~TestSystem() override;

protected:
    GenTL::GC_ERROR DoClose() override;
    GenTL::GC_ERROR ListCurrentInterfaces(std::vector<GenTLCore::SharedPointer<GenTLCore::InterfaceTag>>& tags,
                                          uint64_t timeout) override;
    GenTLCore::SharedPointer<GenTLCore::GenTLInterface> CreateInterface(
        const GenTLCore::SharedPointer<GenTLCore::InterfaceTag>& tag) override;
};

} // namespace TestProducer

#endif
