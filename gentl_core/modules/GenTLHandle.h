#ifndef GENTL_CORE_GENTL_HANDLE_H
#define GENTL_CORE_GENTL_HANDLE_H

// Base of everything a consumer handle can designate: ports (and through them every
// module), remote devices and events. A handle value handed to the consumer is the
// address of this part of the object; GenTLHandle is the first base along every chain
// of derivation, so it is the object's own address.

#include "GenTL_v1_6.h"
#include "SmartPointers.h"
#include "SyncObjects.h"

#include <string>

namespace GenTLCore
{
using GenTL::GC_ERROR;

// An untyped consumer handle; null is never the handle of an object.
using GENTL_HANDLE = void*;

class GenTLHandle
{
public:
    GenTLHandle() = default;
    virtual ~GenTLHandle() = 0;
    GenTLHandle(const GenTLHandle&) = delete;
    GenTLHandle& operator=(const GenTLHandle&) = delete;

    virtual std::string GetID() const = 0;
    // Short form used in log lines.
    virtual std::string GetSimpleID() const { return GetID(); }

    // Completes construction: the creator calls it once, before handing the object out.
    void PostConstruct();
    GC_ERROR Open();
    // Called by the handle pool before it closes the object, without the object's lock:
    // a call that holds that lock while it waits long (a device discovery listening) is
    // told to end now, so that the close does not wait it out under the library lock.
    void PrepareClose() { DoPrepareClose(); }
    GC_ERROR Close();
    void MarkDead();
    void Reincarnate();
    // Called by the owner that let go of the object (a Device whose connection ended, a
    // stream that closed) while a consumer call that looked it up earlier may still be about
    // to open it: the object's DoOpen refuses then (IsRetired).
    void Retire();
    // Inline: modules ask on every call they serve.
    bool IsOpen() const
    {
        ScopeLock<SimpleLock> guard(object_lock);
        return is_open;
    }
    bool IsDead() const;

    void Lock() const { object_lock.Lock(); }
    void Unlock() const { object_lock.Unlock(); }

    // Whether opening the object again while its handle is open hands out the same handle
    // instead of failing as "in use". The remote device answers true: a consumer may ask
    // a Device for its port any number of times.
    virtual bool ReopenReturnsSameHandle() const { return false; }

protected:
    virtual GC_ERROR DoOpen() { return GenTL::GC_ERR_SUCCESS; }
    virtual GC_ERROR DoClose() { return GenTL::GC_ERR_SUCCESS; }
    // Runs without the instance lock; must take no lock but its own leaf locks.
    virtual void DoPrepareClose() {}
    virtual void DoMarkDead() {}
    virtual void DoPostConstruct() {}

    // The instance lock that derived classes share.
    SimpleLock& GetInstLock() const { return object_lock; }
    // Under the instance lock, which Open holds for DoOpen.
    bool IsRetired() const { return retired; }
    // IsOpen for a caller that holds the instance lock already: the flag is read under
    // that hold. Taking the lock once more would change nothing but cost a lock and an
    // unlock on every query a module answers.
    bool IsOpenLocked() const { return is_open; }

private:
    mutable SimpleLock object_lock;
    bool is_open = false;
    bool is_dead = false;
    bool revive_on_close = false;
    bool fully_constructed = false;
    bool retired = false;
};

inline GENTL_HANDLE PointerToHandle(GenTLHandle* object)
{
    return static_cast<GENTL_HANDLE>(object);
}

inline GENTL_HANDLE PointerToHandle(const SharedPointer<GenTLHandle>& object)
{
    return PointerToHandle(object.get());
}

inline void* HandleToRawPointer(GENTL_HANDLE handle)
{
    return handle;
}

} // namespace GenTLCore

#endif
