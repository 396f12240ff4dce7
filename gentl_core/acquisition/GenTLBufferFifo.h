#ifndef GENTL_CORE_GENTL_BUFFER_FIFO_H
#define GENTL_CORE_GENTL_BUFFER_FIFO_H

// A first-in first-out list of buffers with room reserved ahead. A data stream reserves
// room for every buffer it owns when the buffer is announced or created, so that moving
// buffers between its pools never allocates: a stop or a queue operation cannot fail
// half-way for lack of memory and leave a buffer in no pool.

#include "CoreAssert.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace GenTLCore
{

class GenTLBuffer;

class BufferFifo
{
public:
    // Room for at least `capacity` buffers, grown geometrically so that announcing buffers
    // one by one does not copy the ring each time; std::bad_alloc leaves the list unchanged.
    void Reserve(size_t capacity)
    {
        if (capacity <= slots.size())
            return;
        std::vector<GenTLBuffer*> grown(std::max(capacity, 2 * slots.size()), nullptr);
        for (size_t i = 0; i < count; ++i)
            grown[i] = slots[(head + i) % slots.size()];
        slots.swap(grown);
        head = 0;
    }

    // Within the reserved room.
    void PushBack(GenTLBuffer* buffer)
    {
        GENTL_ASSERT_MSG(count < slots.size(), "buffer list beyond its reserved room");
        slots[(head + count) % slots.size()] = buffer;
        ++count;
    }
    GenTLBuffer* Front() const
    {
        GENTL_ASSERT(count != 0);
        return slots[head];
    }
    void PopFront()
    {
        GENTL_ASSERT(count != 0);
        slots[head] = nullptr;
        head = (head + 1) % slots.size();
        --count;
    }
    // The i-th buffer from the front.
    GenTLBuffer* At(size_t i) const
    {
        GENTL_ASSERT(i < count);
        return slots[(head + i) % slots.size()];
    }
    void Clear()
    {
        while (count != 0)
            PopFront();
        head = 0;
    }

    size_t Size() const { return count; }
    bool Empty() const { return count == 0; }

private:
    std::vector<GenTLBuffer*> slots;
    size_t head = 0;
    size_t count = 0;
};

} // namespace GenTLCore

#endif
