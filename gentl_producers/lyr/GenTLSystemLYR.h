#ifndef GENTL_PRODUCERS_LYR_GENTL_SYSTEM_LYR_H
#define GENTL_PRODUCERS_LYR_GENTL_SYSTEM_LYR_H

#include "GenTLSystem.h"

#include <cstdint>
#include <vector>

namespace GenTLCore
{
namespace Lyr
{

// The producer's System: always exactly one interface, the camera library's.
class GenTLSystemLYR : public GenTLSystem
{
public:
    ~GenTLSystemLYR() override = default;

protected:
    GC_ERROR ListCurrentInterfaces(std::vector<SharedPointer<InterfaceTag>>& tags, uint64_t timeout) override;
    SharedPointer<GenTLInterface> CreateInterface(const SharedPointer<InterfaceTag>& tag) override;
};

} // namespace Lyr
} // namespace GenTLCore

#endif
