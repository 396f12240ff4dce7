/*
 * Brings the library up and down and keeps the state that says which it is. Initialize optionally
 * claims a system-wide lock, logs the host, resets the stored error information and runs the
 * producer's init hook; Uninitialize runs the matching hook and gives the lock back. Both run
 * entirely under library_lock, hooks included, so two threads cannot interleave them. Each call is
 * valid in one state only: a second Initialize or an early Uninitialize returns an error and
 * changes nothing.
 */
#include "GenTLLibrary.h"

#include "CoreAssert.h"
#include "GenTLBranding.h"
#include "Logger.h"
#include "SmartPointers.h"

namespace GenTLCore
{
namespace
{
// Counts constructions and is not lowered by the destructor, so a second object gets 2 even after
// the first is gone.
long lib_inst_counter = 0;
} // namespace

GenTLLibrary::GenTLLibrary()
{
    GENTL_ASSERT_MSG(AtomicIncrement(&lib_inst_counter) == 1, "GenTL library object instantiated more than once");
}

GenTLLibrary::~GenTLLibrary()
{
    // The library has to be uninitialized before destruction; the hook for that is virtual and
    // could not reach the derived class from here.
    GENTL_ASSERT(!initialized);
}

bool GenTLLibrary::IsInitialized() const
{
    ScopeLock<SimpleLock> guard(library_lock);
    return initialized;
}

void GenTLLibrary::LogHostOverview(GenTLLibrary& library)
{
    // The branding is read just when the line will be logged, but the producer's own overview
    // below is requested at any log level.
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
    if (SingleProducerInstanceEnforced())
    {
        // The lock's name comes from the producer's branding, which exists only now.
        auto lock = std::make_unique<SystemWideLock>(GetBranding()->SingleInstLockName());
        if (!lock->TryLock())
            return RetErrMsg(GenTL::GC_ERR_RESOURCE_IN_USE, "InitLib: the library is already in use in another process.");
        // Stored only once it is held, so a failed attempt leaves the member empty and the local
        // object is simply destroyed.
        single_instance_lock = std::move(lock);
    }
    LogHostOverview(*this);
    ResetAllTLErrorInfo();
    if (!TLSpecificInit())
    {
        // `initialized` is still false here, so Uninitialize would return early and never release
        // the lock; it has to be given back now or a retry would find it taken.
        ReleaseSingleInstanceLock();
        return RetErrMsg(GenTL::GC_ERR_ERROR, "InitLib: Initialization of TL-specific library infrastructure failed.");
    }
    initialized = true;
    return RetOK();
}

void GenTLLibrary::ReleaseSingleInstanceLock()
{
    // Empty when no single instance is enforced, which makes the call harmless in that case.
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
    // The system-wide lock is still held during the hook, so another process gets in only after
    // the teardown. The result is kept until the end, because a failed hook must still release the
    // lock and clear the flag.
    const bool ok = TLSpecificUninit();
    ReleaseSingleInstanceLock();
    initialized = false;
    if (!ok)
        return RetErrMsg(GenTL::GC_ERR_ERROR,
                         "CloseLib: Uninitialization of TL-specific library infrastructure failed.");
    return RetOK();
}

GC_ERROR GenTLLibrary::GetLibInfo(GenTL::TL_INFO_CMD, GenTL::INFO_DATATYPE*, void*, size_t*)
{
    ScopeLock<SimpleLock> guard(library_lock);
    if (!initialized)
        return RetErrMsg(GenTL::GC_ERR_NOT_INITIALIZED, "GetLibInfo: the library is not initialized.");
    return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetLibInfo: system information is not available yet.");
}

} // namespace GenTLCore
