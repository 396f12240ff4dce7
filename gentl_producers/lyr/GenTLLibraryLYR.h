#ifndef GENTL_PRODUCERS_LYR_GENTL_LIBRARY_LYR_H
#define GENTL_PRODUCERS_LYR_GENTL_LIBRARY_LYR_H

#include "GenTLLibrary.h"

namespace GenTLCore
{
namespace Lyr
{

// The producer's library root: no single-instance lock, no set-up of its own, and a
// System that offers the camera interface.
class GenTLLibraryLYR : public GenTLLibrary
{
public:
    ~GenTLLibraryLYR() override = default;

protected:
    bool SingleProducerInstanceEnforced() const override;
    bool TLSpecificInit() override;
    bool TLSpecificUninit() override;
    void LogHostTLOverview() override;
    SharedPointer<GenTLSystem> CreateSystem() override;
};

} // namespace Lyr
} // namespace GenTLCore

#endif
