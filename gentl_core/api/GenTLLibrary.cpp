#include "GenTLLibrary.h"

#include "GenTLBranding.h"
#include "GenTLDataStream.h"
#include "GenTLSystem.h"
#include "Logger.h"

#include <cxxabi.h>

#include <new>
#include <stdexcept>
#include <string>

// The C++ runtime's registration of exit and unload handlers, and the handle of the
// module this code is linked into (an executable or the producer's shared object).
extern "C" int __cxa_atexit(void (*handler)(void*), void* arg, void* dso);
extern "C" void* __dso_handle __attribute__((__visibility__("hidden")));

namespace GenTLCore
{
namespace
{
long lib_inst_counter = 0;

// The one library object while it exists; read only by the unload handler, which runs in
// the unloading thread after every consumer call has returned.
GenTLLibrary* the_library = nullptr;
bool unload_handler_registered = false; // under the library lock

void StopAcquisitionsAtUnload(void*)
{
    if (the_library != nullptr)
        the_library->StopAcquisitionsForUnload();
}

// Pool changes are logged at severity 4. Building the line may itself run out of memory;
// that must not leave the pool half-changed, so the line is then dropped.
void LogPoolChange(const char* what, const GenTLHandle& object) noexcept
{
    if (!LogEnabled(TLLOG_INFO))
        return;
    try
    {
        TLLOG("HPool", TLLOG_INFO) << what << object.GetSimpleID() << std::endl;
    }
    catch (...)
    {
    }
}

// An exception out of an object's open or close would leave the pool out of step with
// the object (a closed object still pooled, or an announce whose failure the service
// never hears of), so it becomes an error code here; only the unwinding of a cancelled
// consumer thread passes on.
template <class Call>
GC_ERROR CallGuarded(const char* operation, Call&& call)
{
    try
    {
        return call();
    }
    catch (const abi::__forced_unwind&)
    {
        throw;
    }
    catch (...)
    {
        return RetCaughtException(operation);
    }
}
} // namespace

GenTLLibrary::GenTLLibrary()
{
    GENTL_ASSERT_MSG(AtomicIncrement(&lib_inst_counter) == 1, "GenTL library object instantiated more than once");
    the_library = this;
}

GenTLLibrary::~GenTLLibrary()
{
    GENTL_ASSERT(!initialized);
    the_library = nullptr;
}

// A library left initialised at unload is kept alive, but the threads of its acquisitions
// must not outlive the code they run (dlclose) nor the statics they read (exit). The
// handler is registered at the first initialisation, after every static the library's
// load created, so both at dlclose and at exit it runs before any of them is destroyed.
// Once it has run, the next initialisation registers it again: a consumer's exit handler
// that runs after it may close the library, initialise it and acquire anew.
bool GenTLLibrary::RegisterUnloadHandler()
{
    if (!unload_handler_registered)
        unload_handler_registered = __cxa_atexit(&StopAcquisitionsAtUnload, nullptr, &__dso_handle) == 0;
    return unload_handler_registered;
}

void GenTLLibrary::StopAcquisitionsForUnload() noexcept
{
    ScopeLock<SimpleLock> guard(library_lock);
    unload_handler_registered = false;
    if (!initialized)
        return;
    // Stopping an acquisition joins its threads and leaves every handle open, so the pool
    // does not change while it is walked.
    pool.ForEachObject([](const SharedPointer<GenTLHandle>& object) {
        GenTLDataStream* stream = dynamic_cast<GenTLDataStream*>(object.get());
        if (stream != nullptr && stream->IsAcquisitionStarted())
            CallGuarded("Unload", [&] { return stream->StopAcquisition(GenTL::ACQ_STOP_FLAGS_KILL); });
    });
}

bool GenTLLibrary::IsInitialized() const
{
    ScopeLock<SimpleLock> guard(library_lock);
    return initialized;
}

void GenTLLibrary::LogHostOverview(GenTLLibrary& library)
{
    if (LogEnabled(TLLOG_INFO))
    {
        const GenTLBranding* brand = GetBranding();
        TLLOG("Library", TLLOG_INFO) << "Initializing the GenTL Producer: " << brand->TLVendorName() << " "
                                     << brand->TLModelName() << " " << brand->TLVersionString()
                                     << " (GenTL Core version " << 3 << "." << 2 << ")" << std::endl;
    }
    library.LogHostTLOverview();
}

GC_ERROR GenTLLibrary::Initialize()
{
    ScopeLock<SimpleLock> guard(library_lock);
    if (initialized)
        return RetErrMsg(GenTL::GC_ERR_RESOURCE_IN_USE,
                         "InitLib: attempt to initialize library, that is already initialized.");
    if (!RegisterUnloadHandler())
        return RetErrMsgNoThrow(GenTL::GC_ERR_OUT_OF_MEMORY,
                                "InitLib: out of memory, the unload handler could not be registered");
    if (SingleProducerInstanceEnforced())
    {
        // The lock's name comes from the producer's branding, which exists only now.
        auto lock = std::make_unique<SystemWideLock>(GetBranding()->SingleInstLockName());
        if (!lock->TryLock())
            return RetErrMsg(GenTL::GC_ERR_RESOURCE_IN_USE,
                             "InitLib: the library is already in use in another process.");
        single_instance_lock = std::move(lock);
    }
    LogHostOverview(*this);
    ResetAllTLErrorInfo();
    if (!TLSpecificInit())
    {
        ReleaseSingleInstanceLock();
        return RetErrMsg(GenTL::GC_ERR_ERROR, "InitLib: Initialization of TL-specific library infrastructure failed.");
    }
    GENTL_ASSERT_MSG(pool.Empty(), "Handle pool contains rubbish upon initialization");
    GENTL_ASSERT(!system);
    try
    {
        CreateAndPostConstructSystem();
    }
    catch (...)
    {
        // Whatever went wrong, nothing of this initialisation stays behind: the next
        // GCInitLib starts from scratch, and the export turns the exception into a code.
        system.reset();
        TLSpecificUninit();
        ReleaseSingleInstanceLock();
        throw;
    }
    if (!system)
    {
        TLSpecificUninit();
        ReleaseSingleInstanceLock();
        return RetErrMsgNoThrow(GenTL::GC_ERR_OUT_OF_MEMORY,
                                "InitLib: out of memory, the System module could not be created");
    }
    initialized = true;
    return RetOK();
}

void GenTLLibrary::CreateAndPostConstructSystem()
{
    try
    {
        system = CreateSystem();
        if (system)
            system->PostConstruct();
    }
    catch (const std::bad_alloc&)
    {
        system.reset();
    }
    catch (const std::length_error&)
    {
        system.reset();
    }
}

void GenTLLibrary::ReleaseSingleInstanceLock()
{
    if (single_instance_lock)
    {
        single_instance_lock->Unlock();
        single_instance_lock.reset();
    }
}

GC_ERROR GenTLLibrary::Uninitialize()
{
    ScopeLock<SimpleLock> guard(library_lock);
    if (!initialized)
        return RetErrMsg(GenTL::GC_ERR_NOT_INITIALIZED, "CloseLib: attempt to close library, that is not initialized.");
    GENTL_ASSERT(system);
    const GENTL_HANDLE hsystem = PointerToHandle(system.get());
    if (pool.Contains(hsystem))
        CloseConsumerHandle<GenTLSystem>(hsystem); // closing the consumer's handles cannot fail GCCloseLib
    system.reset();
    GENTL_ASSERT_MSG(pool.Empty(), "pool.empty ()");
    pool.Clear();
    const bool ok = TLSpecificUninit();
    ReleaseSingleInstanceLock();
    initialized = false;
    if (!ok)
        return RetErrMsg(GenTL::GC_ERR_ERROR,
                         "CloseLib: Uninitialization of TL-specific library infrastructure failed.");
    return RetOK();
}

GC_ERROR GenTLLibrary::GetLibInfo(GenTL::TL_INFO_CMD iInfoCmd, GenTL::INFO_DATATYPE* piType, void* pBuffer,
                                  size_t* piSize)
{
    ScopeLock<SimpleLock> guard(library_lock);
    if (!initialized)
        return RetErrMsg(GenTL::GC_ERR_NOT_INITIALIZED, "GetLibInfo: the library is not initialized.");
    GENTL_ASSERT(system);
    return system->GetSystemInfo(iInfoCmd, piType, pBuffer, piSize);
}

GC_ERROR GenTLLibrary::GetSystemToOpen(SharedPointer<GenTLSystem>& sys_candidate)
{
    ScopeLock<SimpleLock> guard(library_lock);
    GENTL_ASSERT_MSG(!sys_candidate, "!sys_candidate");
    if (!initialized)
        return RetErrMsg(GenTL::GC_ERR_NOT_INITIALIZED,
                         "SysOpen: attempt to open a system handle with uninitialized library.");
    GENTL_ASSERT(system);
    sys_candidate = system;
    return RetOK();
}

GC_ERROR GenTLLibrary::OpenConsumerHandle(const SharedPointer<GenTLHandle>& candidate, GENTL_HANDLE hparent,
                                          void** phandle)
{
    ScopeLock<SimpleLock> guard(library_lock);
    // Most opens resolve their parent without holding the library lock, so another thread
    // may have closed the library or the parent in the meantime: both are answered, never
    // asserted.
    if (!initialized)
        return RetErrMsg(GenTL::GC_ERR_NOT_INITIALIZED,
                         "Open/Register: attempt to use an open handle operation with uninitialized library.");
    if (phandle == nullptr)
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "Open/Register: invalid output handle pointer.");
    GENTL_ASSERT_MSG(candidate, "candidate");
    if (!candidate)
        return RetErrMsg(GenTL::GC_ERR_ERROR,
                         "Open/Register: internal failure when looking up the opened object instance.");
    if (hparent != nullptr && !pool.Contains(hparent))
        return RetErrMsg(GenTL::GC_ERR_INVALID_HANDLE, "Open/Register: parent handle not found in the pool");
    // TLOpen asks for the System and enters it under two holds of the lock; a GCCloseLib and
    // GCInitLib in between leave it a System of the closed library, which the new pool
    // must not take in (no close would ever reach it there).
    if (hparent == nullptr && candidate != system)
        return RetErrMsg(GenTL::GC_ERR_NOT_INITIALIZED,
                         "Open/Register: the library was closed while the System was being opened.");

    const GENTL_HANDLE handle = PointerToHandle(candidate);
    if (pool.Contains(handle))
    {
        if (!candidate->ReopenReturnsSameHandle())
            return RetErrMsg(GenTL::GC_ERR_RESOURCE_IN_USE, "Open/Register: requested object is already in use");
        GENTL_ASSERT_MSG(candidate->IsOpen(), "pooled remote device is open");
        LogPoolChange("Reopened remote device handle: ", *candidate);
        *phandle = handle;
        return RetOK();
    }

    GENTL_ASSERT_MSG(!candidate->IsOpen(), "candidate object that is not pooled is not open");
    const GC_ERROR err = CallGuarded("Open/Register", [&] { return candidate->Open(); });
    if (err != GenTL::GC_ERR_SUCCESS)
        return RetRethrow(err);
    try
    {
        pool.Insert(handle, HandleInfo{hparent, candidate});
    }
    catch (...)
    {
        // An object that is open but not pooled could never be closed by the consumer.
        CallGuarded("Open/Register", [&] { return candidate->Close(); });
        return RetErrMsgNoThrow(GenTL::GC_ERR_OUT_OF_MEMORY, "Open/Register: out of memory");
    }
    LogPoolChange("Handle added to the pool: ", *candidate);
    *phandle = handle;
    return RetOK();
}

GC_ERROR GenTLLibrary::RetLookupFailure() const
{
    if (!initialized)
        return RetErrMsg(GenTL::GC_ERR_NOT_INITIALIZED, "Attempt to perform operations on an uninitialized library.");
    return RetErrMsg(GenTL::GC_ERR_INVALID_HANDLE, "Requested handle not found in the pool");
}

GC_ERROR GenTLLibrary::CloseSubtree(GENTL_HANDLE handle)
{
    // Before any lock of the subtree is waited for: the closes below wait for the locks
    // that a long call on this object may hold.
    const HandleInfo* closing = pool.Find(handle);
    GENTL_ASSERT_MSG(closing != nullptr, "closed handle in the pool");
    closing->ptr->PrepareClose();

    // Each child's close removes it from this handle's children, so the lowest remaining
    // one is always next. The child is known to be pooled and every pooled object is a
    // GenTLHandle, so this is the close for GenTLHandle without its checks.
    for (GENTL_HANDLE child = pool.FirstChild(handle); child != nullptr; child = pool.FirstChild(handle))
        CloseSubtree(child);

    const HandleInfo* entry = pool.Find(handle);
    GENTL_ASSERT_MSG(entry != nullptr, "closed handle in the pool");
    // Our own reference: the object outlives its pool entry until the log line is written.
    const SharedPointer<GenTLHandle> object = entry->ptr;
    const GC_ERROR err = CallGuarded("Close/Unregister", [&] { return object->Close(); });
    LogPoolChange("Handle to be removed from the pool: ", *object);
    pool.Remove(handle);
    return err;
}

GC_ERROR GenTLLibrary::GetParentHandle(GENTL_HANDLE handle, void** phparent)
{
    ScopeLock<SimpleLock> guard(library_lock);
    if (!initialized)
        return RetErrMsg(GenTL::GC_ERR_NOT_INITIALIZED,
                         "GetParent: attempt to use a get-parent opreration with uninitialized library.");
    if (phparent == nullptr)
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "GetParent: invalid parent handle pointer");
    const HandleInfo* entry = pool.Find(handle);
    // The System's entry has no parent: asking for it is the same failure as an unknown handle.
    if (entry == nullptr || !pool.Contains(entry->hparent))
        return RetErrMsg(GenTL::GC_ERR_INVALID_HANDLE, "GetParent: requested handle not found in the pool");
    *phparent = entry->hparent;
    return RetOK();
}

} // namespace GenTLCore
