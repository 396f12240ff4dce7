#include "GenTLHandlePool.h"

#include "CoreAssert.h"
#include "GenTLBuffer.h"
#include "GenTLDataStream.h"
#include "GenTLEvent.h"
#include "GenTLInterface.h"
#include "GenTLLocalDevice.h"
#include "GenTLModule.h"
#include "GenTLPort.h"
#include "GenTLRemoteDevice.h"
#include "GenTLSystem.h"

#include <utility>

namespace GenTLCore
{
namespace
{
template <class T>
uint32_t BitIf(GenTLHandle& object)
{
    return dynamic_cast<T*>(&object) != nullptr ? PooledClassBit<T>::value : 0;
}
} // namespace

uint32_t PooledClassesOf(GenTLHandle& object)
{
    return BitIf<GenTLPort>(object) | BitIf<GenTLModule>(object) | BitIf<GenTLSystem>(object) |
           BitIf<GenTLInterface>(object) | BitIf<GenTLLocalDevice>(object) | BitIf<GenTLRemoteDevice>(object) |
           BitIf<GenTLDataStream>(object) | BitIf<GenTLBuffer>(object) | BitIf<GenTLEvent>(object);
}

void GenTLHandlePool::ReserveOneMore()
{
    // At most half full, so that a lookup as a rule finds its handle, or the free slot
    // that ends its search, in the first slot it tries.
    if ((count + 1) * 2 <= slots.size())
        return;
    const size_t size = slots.empty() ? 16 : slots.size() * 2;
    std::vector<Slot> grown(size); // the only step that may throw
    unsigned int shift = 64;
    for (size_t n = size; n > 1; n >>= 1)
        --shift;
    std::swap(slots, grown);
    hash_shift = shift;
    for (Slot& old : grown)
    {
        if (old.entry)
            slots[Probe(old.handle)] = std::move(old);
    }
}

void GenTLHandlePool::Insert(GENTL_HANDLE handle, const HandleInfo& info)
{
    GENTL_ASSERT_MSG(handle != nullptr && info.ptr, "pooled handle and object");
    Entry* parent = nullptr;
    if (info.hparent != nullptr)
    {
        parent = FindEntry(info.hparent);
        GENTL_ASSERT_MSG(parent != nullptr, "parent handle in the pool");
    }
    GENTL_ASSERT_MSG(FindEntry(handle) == nullptr, "handle not yet in the pool");
    // Everything that may throw comes first; entering the handle then cannot fail, so a
    // child the parent does not list (one no close would ever reach) cannot arise.
    auto entry = std::make_unique<Entry>(Entry{info, PooledClassesOf(*info.ptr), {}});
    ReserveOneMore();
    if (parent != nullptr)
        parent->children.insert(handle);
    Slot& slot = slots[Probe(handle)];
    slot.handle = handle;
    slot.entry = std::move(entry);
    ++count;
}

void GenTLHandlePool::Remove(GENTL_HANDLE handle)
{
    GENTL_ASSERT_MSG(handle != nullptr && count != 0, "removed handle in the pool");
    size_t hole = Probe(handle);
    GENTL_ASSERT_MSG(slots[hole].entry != nullptr, "removed handle in the pool");
    GENTL_ASSERT_MSG(slots[hole].entry->children.empty(), "children closed before their parent");
    const GENTL_HANDLE hparent = slots[hole].entry->info.hparent;
    if (hparent != nullptr)
    {
        Entry* parent = FindEntry(hparent);
        GENTL_ASSERT_MSG(parent != nullptr, "parent of a pooled handle in the pool");
        parent->children.erase(handle);
    }
    // Released only once the table is whole again: the pool's reference may be the
    // object's last one.
    const std::unique_ptr<Entry> removed = std::move(slots[hole].entry);
    slots[hole].handle = nullptr;
    --count;
    // Moves back every later entry of the run that would no longer be found past the hole.
    const size_t mask = slots.size() - 1;
    for (size_t i = (hole + 1) & mask; slots[i].entry; i = (i + 1) & mask)
    {
        const size_t home = Home(slots[i].handle);
        if (((i - home) & mask) >= ((i - hole) & mask))
        {
            slots[hole] = std::move(slots[i]);
            slots[i].handle = nullptr;
            hole = i;
        }
    }
}

GENTL_HANDLE GenTLHandlePool::FirstChild(GENTL_HANDLE handle) const
{
    const Entry* entry = FindEntry(handle);
    if (entry == nullptr || entry->children.empty())
        return nullptr;
    return *entry->children.begin();
}

void GenTLHandlePool::Clear()
{
    std::vector<Slot> released;
    std::swap(slots, released);
    hash_shift = 64;
    count = 0;
}

} // namespace GenTLCore
