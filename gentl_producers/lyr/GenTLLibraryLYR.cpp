/*
 * Supplies the library-level hooks, which succeed without doing work, and creates the System
 * object through which the framework reaches the rest of the producer.
 */
#include "GenTLLibraryLYR.h"

#include "GenTLSystemLYR.h"

namespace GenTLCore
{
namespace Lyr
{

bool GenTLLibraryLYR::SingleProducerInstanceEnforced() const
{
    return false;
}

bool GenTLLibraryLYR::TLSpecificInit()
{
    return true;
}

bool GenTLLibraryLYR::TLSpecificUninit()
{
    return true;
}

void GenTLLibraryLYR::LogHostTLOverview() {}

SharedPointer<GenTLSystem> GenTLLibraryLYR::CreateSystem()
{
    return MakeSharedPointer<GenTLSystemLYR>();
}

} // namespace Lyr
} // namespace GenTLCore
