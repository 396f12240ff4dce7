/*
 * Receives the GenTL calls and passes the supported ones to the library object it shares.
 * Initialising, closing, library info, opening and closing the System and the parent queries go to
 * that object; the last-error query is answered here from the stored error information. The
 * remaining entry points return GC_ERR_NOT_IMPLEMENTED through one helper, without looking at
 * their arguments. Apart from the shared library pointer, this class keeps just a flag that
 * decides what happens to a library still initialised at destruction.
 */
#include "GenTLSrvDirect.h"

#include "CoreAssert.h"
#include "ErrorHandling.h"
#include "GenTLBranding.h"
#include "GenTLLibrary.h"
#include "GenTLSystem.h"

#include <cstring>

namespace GenTLCore
{
namespace
{
// Puts the entry point's name in front of the text, so that GCReadPort yields "GCReadPort: the
// operation is not implemented" and the stored error tells which call was refused.
GC_ERROR NotImplemented(const char* operation)
{
    return RetErrMsg(GC_ERR_NOT_IMPLEMENTED, std::string(operation) + ": the operation is not implemented");
}
} // namespace

GenTLSrvDirect::GenTLSrvDirect(const SharedPointer<GenTLLibrary>& library, bool cleanup)
    : lib(library), cleanup_orphaned_lib(cleanup)
{
    // The forwarding methods dereference `lib` without a check of their own, so it must be set
    // from the start.
    GENTL_ASSERT(lib);
}

GenTLSrvDirect::~GenTLSrvDirect()
{
    // A library the consumer closed properly needs nothing more than the release of this
    // reference.
    if (lib && lib->IsInitialized())
    {
        // With the flag set, the library is closed on the consumer's behalf and the result is
        // dropped. Otherwise the extra reference keeps the count above zero, so the library's
        // destructor, which asserts that it is uninitialized, does not run.
        if (cleanup_orphaned_lib)
            lib->Uninitialize();
        else
            new SharedPointer<GenTLLibrary>(lib); // the consumer never closed it: keep it alive for good
    }
}

GC_ERROR GenTLSrvDirect::GCGetInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return lib->GetLibInfo(iInfoCmd, piType, pBuffer, piSize);
}

// Copies out the stored error in the usual two-step manner: a call with a null text buffer reports
// the needed size, a second call fetches the text. All checks come before the first write, so a
// failed call leaves the caller's variables untouched. Failures in here are returned through
// RetErrNoTLS, not through RetErrMsg as in the other methods.
GC_ERROR GenTLSrvDirect::GCGetLastError(GC_ERROR* piErrorCode, char* sErrText, size_t* piSize)
{
    // Relaxed mode drops the check for an initialised library and accepts null for the error code,
    // and also for the size when no text is wanted.
    const bool relaxed = GetBranding()->RelaxedErrorHandling();
    if (!relaxed)
    {
        GENTL_ASSERT(lib);
        if (!lib->IsInitialized())
            return RetErrNoTLS(GC_ERR_NOT_INITIALIZED, "Library not properly initialized");
    }
    // A local copy of the error, so the size reported and the text copied below belong to the same
    // record.
    ErrorInfo info;
    if (!GetTLErrorInfo(info))
        return RetErrNoTLS(GC_ERR_ERROR, "Internal error when querying last error info");
    // Counts the terminating zero as well: a text of 11 characters needs 12 bytes.
    const size_t required = info.text.size() + 1;
    if (piErrorCode == nullptr && !relaxed)
        return RetErrNoTLS(GC_ERR_INVALID_PARAMETER,
                           "The parameter specifying the error code value destintation was invalid.");
    // A text buffer without a size is refused in both modes, since its capacity would be unknown.
    if (piSize == nullptr && (sErrText != nullptr || !relaxed))
        return RetErrNoTLS(GC_ERR_INVALID_PARAMETER, "The parameter specifying the error text size was invalid.");
    // `*piSize` is the capacity on the way in. With 12 bytes required, 11 fails and 12 passes;
    // with no text buffer the incoming value is ignored.
    if (piSize != nullptr && sErrText != nullptr && *piSize < required)
        return RetErrNoTLS(GC_ERR_BUFFER_TOO_SMALL,
                           "The passed buffer was too small to hold the requested information.");
    if (piErrorCode != nullptr)
        *piErrorCode = info.code;
    // `required` includes the zero that c_str() guarantees, so the copied text is terminated.
    if (sErrText != nullptr)
        std::memcpy(sErrText, info.text.c_str(), required);
    // Becomes the size including the terminator, for a size query and a real copy alike.
    if (piSize != nullptr)
        *piSize = required;
    return RetOK();
}

// Has to succeed before the calls that need an initialised library. Calling it again without
// GCCloseLib in between gives GC_ERR_RESOURCE_IN_USE.
GC_ERROR GenTLSrvDirect::GCInitLib()
{
    return lib->Initialize();
}

// After a successful GCInitLib this leaves the library uninitialised even when it reports
// GC_ERR_ERROR from the producer's hook, so repeating the call then gives GC_ERR_NOT_INITIALIZED.
GC_ERROR GenTLSrvDirect::GCCloseLib()
{
    return lib->Uninitialize();
}

// Neither the handle nor the pointers are examined, so a bad handle gives the same result as a
// good one, and `pBuffer` and `*piSize` keep their contents.
GC_ERROR GenTLSrvDirect::GCReadPort(PORT_HANDLE hPort, uint64_t iAddress, void* pBuffer, size_t* piSize)
{
    return NotImplemented("GCReadPort");
}

GC_ERROR GenTLSrvDirect::GCWritePort(PORT_HANDLE hPort, uint64_t iAddress, const void* pBuffer, size_t* piSize)
{
    return NotImplemented("GCWritePort");
}

GC_ERROR GenTLSrvDirect::GCGetPortURL(PORT_HANDLE hPort, char* sURL, size_t* piSize)
{
    return NotImplemented("GCGetPortURL");
}

GC_ERROR GenTLSrvDirect::GCGetPortInfo(PORT_HANDLE hPort, PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return NotImplemented("GCGetPortInfo");
}

// No event is created and `*phEvent` is not written; the caller has to go by the return code, not
// by the handle variable.
GC_ERROR GenTLSrvDirect::GCRegisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID, EVENT_HANDLE* phEvent)
{
    return NotImplemented("GCRegisterEvent");
}

GC_ERROR GenTLSrvDirect::GCUnregisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID)
{
    return NotImplemented("GCUnregisterEvent");
}

// Returns at once whatever `iTimeout` says, so a loop that relies on this call to wait would spin.
GC_ERROR GenTLSrvDirect::EventGetData(EVENT_HANDLE hEvent, void* pBuffer, size_t* piSize, uint64_t iTimeout)
{
    return NotImplemented("EventGetData");
}

GC_ERROR GenTLSrvDirect::EventGetDataInfo(EVENT_HANDLE hEvent, const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize)
{
    return NotImplemented("EventGetDataInfo");
}

GC_ERROR GenTLSrvDirect::EventGetInfo(EVENT_HANDLE hEvent, EVENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return NotImplemented("EventGetInfo");
}

GC_ERROR GenTLSrvDirect::EventFlush(EVENT_HANDLE hEvent)
{
    return NotImplemented("EventFlush");
}

GC_ERROR GenTLSrvDirect::EventKill(EVENT_HANDLE hEvent)
{
    return NotImplemented("EventKill");
}

// Opening takes two steps: the library first supplies the System object, then a consumer handle is
// made for it.
GC_ERROR GenTLSrvDirect::TLOpen(TL_HANDLE* phTL)
{
    SharedPointer<GenTLSystem> system;
    const GC_ERROR err = lib->GetSystemToOpen(system);
    // The error of the failed step is passed on through RetRethrow, with no new text given here.
    if (err != GC_ERR_SUCCESS)
        return RetRethrow(err);
    // The System is the root of the module tree, so the invalid handle stands in the place of a
    // parent.
    return lib->OpenConsumerHandle(system, GENTL_INVALID_HANDLE, phTL);
}

// The template argument states which class the handle is expected to stand for, as handles
// themselves carry no type in this interface.
GC_ERROR GenTLSrvDirect::TLClose(TL_HANDLE hTL)
{
    return lib->CloseConsumerHandle<GenTLSystem>(hTL);
}

GC_ERROR GenTLSrvDirect::TLGetInfo(TL_HANDLE hTL, TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return NotImplemented("TLGetInfo");
}

GC_ERROR GenTLSrvDirect::TLGetNumInterfaces(TL_HANDLE hTL, uint32_t* piNumIfaces)
{
    return NotImplemented("TLGetNumInterfaces");
}

GC_ERROR GenTLSrvDirect::TLGetInterfaceID(TL_HANDLE hTL, uint32_t iIndex, char* sID, size_t* piSize)
{
    return NotImplemented("TLGetInterfaceID");
}

GC_ERROR GenTLSrvDirect::TLGetInterfaceInfo(TL_HANDLE hTL, const char* sIfaceID, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return NotImplemented("TLGetInterfaceInfo");
}

GC_ERROR GenTLSrvDirect::TLOpenInterface(TL_HANDLE hTL, const char* sIfaceID, IF_HANDLE* phIface)
{
    return NotImplemented("TLOpenInterface");
}

// `*pbChanged` is not written, so the caller must not read it as "no change" after the error.
GC_ERROR GenTLSrvDirect::TLUpdateInterfaceList(TL_HANDLE hTL, bool8_t* pbChanged, uint64_t iTimeout)
{
    return NotImplemented("TLUpdateInterfaceList");
}

GC_ERROR GenTLSrvDirect::IFClose(IF_HANDLE hIface)
{
    return NotImplemented("IFClose");
}

GC_ERROR GenTLSrvDirect::IFGetInfo(IF_HANDLE hIface, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return NotImplemented("IFGetInfo");
}

GC_ERROR GenTLSrvDirect::IFGetNumDevices(IF_HANDLE hIface, uint32_t* piNumDevices)
{
    return NotImplemented("IFGetNumDevices");
}

GC_ERROR GenTLSrvDirect::IFGetDeviceID(IF_HANDLE hIface, uint32_t iIndex, char* sIDeviceID, size_t* piSize)
{
    return NotImplemented("IFGetDeviceID");
}

GC_ERROR GenTLSrvDirect::IFUpdateDeviceList(IF_HANDLE hIface, bool8_t* pbChanged, uint64_t iTimeout)
{
    return NotImplemented("IFUpdateDeviceList");
}

GC_ERROR GenTLSrvDirect::IFGetDeviceInfo(IF_HANDLE hIface, const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return NotImplemented("IFGetDeviceInfo");
}

// Writes no device handle, whatever access flag is asked for.
GC_ERROR GenTLSrvDirect::IFOpenDevice(IF_HANDLE hIface, const char* sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlag, DEV_HANDLE* phDevice)
{
    return NotImplemented("IFOpenDevice");
}

GC_ERROR GenTLSrvDirect::DevGetPort(DEV_HANDLE hDevice, PORT_HANDLE* phRemoteDevice)
{
    return NotImplemented("DevGetPort");
}

GC_ERROR GenTLSrvDirect::DevGetNumDataStreams(DEV_HANDLE hDevice, uint32_t* piNumDataStreams)
{
    return NotImplemented("DevGetNumDataStreams");
}

GC_ERROR GenTLSrvDirect::DevGetDataStreamID(DEV_HANDLE hDevice, uint32_t iIndex, char* sDataStreamID, size_t* piSize)
{
    return NotImplemented("DevGetDataStreamID");
}

GC_ERROR GenTLSrvDirect::DevOpenDataStream(DEV_HANDLE hDevice, const char* sDataStreamID, DS_HANDLE* phDataStream)
{
    return NotImplemented("DevOpenDataStream");
}

GC_ERROR GenTLSrvDirect::DevGetInfo(DEV_HANDLE hDevice, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return NotImplemented("DevGetInfo");
}

GC_ERROR GenTLSrvDirect::DevClose(DEV_HANDLE hDevice)
{
    return NotImplemented("DevClose");
}

// The memory stays entirely with the caller: neither the block nor the private pointer is
// recorded, and no buffer handle is produced.
GC_ERROR GenTLSrvDirect::DSAnnounceBuffer(DS_HANDLE hDataStream, void* pBuffer, size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    return NotImplemented("DSAnnounceBuffer");
}

// Nothing is allocated, so there is nothing to revoke after this call.
GC_ERROR GenTLSrvDirect::DSAllocAndAnnounceBuffer(DS_HANDLE hDataStream, size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    return NotImplemented("DSAllocAndAnnounceBuffer");
}

GC_ERROR GenTLSrvDirect::DSFlushQueue(DS_HANDLE hDataStream, ACQ_QUEUE_TYPE iOperation)
{
    return NotImplemented("DSFlushQueue");
}

GC_ERROR GenTLSrvDirect::DSStartAcquisition(DS_HANDLE hDataStream, ACQ_START_FLAGS iStartFlags, uint64_t iNumToAcquire)
{
    return NotImplemented("DSStartAcquisition");
}

GC_ERROR GenTLSrvDirect::DSStopAcquisition(DS_HANDLE hDataStream, ACQ_STOP_FLAGS iStopFlags)
{
    return NotImplemented("DSStopAcquisition");
}

GC_ERROR GenTLSrvDirect::DSGetInfo(DS_HANDLE hDataStream, STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return NotImplemented("DSGetInfo");
}

GC_ERROR GenTLSrvDirect::DSGetBufferID(DS_HANDLE hDataStream, uint32_t iIndex, BUFFER_HANDLE* phBuffer)
{
    return NotImplemented("DSGetBufferID");
}

GC_ERROR GenTLSrvDirect::DSClose(DS_HANDLE hDataStream)
{
    return NotImplemented("DSClose");
}

// Both output pointers are left as they were, so they must not be used to free memory after the
// error.
GC_ERROR GenTLSrvDirect::DSRevokeBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, void** pBuffer, void** pPrivate)
{
    return NotImplemented("DSRevokeBuffer");
}

GC_ERROR GenTLSrvDirect::DSQueueBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer)
{
    return NotImplemented("DSQueueBuffer");
}

GC_ERROR GenTLSrvDirect::DSGetBufferInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return NotImplemented("DSGetBufferInfo");
}

GC_ERROR GenTLSrvDirect::GCGetNumPortURLs(PORT_HANDLE hPort, uint32_t* piNumURLs)
{
    return NotImplemented("GCGetNumPortURLs");
}

GC_ERROR GenTLSrvDirect::GCGetPortURLInfo(PORT_HANDLE hPort, uint32_t iURLIndex, URL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return NotImplemented("GCGetPortURLInfo");
}

// `*piNumEntries` keeps the requested count on return and is no measure of how many entries were
// processed.
GC_ERROR GenTLSrvDirect::GCReadPortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries)
{
    return NotImplemented("GCReadPortStacked");
}

GC_ERROR GenTLSrvDirect::GCWritePortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries)
{
    return NotImplemented("GCWritePortStacked");
}

GC_ERROR GenTLSrvDirect::DSGetBufferChunkData(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks)
{
    return NotImplemented("DSGetBufferChunkData");
}

// The child handle goes first and the address for the parent's handle second. The same library
// call serves all three parent queries, which differ just in the level of the tree they start
// from.
GC_ERROR GenTLSrvDirect::IFGetParentTL(IF_HANDLE hIface, TL_HANDLE* phSystem)
{
    return lib->GetParentHandle(hIface, phSystem);
}

// One level below IFGetParentTL: a device handle goes in and the handle of its interface comes
// out.
GC_ERROR GenTLSrvDirect::DevGetParentIF(DEV_HANDLE hDevice, IF_HANDLE* phIface)
{
    return lib->GetParentHandle(hDevice, phIface);
}

// Starts from a data stream and yields its device; a consumer climbs from stream to System by
// chaining the three queries.
GC_ERROR GenTLSrvDirect::DSGetParentDev(DS_HANDLE hDataStream, DEV_HANDLE* phDevice)
{
    return lib->GetParentHandle(hDataStream, phDevice);
}

GC_ERROR GenTLSrvDirect::DSGetNumBufferParts(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t* piNumParts)
{
    return NotImplemented("DSGetNumBufferParts");
}

GC_ERROR GenTLSrvDirect::DSGetBufferPartInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iPartIndex, BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return NotImplemented("DSGetBufferPartInfo");
}

GC_ERROR GenTLSrvDirect::DSAnnounceCompositeBuffer(DS_HANDLE hDataStream, size_t iNumSegments, void** ppSegments, size_t* piSizes, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    return NotImplemented("DSAnnounceCompositeBuffer");
}

// The entries' own result fields are not filled in; the return code is the sole answer for the
// whole list.
GC_ERROR GenTLSrvDirect::DSGetBufferInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, DS_BUFFER_INFO_STACKED* pInfoStacked, size_t iNumInfos)
{
    return NotImplemented("DSGetBufferInfoStacked");
}

GC_ERROR GenTLSrvDirect::DSGetBufferPartInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, DS_BUFFER_PART_INFO_STACKED* pInfoStacked, size_t iNumInfos)
{
    return NotImplemented("DSGetBufferPartInfoStacked");
}

GC_ERROR GenTLSrvDirect::DSGetNumFlows(DS_HANDLE hDataStream, uint32_t* piNumFlows)
{
    return NotImplemented("DSGetNumFlows");
}

GC_ERROR GenTLSrvDirect::DSGetFlowInfo(DS_HANDLE hDataStream, uint32_t iFlowIndex, FLOW_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return NotImplemented("DSGetFlowInfo");
}

GC_ERROR GenTLSrvDirect::DSGetNumBufferSegments(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t* piNumSegments)
{
    return NotImplemented("DSGetNumBufferSegments");
}

GC_ERROR GenTLSrvDirect::DSGetBufferSegmentInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iSegmentIndex, SEGMENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return NotImplemented("DSGetBufferSegmentInfo");
}

} // namespace GenTLCore
