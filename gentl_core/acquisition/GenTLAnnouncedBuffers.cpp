#include "GenTLAnnouncedBuffers.h"

#include "CoreAssert.h"

#include <algorithm>
#include <functional>

namespace GenTLCore
{

GenTLBuffer* AnnouncedBufferPool::Find(GenTL::BUFFER_HANDLE handle) const
{
    const auto found = by_handle.find(handle);
    return found != by_handle.end() ? found->second : nullptr;
}

AnnouncedBufferPool::List::iterator AnnouncedBufferPool::LowerBound(GenTL::BUFFER_HANDLE handle)
{
    // std::less gives pointers a total order, the order of their values.
    return std::lower_bound(ordered.begin(), ordered.end(), handle,
                            [](const SharedPointer<GenTLBuffer>& entry, GenTL::BUFFER_HANDLE key) {
                                return std::less<GenTL::BUFFER_HANDLE>()(entry->GetHandle(), key);
                            });
}

void AnnouncedBufferPool::Insert(const SharedPointer<GenTLBuffer>& buffer)
{
    GENTL_ASSERT(buffer);
    const GenTL::BUFFER_HANDLE handle = buffer->GetHandle();
    GENTL_ASSERT_MSG(!Contains(handle), "a buffer announced twice under one handle");
    // Both allocations happen before anything changes: the list only grows into reserved
    // room once the hashed entry is in.
    if (ordered.size() == ordered.capacity())
        ordered.reserve(std::max<size_t>(8, 2 * ordered.size()));
    by_handle.emplace(handle, buffer.get());
    ordered.insert(LowerBound(handle), buffer);
}

bool AnnouncedBufferPool::Erase(GenTL::BUFFER_HANDLE handle)
{
    if (by_handle.erase(handle) == 0)
        return false;
    const List::iterator position = LowerBound(handle);
    GENTL_ASSERT(position != ordered.end() && (*position)->GetHandle() == handle);
    ordered.erase(position);
    return true;
}

void AnnouncedBufferPool::Clear()
{
    by_handle.clear();
    // Release the references last: a buffer's destruction never sees itself still listed.
    List released;
    released.swap(ordered);
}

} // namespace GenTLCore
