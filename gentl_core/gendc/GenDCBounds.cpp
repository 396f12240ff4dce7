// Whether one memory region lies inside another, decided in offsets so that no end
// address is ever computed (a huge size cannot wrap into a small end).

#include "GenDCProtocolSupport.h"

namespace GenTLCore
{

bool IsSubRegion(const MemoryRegion_& inner, const MemoryRegion_& outer)
{
    if (inner.address == nullptr || outer.address == nullptr)
        return false;
    // Addresses of different objects are compared as integers: comparing the pointers
    // themselves is defined only within one object.
    const uintptr_t inner_begin = reinterpret_cast<uintptr_t>(inner.address);
    const uintptr_t outer_begin = reinterpret_cast<uintptr_t>(outer.address);
    if (inner_begin < outer_begin)
        return false;
    const uint64_t offset = inner_begin - outer_begin;
    return offset <= outer.size && inner.size <= outer.size - offset;
}

} // namespace GenTLCore
