/*
 * Declares the library object that puts the test script behind the framework's hooks for init,
 * uninit, the single-instance rule and creating the System.
 */
#ifndef TEST_PRODUCER_TEST_LIBRARY_H
#define TEST_PRODUCER_TEST_LIBRARY_H

#include "GenTLLibrary.h"

namespace TestProducer
{

class TestLibrary : public GenTLCore::GenTLLibrary
{
public:
    TestLibrary();

protected:
    bool SingleProducerInstanceEnforced() const override;
    bool TLSpecificInit() override;
    bool TLSpecificUninit() override;
    void LogHostTLOverview() override {}
    GenTLCore::SharedPointer<GenTLCore::GenTLSystem> CreateSystem() override;
};

} // namespace TestProducer

#endif
