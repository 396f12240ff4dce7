#ifndef GENTL_CORE_GENTL_ANNOUNCED_BUFFERS_H
#define GENTL_CORE_GENTL_ANNOUNCED_BUFFERS_H

// Every buffer announced in one data stream, keyed by its consumer handle. The consumer's
// handle is resolved here on every DSQueueBuffer and buffer query, so the lookup is hashed
// and costs the same with four or four thousand buffers. DSGetBufferID, start and the
// overlap test walk the buffers in ascending handle order, which a sorted list keeps;
// only announce and revoke pay for keeping it sorted.
//
// Not thread-safe on its own: the data stream's lock guards it.

#include "GenTLBuffer.h"
#include "SmartPointers.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace GenTLCore
{

class AnnouncedBufferPool
{
public:
    using List = std::vector<SharedPointer<GenTLBuffer>>;

    // Null when no announced buffer has this handle.
    GenTLBuffer* Find(GenTL::BUFFER_HANDLE handle) const;
    bool Contains(GenTL::BUFFER_HANDLE handle) const { return Find(handle) != nullptr; }

    // Enters a buffer whose handle is not present. On an allocation failure nothing is
    // entered and the exception passes on.
    void Insert(const SharedPointer<GenTLBuffer>& buffer);
    // False when the handle was not present.
    bool Erase(GenTL::BUFFER_HANDLE handle);
    void Clear();

    size_t Size() const { return ordered.size(); }
    bool Empty() const { return ordered.empty(); }
    // In ascending handle order.
    const SharedPointer<GenTLBuffer>& At(size_t index) const { return ordered[index]; }
    List::const_iterator begin() const { return ordered.begin(); }
    List::const_iterator end() const { return ordered.end(); }

private:
    List::iterator LowerBound(GenTL::BUFFER_HANDLE handle);

    std::unordered_map<GenTL::BUFFER_HANDLE, GenTLBuffer*> by_handle;
    List ordered; // holds the stream's strong references
};

} // namespace GenTLCore

#endif
