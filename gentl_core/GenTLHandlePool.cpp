/*
 * Keeps the consumer's handles in one table, each entry holding the object's info, a bit mask of
 * its classes and the set of its child handles. Insert links a new entry into its parent's set and
 * Remove takes it out again, so the table mirrors the module tree. This dictates the order of
 * calls: a parent goes in before its children and comes out after them. FirstChild supports that
 * teardown, while both Find overloads only look up. No lock is taken here.
 */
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

namespace GenTLCore
{
namespace
{
// Yields the class bit of T when the object is a T or derives from it, otherwise 0, so the results
// can be joined with a bitwise or.
template <class T>
uint32_t BitIf(GenTLHandle& object)
{
    return dynamic_cast<T*>(&object) != nullptr ? PooledClassBit<T>::value : 0;
}
} // namespace

// An object matching several classes gets all their bits: with bits 2 and 8 for two matches, the
// mask would be 10. A class missing from this list adds no bit.
uint32_t PooledClassesOf(GenTLHandle& object)
{
    return BitIf<GenTLPort>(object) | BitIf<GenTLModule>(object) | BitIf<GenTLSystem>(object) |
           BitIf<GenTLInterface>(object) | BitIf<GenTLLocalDevice>(object) | BitIf<GenTLRemoteDevice>(object) |
           BitIf<GenTLDataStream>(object) | BitIf<GenTLBuffer>(object) | BitIf<GenTLEvent>(object);
}

// The result points into the table entry, so it must not be used after that entry is removed.
const GenTLHandlePool::HandleInfo* GenTLHandlePool::Find(GENTL_HANDLE handle) const
{
    const auto found = entries.find(handle);
    return found != entries.end() ? &found->second.info : nullptr;
}

const GenTLHandlePool::HandleInfo* GenTLHandlePool::Find(GENTL_HANDLE handle, uint32_t& classes) const
{
    const auto found = entries.find(handle);
    // On a miss `classes` keeps the caller's value, so the returned pointer has to be tested
    // first.
    if (found == entries.end())
        return nullptr;
    classes = found->second.classes;
    return &found->second.info;
}

void GenTLHandlePool::Insert(GENTL_HANDLE handle, const HandleInfo& info)
{
    // The object is dereferenced below to work out its class mask, hence the check for a null
    // pointer.
    GENTL_ASSERT_MSG(handle != nullptr && info.ptr, "pooled handle and object");
    Entry* parent = nullptr;
    if (info.hparent != nullptr)
    {
        const auto found = entries.find(info.hparent);
        GENTL_ASSERT_MSG(found != entries.end(), "parent handle in the pool");
        // This pointer is used after the emplace below, so it relies on insertion leaving existing
        // entries where they are, as the standard node-based maps do.
        parent = &found->second;
    }
    const auto inserted = entries.emplace(handle, Entry{info, PooledClassesOf(*info.ptr), {}});
    GENTL_ASSERT_MSG(inserted.second, "handle not yet in the pool");
    if (parent == nullptr)
        return;
    try
    {
        parent->children.insert(handle);
    }
    catch (...)
    {
        // A child the parent does not list would never be closed with it.
        entries.erase(inserted.first);
        throw;
    }
}

void GenTLHandlePool::Remove(GENTL_HANDLE handle)
{
    const auto found = entries.find(handle);
    GENTL_ASSERT_MSG(found != entries.end(), "removed handle in the pool");
    GENTL_ASSERT_MSG(found->second.children.empty(), "children closed before their parent");
    // Copied out first, because the entry that holds it is erased at the end.
    const GENTL_HANDLE hparent = found->second.info.hparent;
    if (hparent != nullptr)
    {
        const auto parent = entries.find(hparent);
        GENTL_ASSERT_MSG(parent != entries.end(), "parent of a pooled handle in the pool");
        parent->second.children.erase(handle);
    }
    entries.erase(found);
}

// Null means either an unknown handle or no children left. As Remove unlinks a child from its
// parent, calling this again after each removal walks through all children until null comes back.
GENTL_HANDLE GenTLHandlePool::FirstChild(GENTL_HANDLE handle) const
{
    const auto found = entries.find(handle);
    if (found == entries.end() || found->second.children.empty())
        return nullptr;
    return *found->second.children.begin();
}

// Drops all entries at once, without the child check and the unlinking that Remove does.
void GenTLHandlePool::Clear()
{
    entries.clear();
}

} // namespace GenTLCore
