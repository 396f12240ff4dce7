/*
 * Hands the framework one factory function for the branding and one for the library, each of which
 * makes a new object per call, and leaves the third entry of the configuration null.
 */
#include "GenTLCore.h"
#include "SmartPointers.h"
#include "TestBranding.h"
#include "TestLibrary.h"

namespace
{
GenTLCore::SharedPointer<GenTLCore::GenTLBranding> CreateTestBranding()
{
    return GenTLCore::MakeSharedPointer<TestProducer::TestBranding>();
}

GenTLCore::SharedPointer<GenTLCore::GenTLLibrary> CreateTestLibrary()
{
    return GenTLCore::MakeSharedPointer<TestProducer::TestLibrary>();
}
} // namespace

GenTLCore::CoreConfig GenTLCore::CreateGenTLCoreConfig()
{
    return {&CreateTestBranding, &CreateTestLibrary, nullptr};
}
