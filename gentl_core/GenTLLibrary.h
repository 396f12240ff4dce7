#ifndef GENTL_CORE_GENTL_LIBRARY_H
#define GENTL_CORE_GENTL_LIBRARY_H

// The one library object of the process. GCInitLib and GCCloseLib initialise and
// uninitialise it. The producer derives its library object from this class and supplies
// the hooks.

#include "ErrorHandling.h"
#include "GenTL_v1_6.h"
#include "SyncObjects.h"

#include <memory>

namespace GenTLCore
{
using GenTL::GC_ERROR;

class GenTLLibrary
{
public:
    GenTLLibrary();
    virtual ~GenTLLibrary();
    GenTLLibrary(const GenTLLibrary&) = delete;
    GenTLLibrary& operator=(const GenTLLibrary&) = delete;

    GC_ERROR Initialize();
    GC_ERROR Uninitialize();
    bool IsInitialized() const;
    GC_ERROR GetLibInfo(GenTL::TL_INFO_CMD iInfoCmd, GenTL::INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);

    void Lock() const { library_lock.Lock(); }
    void Unlock() const { library_lock.Unlock(); }

    static void LogHostOverview(GenTLLibrary& library);

protected:
    virtual bool SingleProducerInstanceEnforced() const = 0;
    virtual bool TLSpecificInit() = 0;
    virtual bool TLSpecificUninit() = 0;
    virtual void LogHostTLOverview() = 0;

private:
    void ReleaseSingleInstanceLock();

    bool initialized = false;
    mutable SimpleLock library_lock;
    // Created by GCInitLib only when a single instance is enforced: its name comes from
    // the producer's branding, which does not exist yet when this object is built.
    std::unique_ptr<SystemWideLock> single_instance_lock;
};

} // namespace GenTLCore

#endif
