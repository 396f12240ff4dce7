#ifndef GENTL_CORE_GENTL_HANDLE_POOL_H
#define GENTL_CORE_GENTL_HANDLE_POOL_H

// The consumer's open handles: each maps to the handle it was opened under and a strong
// reference that keeps its object alive. Every call of the consumer resolves its handle
// here, so a lookup is hashed and costs the same with ten or ten thousand open handles:
// one multiplication and, as a rule, one probe of a flat table that stays at most half
// full. Each entry also lists its children ordered by handle value: a recursive close
// visits exactly the children, siblings in ascending order, without scanning the pool.
//
// Not thread-safe on its own: the library lock guards it.

#include "GenTLHandle.h"
#include "SmartPointers.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <type_traits>
#include <vector>

namespace GenTLCore
{
class GenTLPort;
class GenTLModule;
class GenTLSystem;
class GenTLInterface;
class GenTLLocalDevice;
class GenTLRemoteDevice;
class GenTLDataStream;
class GenTLBuffer;
class GenTLEvent;

// The framework classes a consumer call looks a handle up as, one bit each. Which of them
// an object is never changes, so the pool works it out once, when the handle enters, and
// a lookup then tests a bit instead of running a dynamic cast (whose type-name compares
// dominate a call that does little else). Other classes (bit 0) are tested by a dynamic
// cast at each lookup.
template <class T>
struct PooledClassBit : std::integral_constant<uint32_t, 0>
{
};
template <>
struct PooledClassBit<GenTLPort> : std::integral_constant<uint32_t, 1u << 0>
{
};
template <>
struct PooledClassBit<GenTLModule> : std::integral_constant<uint32_t, 1u << 1>
{
};
template <>
struct PooledClassBit<GenTLSystem> : std::integral_constant<uint32_t, 1u << 2>
{
};
template <>
struct PooledClassBit<GenTLInterface> : std::integral_constant<uint32_t, 1u << 3>
{
};
template <>
struct PooledClassBit<GenTLLocalDevice> : std::integral_constant<uint32_t, 1u << 4>
{
};
template <>
struct PooledClassBit<GenTLRemoteDevice> : std::integral_constant<uint32_t, 1u << 5>
{
};
template <>
struct PooledClassBit<GenTLDataStream> : std::integral_constant<uint32_t, 1u << 6>
{
};
template <>
struct PooledClassBit<GenTLBuffer> : std::integral_constant<uint32_t, 1u << 7>
{
};
template <>
struct PooledClassBit<GenTLEvent> : std::integral_constant<uint32_t, 1u << 8>
{
};

// The bits of every class above that `object` is.
uint32_t PooledClassesOf(GenTLHandle& object);

class GenTLHandlePool
{
public:
    struct HandleInfo
    {
        GENTL_HANDLE hparent = nullptr; // null for the System
        SharedPointer<GenTLHandle> ptr; // never empty in the pool
    };

    // Null when `handle` is not in the pool. The result stays valid until the entry itself
    // is removed (entering or removing other handles does not move it).
    const HandleInfo* Find(GENTL_HANDLE handle) const
    {
        const Entry* entry = FindEntry(handle);
        return entry != nullptr ? &entry->info : nullptr;
    }
    // The same, with the object's PooledClassesOf bits in `classes` when found.
    const HandleInfo* Find(GENTL_HANDLE handle, uint32_t& classes) const
    {
        const Entry* entry = FindEntry(handle);
        if (entry == nullptr)
            return nullptr;
        classes = entry->classes;
        return &entry->info;
    }
    bool Contains(GENTL_HANDLE handle) const { return Find(handle) != nullptr; }

    // Enters `handle`, whose parent is null or already in the pool and which is not in it
    // yet. On an allocation failure nothing is entered and the exception passes on.
    void Insert(GENTL_HANDLE handle, const HandleInfo& info);
    // Removes `handle`, whose children must have left before it.
    void Remove(GENTL_HANDLE handle);

    // The child of `handle` with the lowest handle value; null when it has none.
    GENTL_HANDLE FirstChild(GENTL_HANDLE handle) const;

    // Calls `visit` with the object of every entry, in no particular order; `visit` must
    // not change the pool.
    template <class Visit>
    void ForEachObject(Visit&& visit) const
    {
        for (const Slot& slot : slots)
        {
            if (slot.entry)
                visit(slot.entry->info.ptr);
        }
    }

    bool Empty() const { return count == 0; }
    size_t Size() const { return count; }
    void Clear();

private:
    struct Entry
    {
        HandleInfo info;
        uint32_t classes = 0; // PooledClassesOf the object
        // std::less gives pointers a total order, the order of their values here.
        std::set<GENTL_HANDLE> children;
    };
    // Open addressing with linear probing; a slot without entry is free. Entries live in
    // blocks of their own, so a growing table moves no entry.
    struct Slot
    {
        GENTL_HANDLE handle = nullptr;
        std::unique_ptr<Entry> entry;
    };

    // Inline, with Probe and Home: every consumer call runs them.
    Entry* FindEntry(GENTL_HANDLE handle) const
    {
        if (handle == nullptr || count == 0)
            return nullptr;
        return slots[Probe(handle)].entry.get();
    }
    // The slot holding `handle`, or the free slot where it would go.
    size_t Probe(GENTL_HANDLE handle) const
    {
        const size_t mask = slots.size() - 1;
        size_t i = Home(handle);
        while (slots[i].entry && slots[i].handle != handle)
            i = (i + 1) & mask;
        return i;
    }
    size_t Home(GENTL_HANDLE handle) const
    {
        // Fibonacci hashing: the top bits of the product depend on every bit of the
        // address, whose low bits (alignment) carry nothing.
        const uint64_t key = reinterpret_cast<uintptr_t>(handle);
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> hash_shift);
    }
    // Makes room for one more entry; may throw, with the table unchanged.
    void ReserveOneMore();

    std::vector<Slot> slots;      // empty or a power of two long
    unsigned int hash_shift = 64; // 64 - log2(slots.size())
    size_t count = 0;
};

} // namespace GenTLCore

#endif
