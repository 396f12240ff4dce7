#ifndef GENTL_CORE_GENTL_LIBRARY_H
#define GENTL_CORE_GENTL_LIBRARY_H

// The one library object of the process and the registry of every handle a consumer
// holds. GCInitLib and GCCloseLib initialise and uninitialise it; while it is initialised
// it owns the System module and the handle pool. The service resolves, enters and closes
// handles only through ReserveHandleForUse, OpenConsumerHandle and CloseConsumerHandle.
// The producer derives its library object from this class and supplies the hooks.
//
// The library lock is recursive and held for the whole of every operation, including an
// object's own open and close work and the close of a whole subtree; a lookup holds it only
// while it searches, and the reference it hands out keeps the object alive afterwards.

#include "CoreAssert.h"
#include "ErrorHandling.h"
#include "GenTLHandle.h"
#include "GenTLHandlePool.h"
#include "GenTL_v1_6.h"
#include "SmartPointers.h"
#include "SyncObjects.h"

#include <memory>
#include <type_traits>

namespace GenTLCore
{
using GenTL::GC_ERROR;

class GenTLEvent;
class GenTLSystem;

class GenTLLibrary
{
public:
    using HandleInfo = GenTLHandlePool::HandleInfo;

    GenTLLibrary();
    virtual ~GenTLLibrary();
    GenTLLibrary(const GenTLLibrary&) = delete;
    GenTLLibrary& operator=(const GenTLLibrary&) = delete;

    GC_ERROR Initialize();
    GC_ERROR Uninitialize();
    bool IsInitialized() const;
    GC_ERROR GetLibInfo(GenTL::TL_INFO_CMD iInfoCmd, GenTL::INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);

    // The System for TLOpen; `sys_candidate` must be empty on entry.
    GC_ERROR GetSystemToOpen(SharedPointer<GenTLSystem>& sys_candidate);
    // Opens `candidate` and enters it under `hparent` (null only for the System), writing
    // its handle through `phandle`. A remote device that is open already gets its handle again.
    GC_ERROR OpenConsumerHandle(const SharedPointer<GenTLHandle>& candidate, GENTL_HANDLE hparent, void** phandle);
    // A strong reference to the object of `handle` as a T, or an empty one with the error
    // in `err`. A found object costs no allocation: this runs on every consumer call.
    template <class T>
    SharedPointer<T> ReserveHandleForUse(GENTL_HANDLE handle, GC_ERROR& err);
    // The same into `instance`, which must be empty on entry.
    template <class T>
    GC_ERROR ReserveHandleForUse(GENTL_HANDLE handle, SharedPointer<T>& instance);
    // Closes `handle`, whose object must be a T, after every handle opened below it.
    template <class T>
    GC_ERROR CloseConsumerHandle(GENTL_HANDLE handle);
    GC_ERROR GetParentHandle(GENTL_HANDLE handle, void** phparent);

    // For ScopeLock<GenTLLibrary>: the service holds the lock across some opens.
    void Lock() const { library_lock.Lock(); }
    void Unlock() const { library_lock.Unlock(); }

    static void LogHostOverview(GenTLLibrary& library);

    // Run when the module is unloaded or the process exits while the library is still
    // initialised: stops every running acquisition, which joins the library's threads.
    // Handles, modules and the library object itself stay as they are.
    void StopAcquisitionsForUnload() noexcept;

protected:
    virtual bool SingleProducerInstanceEnforced() const = 0;
    virtual bool TLSpecificInit() = 0;
    virtual bool TLSpecificUninit() = 0;
    virtual void LogHostTLOverview() = 0;
    // The producer's System module; an empty result means out of memory.
    virtual SharedPointer<GenTLSystem> CreateSystem() = 0;

private:
    static bool RegisterUnloadHandler();
    void ReleaseSingleInstanceLock();
    void CreateAndPostConstructSystem();
    // Every check of a lookup but the class test; on success `entry` and its pooled
    // class bits are set. The found case inline, the failures out of line.
    GC_ERROR FindForUse(GENTL_HANDLE handle, const HandleInfo*& entry, uint32_t& classes) const
    {
        if (initialized)
        {
            entry = pool.Find(handle, classes);
            if (entry != nullptr)
            {
                GENTL_ASSERT_MSG(entry->ptr, "pool_entry->second.ptr");
                return RetOK();
            }
        }
        return RetLookupFailure();
    }
    GC_ERROR RetLookupFailure() const;
    // The class test, the same answer a dynamic cast of the pooled object gives.
    template <class T>
    static bool IsPooledAs(const HandleInfo& entry, uint32_t classes);
    // The pooled object, which IsPooledAs a T, as a T sharing the pool's reference.
    template <class T>
    static SharedPointer<T> AsPooledClass(const HandleInfo& entry);
    // Children (lowest handle first, results discarded), then the object itself, then its
    // entry leaves the pool; returns the object's own close result.
    GC_ERROR CloseSubtree(GENTL_HANDLE handle);

    bool initialized = false;
    mutable SimpleLock library_lock;
    // Created by GCInitLib only when a single instance is enforced: its name comes from
    // the producer's branding, which does not exist yet when this object is built.
    std::unique_ptr<SystemWideLock> single_instance_lock;
    GenTLHandlePool pool;
    SharedPointer<GenTLSystem> system;
};

template <class T>
SharedPointer<T> GenTLLibrary::ReserveHandleForUse(GENTL_HANDLE handle, GC_ERROR& err)
{
    static_assert(std::is_base_of<GenTLHandle, T>::value, "only handle objects are pooled");
    ScopeLock<SimpleLock> guard(library_lock);
    const HandleInfo* entry = nullptr;
    uint32_t classes = 0;
    err = FindForUse(handle, entry, classes);
    if (err != GenTL::GC_ERR_SUCCESS)
        return SharedPointer<T>();
    // Every return hands back a temporary, which is built in the caller's place: a named
    // result would be copied out, one more count up and down on the object's counter.
    // `err` holds FindForUse's RetOK already.
    if (IsPooledAs<T>(*entry, classes))
        return AsPooledClass<T>(*entry);
    err = RetErrMsg(GenTL::GC_ERR_INVALID_HANDLE, "Requested handle is of unexpected type");
    return SharedPointer<T>();
}

template <class T>
bool GenTLLibrary::IsPooledAs(const HandleInfo& entry, uint32_t classes)
{
    if constexpr (std::is_same<T, GenTLHandle>::value)
        return true;
    else if constexpr (PooledClassBit<T>::value != 0)
        return (classes & PooledClassBit<T>::value) != 0;
    else
        return dynamic_cast<T*>(entry.ptr.get()) != nullptr;
}

template <class T>
SharedPointer<T> GenTLLibrary::AsPooledClass(const HandleInfo& entry)
{
    if constexpr (std::is_same<T, GenTLHandle>::value)
        return entry.ptr;
    else if constexpr (PooledClassBit<T>::value != 0)
        return StaticPointerCast<T>(entry.ptr);
    else
        return DynamicPointerCast<T>(entry.ptr);
}

template <class T>
GC_ERROR GenTLLibrary::ReserveHandleForUse(GENTL_HANDLE handle, SharedPointer<T>& instance)
{
    GENTL_ASSERT_MSG(!instance, "!instance");
    GC_ERROR err = GenTL::GC_ERR_SUCCESS;
    SharedPointer<T> found = ReserveHandleForUse<T>(handle, err);
    instance.Swap(found);
    return err;
}

template <class T>
GC_ERROR GenTLLibrary::CloseConsumerHandle(GENTL_HANDLE handle)
{
    static_assert(std::is_base_of<GenTLHandle, T>::value, "only handle objects are pooled");
    ScopeLock<SimpleLock> guard(library_lock);
    if (!initialized)
        return RetErrMsg(GenTL::GC_ERR_NOT_INITIALIZED,
                         "Close/Unregister: attempt to use a close handle operation with uninitialized library.");
    uint32_t classes = 0;
    const HandleInfo* entry = pool.Find(handle, classes);
    if (entry == nullptr)
    {
        // Unregistering an event that is not registered answers "not initialised".
        const GC_ERROR code =
            std::is_same<T, GenTLEvent>::value ? GenTL::GC_ERR_NOT_INITIALIZED : GenTL::GC_ERR_INVALID_HANDLE;
        return RetErrMsg(code, "Close/Unregister: requested handle not found in the pool");
    }
    if (!IsPooledAs<T>(*entry, classes))
        return RetErrMsg(GenTL::GC_ERR_INVALID_HANDLE, "Close/Unregister: requested handle is of unexpected type");
    return CloseSubtree(handle);
}

} // namespace GenTLCore

#endif
