/*
 * Serves the consumer's GenTL calls by resolving each handle to a pooled object and running the
 * call on that object, outside the library lock except where a step needs it held. Queries and
 * commands go through WithHandle, whose reference lasts until the call returns. Opens take two
 * steps: the parent object supplies or prepares the child, then OpenConsumerHandle opens it and
 * enters it in the pool under the parent's handle, and a refused announce or event registration is
 * undone at the parent. Closes go to CloseConsumerHandle, which takes down everything opened below
 * the handle first. The library object holds the state these calls share, and until GCInitLib has
 * succeeded a handle lookup answers GC_ERR_NOT_INITIALIZED.
 */
#include "GenTLSrvDirect.h"

#include "CoreAssert.h"
#include "ErrorHandling.h"
#include "GenTLBranding.h"
#include "GenTLBuffer.h"
#include "GenTLDataStream.h"
#include "GenTLEvent.h"
#include "GenTLEventSrc.h"
#include "GenTLInterface.h"
#include "GenTLLibrary.h"
#include "GenTLLocalDevice.h"
#include "GenTLModule.h"
#include "GenTLPort.h"
#include "GenTLRemoteDevice.h"
#include "GenTLSystem.h"

#include <cstring>

namespace GenTLCore
{
namespace
{
// Resolves `handle` as a T through the pool and runs `call` on the object. The reference
// keeps the object alive for the call even if another thread closes the handle meanwhile;
// the module itself answers calls that arrive after its close.
template <class T, class Call>
GC_ERROR WithHandle(GenTLLibrary& lib, GENTL_HANDLE handle, Call&& call)
{
    // ReserveHandleForUse takes the library lock for the search and drops it before returning, so
    // `call` runs without it unless the caller already holds it. That is what lets a long wait on
    // one object leave the other calls free to proceed.
    GC_ERROR err = GC_ERR_SUCCESS;
    const SharedPointer<T> object = lib.ReserveHandleForUse<T>(handle, err);
    // The code is GC_ERR_NOT_INITIALIZED for a closed library, and GC_ERR_INVALID_HANDLE both for
    // a handle that is not pooled and for one whose object is not a T. `call` does not run in
    // either case.
    if (err != GC_ERR_SUCCESS)
        return RetRethrow(err);
    GENTL_ASSERT(object);
    return call(*object);
}

using AnnouncedBuffer = SharedPointer<GenTLBuffer>;

// The three announces: the stream prepares the buffer, the pool opens it under the stream;
// a buffer the pool refuses is forgotten by the stream again.
template <class Announce>
GC_ERROR AnnounceBuffer(GenTLLibrary& lib, DS_HANDLE hDataStream, BUFFER_HANDLE* phBuffer, Announce&& announce)
{
    // The lambda captures the arguments by reference, which is sound because WithHandle runs it
    // before returning and does not keep it.
    return WithHandle<GenTLDataStream>(lib, hDataStream, [&](GenTLDataStream& stream) {
        // The pool would refuse the open the same way, but only after the stream had
        // listed the buffer, where DSGetBufferID shows it to other threads, which could
        // queue a buffer that is about to be forgotten.
        if (phBuffer == nullptr)
            return RetErrMsg(GC_ERR_INVALID_PARAMETER, "Open/Register: invalid output handle pointer.");
        SharedPointer<GenTLBuffer> buffer;
        const GC_ERROR err = announce(stream, buffer);
        // No handle has been requested from the pool at this point, so the error is passed on
        // without telling the stream to forget anything.
        if (err != GC_ERR_SUCCESS)
            return RetRethrow(err);
        // Entering the buffer under hDataStream makes it a child of the stream, so closing the
        // stream closes the buffer first. If another thread has closed the stream since the
        // lookup, the parent check fails here with GC_ERR_INVALID_HANDLE.
        const GC_ERROR open_err = lib.OpenConsumerHandle(buffer, hDataStream, phBuffer);
        if (open_err != GC_ERR_SUCCESS)
        {
            // A failed open leaves *phBuffer unwritten, so the consumer has no handle with which
            // to revoke this buffer. Without this call the stream would go on listing it.
            stream.OnBufferAnnounceFailure(buffer);
            return RetRethrow(open_err);
        }
        return RetOK();
    });
}
} // namespace

// `cleanup` matters only in the destructor, where it decides what becomes of a library that the
// consumer has left initialised.
GenTLSrvDirect::GenTLSrvDirect(const SharedPointer<GenTLLibrary>& library, bool cleanup)
    : lib(library), cleanup_orphaned_lib(cleanup)
{
    GENTL_ASSERT(lib);
}

// Deals with a library that is still initialised when the service goes away. One that was closed
// properly, or never initialised, just loses this reference.
GenTLSrvDirect::~GenTLSrvDirect()
{
    if (lib && lib->IsInitialized())
    {
        // Uninitialize closes the System and every handle below it. Its result is dropped because
        // a destructor has no caller to report to. In the other branch the heap-allocated
        // SharedPointer is deliberately never deleted: its count keeps the library from reaching
        // its own destructor, which asserts that the library is no longer initialised.
        if (cleanup_orphaned_lib)
            lib->Uninitialize();
        else
            new SharedPointer<GenTLLibrary>(lib); // the consumer never closed it: keep it alive for good
    }
}

// Needs no TL handle: the library asks its own System, which exists from GCInitLib to GCCloseLib,
// and holds the library lock for the whole query.
GC_ERROR GenTLSrvDirect::GCGetInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return lib->GetLibInfo(iInfoCmd, piType, pBuffer, piSize);
}

// Hands out the error recorded for earlier calls. All the checks come before the first write, so a
// refused call leaves the three outputs as they were.
GC_ERROR GenTLSrvDirect::GCGetLastError(GC_ERROR* piErrorCode, char* sErrText, size_t* piSize)
{
    // Relaxed handling lifts three demands: an initialised library, a non-null piErrorCode, and a
    // non-null piSize when no text is requested. A text buffer without a size is refused in both
    // modes, since its capacity would be unknown.
    const bool relaxed = GetBranding()->RelaxedErrorHandling();
    if (!relaxed)
    {
        GENTL_ASSERT(lib);
        if (!lib->IsInitialized())
            return RetErrNoTLS(GC_ERR_NOT_INITIALIZED, "Library not properly initialized");
    }
    ErrorInfo info;
    if (!GetTLErrorInfo(info))
        return RetErrNoTLS(GC_ERR_ERROR, "Internal error when querying last error info");
    // One more than the length for the terminating zero: a text of 7 characters needs 8 bytes.
    const size_t required = info.text.size() + 1;
    if (piErrorCode == nullptr && !relaxed)
        return RetErrNoTLS(GC_ERR_INVALID_PARAMETER,
                           "The parameter specifying the error code value destintation was invalid.");
    if (piSize == nullptr && (sErrText != nullptr || !relaxed))
        return RetErrNoTLS(GC_ERR_INVALID_PARAMETER, "The parameter specifying the error text size was invalid.");
    // Applies only when there is a buffer to fill. With a null sErrText the value in *piSize is
    // not read, so a consumer can ask for the size first without setting it. For the 7-character
    // text, a *piSize of 7 is refused and 8 is enough.
    if (piSize != nullptr && sErrText != nullptr && *piSize < required)
        return RetErrNoTLS(GC_ERR_BUFFER_TOO_SMALL,
                           "The passed buffer was too small to hold the requested information.");
    if (piErrorCode != nullptr)
        *piErrorCode = info.code;
    // Copying `required` bytes takes the terminator along with the text. The checks above
    // guarantee that a non-null sErrText comes with a piSize of at least that many bytes.
    if (sErrText != nullptr)
        std::memcpy(sErrText, info.text.c_str(), required);
    // Reports the bytes written, or the bytes needed if only the size was asked for, with the
    // terminator counted in both cases.
    if (piSize != nullptr)
        *piSize = required;
    return RetOK();
}

// Initialisation is not counted: a second call before GCCloseLib gets GC_ERR_RESOURCE_IN_USE, and
// one GCCloseLib ends it. An exception thrown while the System is created can pass through here to
// the caller.
GC_ERROR GenTLSrvDirect::GCInitLib()
{
    return lib->Initialize();
}

// Closes whatever the consumer still has open, from the leaves up to the System. A call still
// running in another thread keeps its object in memory through WithHandle's reference, but its
// handle is gone from the pool.
GC_ERROR GenTLSrvDirect::GCCloseLib()
{
    return lib->Uninitialize();
}

// hPort may name an object of any pooled class that is a GenTLPort, so the same entry point serves
// the different kinds of module. Address, buffer and size go to the port unexamined.
GC_ERROR GenTLSrvDirect::GCReadPort(PORT_HANDLE hPort, uint64_t iAddress, void* pBuffer, size_t* piSize)
{
    return WithHandle<GenTLPort>(*lib, hPort,
                                 [&](GenTLPort& port) { return port.ReadPort(iAddress, pBuffer, piSize); });
}

GC_ERROR GenTLSrvDirect::GCWritePort(PORT_HANDLE hPort, uint64_t iAddress, const void* pBuffer, size_t* piSize)
{
    return WithHandle<GenTLPort>(*lib, hPort,
                                 [&](GenTLPort& port) { return port.WritePort(iAddress, pBuffer, piSize); });
}

GC_ERROR GenTLSrvDirect::GCGetPortURL(PORT_HANDLE hPort, char* sURL, size_t* piSize)
{
    return WithHandle<GenTLPort>(*lib, hPort, [&](GenTLPort& port) { return port.GetPortURL(sURL, piSize); });
}

GC_ERROR GenTLSrvDirect::GCGetPortInfo(PORT_HANDLE hPort, PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                       size_t* piSize)
{
    return WithHandle<GenTLPort>(*lib, hPort,
                                 [&](GenTLPort& port) { return port.GetPortInfo(iInfoCmd, piType, pBuffer, piSize); });
}

// The source hands over the event and the pool opens it as a child of hEventSrc, so closing the
// module also closes events that were never unregistered.
GC_ERROR GenTLSrvDirect::GCRegisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID, EVENT_HANDLE* phEvent)
{
    // Every event source is a module, and only handle objects are pooled.
    return WithHandle<GenTLModule>(*lib, hEventSrc, [&](GenTLEventSrc& source) {
        SharedPointer<GenTLEvent> event;
        // An error from the source ends the call before the pool is involved, so
        // OnEventRegisterFailure is not called for it.
        const GC_ERROR err = source.GetEventToRegister(iEventID, event);
        if (err != GC_ERR_SUCCESS)
            return RetRethrow(err);
        // The pool refuses an event already registered, and one whose module's handle
        // left the pool since the lookup; the module then forgets its preparation.
        const GC_ERROR open_err = lib->OpenConsumerHandle(event, hEventSrc, phEvent);
        // A null phEvent is also caught by OpenConsumerHandle, after the source has prepared the
        // event, and is undone on this same path. AnnounceBuffer differs in testing its output
        // pointer before it prepares anything.
        if (open_err != GC_ERR_SUCCESS)
        {
            source.OnEventRegisterFailure(iEventID);
            return RetRethrow(open_err);
        }
        return RetOK();
    });
}

// Takes the source and the event type rather than an event handle, so the source has to find the
// event object before the pool can close it.
GC_ERROR GenTLSrvDirect::GCUnregisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID)
{
    return WithHandle<GenTLModule>(*lib, hEventSrc, [&](GenTLEventSrc& source) {
        SharedPointer<GenTLEvent> event;
        const GC_ERROR err = source.GetEventToUnregister(iEventID, event);
        GENTL_ASSERT_MSG(event || err != GC_ERR_SUCCESS, "GetEventToUnregister yields an event or an error");
        // The test is on the event, not on `err`: the source may return an event together with an
        // error, and that event must still be closed or its handle would stay in the pool.
        if (!event)
            return RetRethrow(err);
        // The handle is derived from the object itself, as it was at registration. If the event is
        // not pooled, the close for GenTLEvent answers GC_ERR_NOT_INITIALIZED instead of
        // GC_ERR_INVALID_HANDLE.
        const GC_ERROR close_err = lib->CloseConsumerHandle<GenTLEvent>(PointerToHandle(event.get()));
        // A close failure takes precedence. If the close succeeds, the error the source gave along
        // with the event is still reported instead of being lost.
        return RetRethrow(close_err != GC_ERR_SUCCESS ? close_err : err);
    });
}

// May wait for up to iTimeout. The library lock is not held meanwhile, so other threads can go on
// working, and can kill or close this very event.
GC_ERROR GenTLSrvDirect::EventGetData(EVENT_HANDLE hEvent, void* pBuffer, size_t* piSize, uint64_t iTimeout)
{
    return WithHandle<GenTLEvent>(*lib, hEvent,
                                  [&](GenTLEvent& event) { return event.GetData(pBuffer, piSize, iTimeout); });
}

GC_ERROR GenTLSrvDirect::EventGetDataInfo(EVENT_HANDLE hEvent, const void* pInBuffer, size_t iInSize,
                                          EVENT_DATA_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pOutBuffer,
                                          size_t* piOutSize)
{
    return WithHandle<GenTLEvent>(*lib, hEvent, [&](GenTLEvent& event) {
        return event.GetDataInfo(pInBuffer, iInSize, iInfoCmd, piType, pOutBuffer, piOutSize);
    });
}

GC_ERROR GenTLSrvDirect::EventGetInfo(EVENT_HANDLE hEvent, EVENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                      void* pBuffer, size_t* piSize)
{
    return WithHandle<GenTLEvent>(
        *lib, hEvent, [&](GenTLEvent& event) { return event.GetEventInfo(iInfoCmd, piType, pBuffer, piSize); });
}

GC_ERROR GenTLSrvDirect::EventFlush(EVENT_HANDLE hEvent)
{
    return WithHandle<GenTLEvent>(*lib, hEvent, [](GenTLEvent& event) { return event.Flush(); });
}

// Meant to be called while another thread waits in EventGetData on the same handle. This works
// because that wait holds only a reference to the event and not the library lock, which the lookup
// here needs.
GC_ERROR GenTLSrvDirect::EventKill(EVENT_HANDLE hEvent)
{
    return WithHandle<GenTLEvent>(*lib, hEvent, [](GenTLEvent& event) { return event.Kill(); });
}

// Creates nothing: the System was built by GCInitLib and is only opened and pooled here.
GC_ERROR GenTLSrvDirect::TLOpen(TL_HANDLE* phTL)
{
    SharedPointer<GenTLSystem> system;
    const GC_ERROR err = lib->GetSystemToOpen(system);
    if (err != GC_ERR_SUCCESS)
        return RetRethrow(err);
    // The System is the root of the handle tree, so it is entered without a parent.
    // OpenConsumerHandle accepts that only for the library's current System.
    return lib->OpenConsumerHandle(system, GENTL_INVALID_HANDLE, phTL);
}

// Closes all handles below the System too. The System object itself survives, since the library
// keeps its own reference until GCCloseLib, and a later TLOpen is given the same object.
GC_ERROR GenTLSrvDirect::TLClose(TL_HANDLE hTL)
{
    return lib->CloseConsumerHandle<GenTLSystem>(hTL);
}

// Asks the same GetSystemInfo as GCGetInfo, but needs an open TL handle and does not hold the
// library lock during the query.
GC_ERROR GenTLSrvDirect::TLGetInfo(TL_HANDLE hTL, TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                   size_t* piSize)
{
    return WithHandle<GenTLSystem>(
        *lib, hTL, [&](GenTLSystem& system) { return system.GetSystemInfo(iInfoCmd, piType, pBuffer, piSize); });
}

GC_ERROR GenTLSrvDirect::TLGetNumInterfaces(TL_HANDLE hTL, uint32_t* piNumIfaces)
{
    return WithHandle<GenTLSystem>(*lib, hTL,
                                   [&](GenTLSystem& system) { return system.GetNumInterfaces(piNumIfaces); });
}

GC_ERROR GenTLSrvDirect::TLGetInterfaceID(TL_HANDLE hTL, uint32_t iIndex, char* sID, size_t* piSize)
{
    return WithHandle<GenTLSystem>(*lib, hTL,
                                   [&](GenTLSystem& system) { return system.GetInterfaceID(iIndex, sID, piSize); });
}

GC_ERROR GenTLSrvDirect::TLGetInterfaceInfo(TL_HANDLE hTL, const char* sIfaceID, INTERFACE_INFO_CMD iInfoCmd,
                                            INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return WithHandle<GenTLSystem>(*lib, hTL, [&](GenTLSystem& system) {
        return system.GetInterfaceInfo(sIfaceID, iInfoCmd, piType, pBuffer, piSize);
    });
}

GC_ERROR GenTLSrvDirect::TLOpenInterface(TL_HANDLE hTL, const char* sIfaceID, IF_HANDLE* phIface)
{
    // The lookup runs inside the library lock, which then stays held with the System lock
    // until the Interface is pooled: the System cannot be closed between the lookup and
    // the open.
    ScopeLock<GenTLLibrary> library_guard(*lib);
    // Both the lookup and the open below lock the library again. That works only because the
    // library lock is recursive.
    return WithHandle<GenTLSystem>(*lib, hTL, [&](GenTLSystem& system) {
        // The System lock is taken after the library lock. Code that needs both must keep this
        // order, or two threads could each wait for the lock the other holds.
        ScopeLock<GenTLSystem> system_guard(system);
        SharedPointer<GenTLInterface> itf;
        const GC_ERROR err = system.GetInterfaceToOpen(sIfaceID, itf);
        if (err != GC_ERR_SUCCESS)
            return RetRethrow(err);
        // The System is not told of a refused open, unlike the stream and the event source, which
        // have a preparation to undo.
        return lib->OpenConsumerHandle(itf, hTL, phIface);
    });
}

// The search may last as long as iTimeout allows and runs without the library lock, so calls on
// other handles are not held up by it.
GC_ERROR GenTLSrvDirect::TLUpdateInterfaceList(TL_HANDLE hTL, bool8_t* pbChanged, uint64_t iTimeout)
{
    return WithHandle<GenTLSystem>(
        *lib, hTL, [&](GenTLSystem& system) { return system.UpdateInterfaceList(pbChanged, iTimeout); });
}

// Devices opened through this Interface, and everything below them, are closed first. Their close
// results are discarded and only the Interface's own is returned.
GC_ERROR GenTLSrvDirect::IFClose(IF_HANDLE hIface)
{
    return lib->CloseConsumerHandle<GenTLInterface>(hIface);
}

GC_ERROR GenTLSrvDirect::IFGetInfo(IF_HANDLE hIface, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                   size_t* piSize)
{
    return WithHandle<GenTLInterface>(
        *lib, hIface, [&](GenTLInterface& itf) { return itf.GetInterfaceInfo(iInfoCmd, piType, pBuffer, piSize); });
}

GC_ERROR GenTLSrvDirect::IFGetNumDevices(IF_HANDLE hIface, uint32_t* piNumDevices)
{
    return WithHandle<GenTLInterface>(*lib, hIface,
                                      [&](GenTLInterface& itf) { return itf.GetNumDevices(piNumDevices); });
}

GC_ERROR GenTLSrvDirect::IFGetDeviceID(IF_HANDLE hIface, uint32_t iIndex, char* sIDeviceID, size_t* piSize)
{
    return WithHandle<GenTLInterface>(*lib, hIface,
                                      [&](GenTLInterface& itf) { return itf.GetDeviceID(iIndex, sIDeviceID, piSize); });
}

GC_ERROR GenTLSrvDirect::IFUpdateDeviceList(IF_HANDLE hIface, bool8_t* pbChanged, uint64_t iTimeout)
{
    return WithHandle<GenTLInterface>(*lib, hIface,
                                      [&](GenTLInterface& itf) { return itf.UpdateDeviceList(pbChanged, iTimeout); });
}

GC_ERROR GenTLSrvDirect::IFGetDeviceInfo(IF_HANDLE hIface, const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd,
                                         INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return WithHandle<GenTLInterface>(*lib, hIface, [&](GenTLInterface& itf) {
        return itf.GetDeviceInfo(sDeviceID, iInfoCmd, piType, pBuffer, piSize);
    });
}

// Finds the device without the library lock, then confirms under the locks that the find still
// holds, and starts again if it does not.
GC_ERROR GenTLSrvDirect::IFOpenDevice(IF_HANDLE hIface, const char* sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlag,
                                      DEV_HANDLE* phDevice)
{
    return WithHandle<GenTLInterface>(*lib, hIface, [&](GenTLInterface& itf) {
        // There is no limit on the number of passes: the loop ends with an error from the search
        // or with the result of opening a claimed device. `device` is declared inside, so each
        // search starts with an empty reference.
        for (;;)
        {
            // The search may discover, which holds the Interface lock for as long as the
            // producer listens: without the library lock, so that every other call goes on.
            SharedPointer<GenTLLocalDevice> device;
            const GC_ERROR err = itf.GetDeviceToOpen(sDeviceID, device);
            if (err != GC_ERR_SUCCESS)
                return RetRethrow(err);
            // As TLOpenInterface: the Device connects under the library and Interface locks,
            // taken in that order.
            ScopeLock<GenTLLibrary> library_guard(*lib);
            // Both guards live until the end of the pass. A `continue` therefore releases the
            // Interface lock and then the library lock before the next search, which must not run
            // under the library lock.
            ScopeLock<GenTLInterface> itf_guard(itf);
            // A close (and reopen) of the Interface or a discovery in between may have dropped
            // or killed the device found: search again, which answers as that new state
            // demands (and discovers again for a dead device).
            if (!itf.ClaimDeviceToOpen(device, iOpenFlag))
                continue;
            // Still under both locks, so nothing that needs either of them can invalidate the
            // claim between ClaimDeviceToOpen and the entry in the pool.
            return lib->OpenConsumerHandle(device, hIface, phDevice);
        }
    });
}

// May be called repeatedly: a remote device that is already pooled is not opened again, and the
// consumer gets the same handle as before. There is no separate close for it; it goes when hDevice
// is closed.
GC_ERROR GenTLSrvDirect::DevGetPort(DEV_HANDLE hDevice, PORT_HANDLE* phRemoteDevice)
{
    return WithHandle<GenTLLocalDevice>(*lib, hDevice, [&](GenTLLocalDevice& device) {
        SharedPointer<GenTLRemoteDevice> remote;
        const GC_ERROR err = device.GetRemoteToOpen(remote);
        if (err != GC_ERR_SUCCESS)
            return RetRethrow(err);
        return lib->OpenConsumerHandle(remote, hDevice, phRemoteDevice);
    });
}

GC_ERROR GenTLSrvDirect::DevGetNumDataStreams(DEV_HANDLE hDevice, uint32_t* piNumDataStreams)
{
    return WithHandle<GenTLLocalDevice>(
        *lib, hDevice, [&](GenTLLocalDevice& device) { return device.GetNumDataStreams(piNumDataStreams); });
}

GC_ERROR GenTLSrvDirect::DevGetDataStreamID(DEV_HANDLE hDevice, uint32_t iIndex, char* sDataStreamID, size_t* piSize)
{
    return WithHandle<GenTLLocalDevice>(
        *lib, hDevice, [&](GenTLLocalDevice& device) { return device.GetDataStreamID(iIndex, sDataStreamID, piSize); });
}

GC_ERROR GenTLSrvDirect::DevOpenDataStream(DEV_HANDLE hDevice, const char* sDataStreamID, DS_HANDLE* phDataStream)
{
    return WithHandle<GenTLLocalDevice>(*lib, hDevice, [&](GenTLLocalDevice& device) {
        SharedPointer<GenTLDataStream> stream;
        const GC_ERROR err = device.GetStreamToOpen(sDataStreamID, stream);
        if (err != GC_ERR_SUCCESS)
            return RetRethrow(err);
        // No lock spans the two steps. If the device is closed in between, hDevice is no longer in
        // the pool, and the stream is refused with GC_ERR_INVALID_HANDLE instead of being entered
        // under a missing parent.
        return lib->OpenConsumerHandle(stream, hDevice, phDataStream);
    });
}

GC_ERROR GenTLSrvDirect::DevGetInfo(DEV_HANDLE hDevice, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                    size_t* piSize)
{
    return WithHandle<GenTLLocalDevice>(*lib, hDevice, [&](GenTLLocalDevice& device) {
        return device.GetDeviceInfo(iInfoCmd, piType, pBuffer, piSize);
    });
}

// The device is told of the coming close first, then its streams, events and remote device are
// closed, and the device itself comes last.
GC_ERROR GenTLSrvDirect::DevClose(DEV_HANDLE hDevice)
{
    return lib->CloseConsumerHandle<GenTLLocalDevice>(hDevice);
}

// The three announce calls differ only in the stream method they pass to AnnounceBuffer, which
// handles the pool entry and the rollback for all of them. Here the consumer supplies the memory.
GC_ERROR GenTLSrvDirect::DSAnnounceBuffer(DS_HANDLE hDataStream, void* pBuffer, size_t iSize, void* pPrivate,
                                          BUFFER_HANDLE* phBuffer)
{
    return AnnounceBuffer(*lib, hDataStream, phBuffer, [&](GenTLDataStream& stream, AnnouncedBuffer& buffer) {
        return stream.AnnounceBufferToOpen(pBuffer, iSize, pPrivate, buffer);
    });
}

// The consumer gives only a size and the stream provides the memory.
GC_ERROR GenTLSrvDirect::DSAllocAndAnnounceBuffer(DS_HANDLE hDataStream, size_t iSize, void* pPrivate,
                                                  BUFFER_HANDLE* phBuffer)
{
    return AnnounceBuffer(*lib, hDataStream, phBuffer, [&](GenTLDataStream& stream, AnnouncedBuffer& buffer) {
        return stream.AllocAndAnnounceBufferToOpen(iSize, pPrivate, buffer);
    });
}

GC_ERROR GenTLSrvDirect::DSFlushQueue(DS_HANDLE hDataStream, ACQ_QUEUE_TYPE iOperation)
{
    return WithHandle<GenTLDataStream>(*lib, hDataStream,
                                       [&](GenTLDataStream& stream) { return stream.FlushQueue(iOperation); });
}

GC_ERROR GenTLSrvDirect::DSStartAcquisition(DS_HANDLE hDataStream, ACQ_START_FLAGS iStartFlags, uint64_t iNumToAcquire)
{
    return WithHandle<GenTLDataStream>(*lib, hDataStream, [&](GenTLDataStream& stream) {
        return stream.StartAcquisition(iStartFlags, iNumToAcquire);
    });
}

// Stopping joins the acquisition's threads and may take a while, so it matters that the library
// lock is free during it.
GC_ERROR GenTLSrvDirect::DSStopAcquisition(DS_HANDLE hDataStream, ACQ_STOP_FLAGS iStopFlags)
{
    return WithHandle<GenTLDataStream>(*lib, hDataStream,
                                       [&](GenTLDataStream& stream) { return stream.StopAcquisition(iStopFlags); });
}

GC_ERROR GenTLSrvDirect::DSGetInfo(DS_HANDLE hDataStream, STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                   void* pBuffer, size_t* piSize)
{
    return WithHandle<GenTLDataStream>(*lib, hDataStream, [&](GenTLDataStream& stream) {
        return stream.GetStreamInfo(iInfoCmd, piType, pBuffer, piSize);
    });
}

// The index runs over the stream's own list, not the pool. A buffer can therefore show up here
// shortly before its announce has entered it in the pool.
GC_ERROR GenTLSrvDirect::DSGetBufferID(DS_HANDLE hDataStream, uint32_t iIndex, BUFFER_HANDLE* phBuffer)
{
    return WithHandle<GenTLDataStream>(*lib, hDataStream,
                                       [&](GenTLDataStream& stream) { return stream.GetBufferID(iIndex, phBuffer); });
}

// Buffers need not be revoked beforehand: those still announced are children of the stream and are
// closed before it.
GC_ERROR GenTLSrvDirect::DSClose(DS_HANDLE hDataStream)
{
    return lib->CloseConsumerHandle<GenTLDataStream>(hDataStream);
}

// The stream has to release the buffer before the pool closes its handle. The order matters
// because CloseConsumerHandle does not check that the buffer belongs to hDataStream or that it is
// not queued.
GC_ERROR GenTLSrvDirect::DSRevokeBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, void** pBuffer, void** pPrivate)
{
    return WithHandle<GenTLDataStream>(*lib, hDataStream, [&](GenTLDataStream& stream) {
        GC_ERROR lookup = GC_ERR_SUCCESS;
        // This reference keeps the buffer object valid while the stream examines it, even if
        // another thread closes the handle at the same time.
        const SharedPointer<GenTLBuffer> buffer = lib->ReserveHandleForUse<GenTLBuffer>(hBuffer, lookup);
        if (lookup != GC_ERR_SUCCESS)
            return RetRethrow(lookup);
        // A buffer the stream refuses (queued, or another stream's) keeps its handle.
        const GC_ERROR err = stream.RevokeBufferBeingClosed(buffer, pBuffer, pPrivate);
        if (err != GC_ERR_SUCCESS)
            return RetRethrow(err);
        // Looks the handle up again, so if another thread has closed it since the stream agreed,
        // the answer is GC_ERR_INVALID_HANDLE.
        return lib->CloseConsumerHandle<GenTLBuffer>(hBuffer);
    });
}

// Only the stream handle is resolved here. hBuffer goes on as a plain handle for the stream to
// judge, as it does in the buffer queries below.
GC_ERROR GenTLSrvDirect::DSQueueBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer)
{
    return WithHandle<GenTLDataStream>(*lib, hDataStream,
                                       [&](GenTLDataStream& stream) { return stream.QueueBuffer(hBuffer); });
}

GC_ERROR GenTLSrvDirect::DSGetBufferInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd,
                                         INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return WithHandle<GenTLDataStream>(*lib, hDataStream, [&](GenTLDataStream& stream) {
        return stream.GetBufferInfo(hBuffer, iInfoCmd, piType, pBuffer, piSize);
    });
}

GC_ERROR GenTLSrvDirect::GCGetNumPortURLs(PORT_HANDLE hPort, uint32_t* piNumURLs)
{
    return WithHandle<GenTLPort>(*lib, hPort, [&](GenTLPort& port) { return port.GetNumPortURLs(piNumURLs); });
}

GC_ERROR GenTLSrvDirect::GCGetPortURLInfo(PORT_HANDLE hPort, uint32_t iURLIndex, URL_INFO_CMD iInfoCmd,
                                          INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return WithHandle<GenTLPort>(*lib, hPort, [&](GenTLPort& port) {
        return port.GetPortURLInfo(iURLIndex, iInfoCmd, piType, pBuffer, piSize);
    });
}

GC_ERROR GenTLSrvDirect::GCReadPortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries)
{
    // A refused lookup reports that no entry was served; past it the port alone decides.
    ScopeExitValueSetter<size_t> no_entries(piNumEntries, 0);
    return WithHandle<GenTLPort>(*lib, hPort, [&](GenTLPort& port) {
        // Must come first in the lambda. If the setter stayed active, it would overwrite the
        // port's count on return: a port that reports 2 of 5 entries served would appear to have
        // served none.
        no_entries.Deactivate();
        return port.ReadPortStacked(pEntries, piNumEntries);
    });
}

GC_ERROR GenTLSrvDirect::GCWritePortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries,
                                            size_t* piNumEntries)
{
    // Without this a refused handle would leave the consumer's own input in place: a call with 4
    // entries on a closed port would come back still saying 4, as if all had been written. With it
    // the count is 0.
    ScopeExitValueSetter<size_t> no_entries(piNumEntries, 0);
    return WithHandle<GenTLPort>(*lib, hPort, [&](GenTLPort& port) {
        no_entries.Deactivate();
        return port.WritePortStacked(pEntries, piNumEntries);
    });
}

GC_ERROR GenTLSrvDirect::DSGetBufferChunkData(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                              SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks)
{
    return WithHandle<GenTLDataStream>(*lib, hDataStream, [&](GenTLDataStream& stream) {
        return stream.GetBufferChunkData(hBuffer, pChunkData, piNumChunks);
    });
}

// The parent is read from the pool entry, where the open recorded it, so no module is called. The
// result is the same TL handle that was passed to TLOpenInterface.
GC_ERROR GenTLSrvDirect::IFGetParentTL(IF_HANDLE hIface, TL_HANDLE* phSystem)
{
    return lib->GetParentHandle(hIface, phSystem);
}

GC_ERROR GenTLSrvDirect::DevGetParentIF(DEV_HANDLE hDevice, IF_HANDLE* phIface)
{
    return lib->GetParentHandle(hDevice, phIface);
}

GC_ERROR GenTLSrvDirect::DSGetParentDev(DS_HANDLE hDataStream, DEV_HANDLE* phDevice)
{
    return lib->GetParentHandle(hDataStream, phDevice);
}

GC_ERROR GenTLSrvDirect::DSGetNumBufferParts(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t* piNumParts)
{
    return WithHandle<GenTLDataStream>(
        *lib, hDataStream, [&](GenTLDataStream& stream) { return stream.GetNumBufferParts(hBuffer, piNumParts); });
}

GC_ERROR GenTLSrvDirect::DSGetBufferPartInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iPartIndex,
                                             BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                             size_t* piSize)
{
    return WithHandle<GenTLDataStream>(*lib, hDataStream, [&](GenTLDataStream& stream) {
        return stream.GetBufferPartInfo(hBuffer, iPartIndex, iInfoCmd, piType, pBuffer, piSize);
    });
}

// One count, iNumSegments, describes both ppSegments and piSizes, so the two arrays must have
// matching entries. Neither is read here.
GC_ERROR GenTLSrvDirect::DSAnnounceCompositeBuffer(DS_HANDLE hDataStream, size_t iNumSegments, void** ppSegments,
                                                   size_t* piSizes, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    return AnnounceBuffer(*lib, hDataStream, phBuffer, [&](GenTLDataStream& stream, AnnouncedBuffer& buffer) {
        return stream.AnnounceCompositeBufferToOpen(iNumSegments, ppSegments, piSizes, pPrivate, buffer);
    });
}

// One handle lookup serves the whole array: 10 queries in one call take the library lock once
// here, where 10 calls of DSGetBufferInfo would take it 10 times.
GC_ERROR GenTLSrvDirect::DSGetBufferInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                                DS_BUFFER_INFO_STACKED* pInfoStacked, size_t iNumInfos)
{
    return WithHandle<GenTLDataStream>(*lib, hDataStream, [&](GenTLDataStream& stream) {
        return stream.GetBufferInfoStacked(hBuffer, pInfoStacked, iNumInfos);
    });
}

// Each element concerns a part of the one buffer hBuffer, so a consumer that needs several buffers
// makes one call for each.
GC_ERROR GenTLSrvDirect::DSGetBufferPartInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                                    DS_BUFFER_PART_INFO_STACKED* pInfoStacked, size_t iNumInfos)
{
    return WithHandle<GenTLDataStream>(*lib, hDataStream, [&](GenTLDataStream& stream) {
        return stream.GetBufferPartInfoStacked(hBuffer, pInfoStacked, iNumInfos);
    });
}

GC_ERROR GenTLSrvDirect::DSGetNumFlows(DS_HANDLE hDataStream, uint32_t* piNumFlows)
{
    return WithHandle<GenTLDataStream>(*lib, hDataStream,
                                       [&](GenTLDataStream& stream) { return stream.GetNumFlows(piNumFlows); });
}

GC_ERROR GenTLSrvDirect::DSGetFlowInfo(DS_HANDLE hDataStream, uint32_t iFlowIndex, FLOW_INFO_CMD iInfoCmd,
                                       INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return WithHandle<GenTLDataStream>(*lib, hDataStream, [&](GenTLDataStream& stream) {
        return stream.GetFlowInfo(iFlowIndex, iInfoCmd, piType, pBuffer, piSize);
    });
}

GC_ERROR GenTLSrvDirect::DSGetNumBufferSegments(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t* piNumSegments)
{
    return WithHandle<GenTLDataStream>(*lib, hDataStream, [&](GenTLDataStream& stream) {
        return stream.GetNumBufferSegments(hBuffer, piNumSegments);
    });
}

// Only hDataStream has been verified when the lambda runs. Whether hBuffer belongs to the stream
// and iSegmentIndex is in range is left to the stream.
GC_ERROR GenTLSrvDirect::DSGetBufferSegmentInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iSegmentIndex,
                                                SEGMENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                                size_t* piSize)
{
    return WithHandle<GenTLDataStream>(*lib, hDataStream, [&](GenTLDataStream& stream) {
        return stream.GetBufferSegmentInfo(hBuffer, iSegmentIndex, iInfoCmd, piType, pBuffer, piSize);
    });
}

} // namespace GenTLCore
