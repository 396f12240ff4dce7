// The 64 exported GenTL functions. Each hands its call, arguments unchanged, to the one
// service chosen while the library loaded. No C++ exception ever crosses into the
// consumer: whatever escapes a service operation becomes a GenTL error code here, except
// the unwinding of a cancelled consumer thread, which must go on to the thread's end.

#include "CoreAssert.h"
#include "ErrorHandling.h"
#include "GenTLCore.h"
#include "GenTLSrv.h"

#include <cxxabi.h>

#include <new>
#include <stdexcept>
#include <string>

namespace GenTLCore
{
// Construction order is the load order: the start-up controls first, then the
// configuration that builds the services. Destruction runs in reverse at unload.
static GenTLCoreInitializer counted_core_init;
static GenTLCoreConfigurator core_configurator;

namespace
{
template <class Call>
GC_ERROR Forward(const char* function, GC_ERROR no_service, Call&& call)
{
    GenTLSrv* service = GetPublicService();
    if (service == nullptr)
        return no_service;
    try
    {
        return call(*service);
    }
    catch (const abi::__forced_unwind&)
    {
        throw;
    }
    catch (...)
    {
        return RetCaughtException(function);
    }
}

// GCGetLastError's own failures are never stored: they would replace the record the
// consumer asks for.
template <class Call>
GC_ERROR ForwardWithoutRecord(Call&& call)
{
    GenTLSrv* service = GetPublicService();
    if (service == nullptr)
        return GenTL::GC_ERR_NOT_INITIALIZED;
    try
    {
        return call(*service);
    }
    catch (const abi::__forced_unwind&)
    {
        throw;
    }
    catch (...)
    {
        return RetErrDirect(GenTL::GC_ERR_ERROR);
    }
}
} // namespace
} // namespace GenTLCore

using GenTLCore::Forward;
using GenTLCore::ForwardWithoutRecord;
using GenTLCore::GenTLSrv;

extern "C" {
namespace GenTL
{

// clang-format off
GC_API GCGetInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return Forward("GCGetInfo", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.GCGetInfo(iInfoCmd, piType, pBuffer, piSize); });
}

GC_API GCGetLastError(GC_ERROR* piErrorCode, char* sErrText, size_t* piSize)
{
    return ForwardWithoutRecord([&](GenTLSrv& s) { return s.GCGetLastError(piErrorCode, sErrText, piSize); });
}

GC_API GCInitLib(void)
{
    return Forward("GCInitLib", GC_ERR_ERROR, [&](GenTLSrv& s) { return s.GCInitLib(); });
}

GC_API GCCloseLib(void)
{
    return Forward("GCCloseLib", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.GCCloseLib(); });
}

GC_API GCReadPort(PORT_HANDLE hPort, uint64_t iAddress, void* pBuffer, size_t* piSize)
{
    return Forward("GCReadPort", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.GCReadPort(hPort, iAddress, pBuffer, piSize); });
}

GC_API GCWritePort(PORT_HANDLE hPort, uint64_t iAddress, const void* pBuffer, size_t* piSize)
{
    return Forward("GCWritePort", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.GCWritePort(hPort, iAddress, pBuffer, piSize); });
}

GC_API GCGetPortURL(PORT_HANDLE hPort, char* sURL, size_t* piSize)
{
    return Forward("GCGetPortURL", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.GCGetPortURL(hPort, sURL, piSize); });
}

GC_API GCGetPortInfo(PORT_HANDLE hPort, PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return Forward("GCGetPortInfo", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.GCGetPortInfo(hPort, iInfoCmd, piType, pBuffer, piSize); });
}

GC_API GCRegisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID, EVENT_HANDLE* phEvent)
{
    return Forward("GCRegisterEvent", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.GCRegisterEvent(hEventSrc, iEventID, phEvent); });
}

GC_API GCUnregisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID)
{
    return Forward("GCUnregisterEvent", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.GCUnregisterEvent(hEventSrc, iEventID); });
}

GC_API EventGetData(EVENT_HANDLE hEvent, void* pBuffer, size_t* piSize, uint64_t iTimeout)
{
    return Forward("EventGetData", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.EventGetData(hEvent, pBuffer, piSize, iTimeout); });
}

GC_API EventGetDataInfo(EVENT_HANDLE hEvent, const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize)
{
    return Forward("EventGetDataInfo", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.EventGetDataInfo(hEvent, pInBuffer, iInSize, iInfoCmd, piType, pOutBuffer, piOutSize); });
}

GC_API EventGetInfo(EVENT_HANDLE hEvent, EVENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return Forward("EventGetInfo", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.EventGetInfo(hEvent, iInfoCmd, piType, pBuffer, piSize); });
}

GC_API EventFlush(EVENT_HANDLE hEvent)
{
    return Forward("EventFlush", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.EventFlush(hEvent); });
}

GC_API EventKill(EVENT_HANDLE hEvent)
{
    return Forward("EventKill", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.EventKill(hEvent); });
}

GC_API TLOpen(TL_HANDLE* phTL)
{
    return Forward("TLOpen", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.TLOpen(phTL); });
}

GC_API TLClose(TL_HANDLE hTL)
{
    return Forward("TLClose", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.TLClose(hTL); });
}

GC_API TLGetInfo(TL_HANDLE hTL, TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return Forward("TLGetInfo", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.TLGetInfo(hTL, iInfoCmd, piType, pBuffer, piSize); });
}

GC_API TLGetNumInterfaces(TL_HANDLE hTL, uint32_t* piNumIfaces)
{
    return Forward("TLGetNumInterfaces", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.TLGetNumInterfaces(hTL, piNumIfaces); });
}

GC_API TLGetInterfaceID(TL_HANDLE hTL, uint32_t iIndex, char* sID, size_t* piSize)
{
    return Forward("TLGetInterfaceID", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.TLGetInterfaceID(hTL, iIndex, sID, piSize); });
}

GC_API TLGetInterfaceInfo(TL_HANDLE hTL, const char* sIfaceID, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return Forward("TLGetInterfaceInfo", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.TLGetInterfaceInfo(hTL, sIfaceID, iInfoCmd, piType, pBuffer, piSize); });
}

GC_API TLOpenInterface(TL_HANDLE hTL, const char* sIfaceID, IF_HANDLE* phIface)
{
    return Forward("TLOpenInterface", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.TLOpenInterface(hTL, sIfaceID, phIface); });
}

GC_API TLUpdateInterfaceList(TL_HANDLE hTL, bool8_t* pbChanged, uint64_t iTimeout)
{
    return Forward("TLUpdateInterfaceList", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.TLUpdateInterfaceList(hTL, pbChanged, iTimeout); });
}

GC_API IFClose(IF_HANDLE hIface)
{
    return Forward("IFClose", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.IFClose(hIface); });
}

GC_API IFGetInfo(IF_HANDLE hIface, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return Forward("IFGetInfo", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.IFGetInfo(hIface, iInfoCmd, piType, pBuffer, piSize); });
}

GC_API IFGetNumDevices(IF_HANDLE hIface, uint32_t* piNumDevices)
{
    return Forward("IFGetNumDevices", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.IFGetNumDevices(hIface, piNumDevices); });
}

GC_API IFGetDeviceID(IF_HANDLE hIface, uint32_t iIndex, char* sIDeviceID, size_t* piSize)
{
    return Forward("IFGetDeviceID", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.IFGetDeviceID(hIface, iIndex, sIDeviceID, piSize); });
}

GC_API IFUpdateDeviceList(IF_HANDLE hIface, bool8_t* pbChanged, uint64_t iTimeout)
{
    return Forward("IFUpdateDeviceList", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.IFUpdateDeviceList(hIface, pbChanged, iTimeout); });
}

GC_API IFGetDeviceInfo(IF_HANDLE hIface, const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return Forward("IFGetDeviceInfo", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.IFGetDeviceInfo(hIface, sDeviceID, iInfoCmd, piType, pBuffer, piSize); });
}

GC_API IFOpenDevice(IF_HANDLE hIface, const char* sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlag, DEV_HANDLE* phDevice)
{
    return Forward("IFOpenDevice", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.IFOpenDevice(hIface, sDeviceID, iOpenFlag, phDevice); });
}

GC_API DevGetPort(DEV_HANDLE hDevice, PORT_HANDLE* phRemoteDevice)
{
    return Forward("DevGetPort", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DevGetPort(hDevice, phRemoteDevice); });
}

GC_API DevGetNumDataStreams(DEV_HANDLE hDevice, uint32_t* piNumDataStreams)
{
    return Forward("DevGetNumDataStreams", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DevGetNumDataStreams(hDevice, piNumDataStreams); });
}

GC_API DevGetDataStreamID(DEV_HANDLE hDevice, uint32_t iIndex, char* sDataStreamID, size_t* piSize)
{
    return Forward("DevGetDataStreamID", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DevGetDataStreamID(hDevice, iIndex, sDataStreamID, piSize); });
}

GC_API DevOpenDataStream(DEV_HANDLE hDevice, const char* sDataStreamID, DS_HANDLE* phDataStream)
{
    return Forward("DevOpenDataStream", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DevOpenDataStream(hDevice, sDataStreamID, phDataStream); });
}

GC_API DevGetInfo(DEV_HANDLE hDevice, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return Forward("DevGetInfo", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DevGetInfo(hDevice, iInfoCmd, piType, pBuffer, piSize); });
}

GC_API DevClose(DEV_HANDLE hDevice)
{
    return Forward("DevClose", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DevClose(hDevice); });
}

GC_API DSAnnounceBuffer(DS_HANDLE hDataStream, void* pBuffer, size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    return Forward("DSAnnounceBuffer", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSAnnounceBuffer(hDataStream, pBuffer, iSize, pPrivate, phBuffer); });
}

GC_API DSAllocAndAnnounceBuffer(DS_HANDLE hDataStream, size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    return Forward("DSAllocAndAnnounceBuffer", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSAllocAndAnnounceBuffer(hDataStream, iSize, pPrivate, phBuffer); });
}

GC_API DSFlushQueue(DS_HANDLE hDataStream, ACQ_QUEUE_TYPE iOperation)
{
    return Forward("DSFlushQueue", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSFlushQueue(hDataStream, iOperation); });
}

GC_API DSStartAcquisition(DS_HANDLE hDataStream, ACQ_START_FLAGS iStartFlags, uint64_t iNumToAcquire)
{
    return Forward("DSStartAcquisition", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSStartAcquisition(hDataStream, iStartFlags, iNumToAcquire); });
}

GC_API DSStopAcquisition(DS_HANDLE hDataStream, ACQ_STOP_FLAGS iStopFlags)
{
    return Forward("DSStopAcquisition", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSStopAcquisition(hDataStream, iStopFlags); });
}

GC_API DSGetInfo(DS_HANDLE hDataStream, STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return Forward("DSGetInfo", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSGetInfo(hDataStream, iInfoCmd, piType, pBuffer, piSize); });
}

GC_API DSGetBufferID(DS_HANDLE hDataStream, uint32_t iIndex, BUFFER_HANDLE* phBuffer)
{
    return Forward("DSGetBufferID", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSGetBufferID(hDataStream, iIndex, phBuffer); });
}

GC_API DSClose(DS_HANDLE hDataStream)
{
    return Forward("DSClose", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSClose(hDataStream); });
}

GC_API DSRevokeBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, void** pBuffer, void** pPrivate)
{
    return Forward("DSRevokeBuffer", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSRevokeBuffer(hDataStream, hBuffer, pBuffer, pPrivate); });
}

GC_API DSQueueBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer)
{
    return Forward("DSQueueBuffer", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSQueueBuffer(hDataStream, hBuffer); });
}

GC_API DSGetBufferInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return Forward("DSGetBufferInfo", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSGetBufferInfo(hDataStream, hBuffer, iInfoCmd, piType, pBuffer, piSize); });
}

GC_API GCGetNumPortURLs(PORT_HANDLE hPort, uint32_t* piNumURLs)
{
    return Forward("GCGetNumPortURLs", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.GCGetNumPortURLs(hPort, piNumURLs); });
}

GC_API GCGetPortURLInfo(PORT_HANDLE hPort, uint32_t iURLIndex, URL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return Forward("GCGetPortURLInfo", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.GCGetPortURLInfo(hPort, iURLIndex, iInfoCmd, piType, pBuffer, piSize); });
}

GC_API GCReadPortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries)
{
    return Forward("GCReadPortStacked", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.GCReadPortStacked(hPort, pEntries, piNumEntries); });
}

GC_API GCWritePortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries)
{
    return Forward("GCWritePortStacked", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.GCWritePortStacked(hPort, pEntries, piNumEntries); });
}

GC_API DSGetBufferChunkData(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks)
{
    return Forward("DSGetBufferChunkData", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSGetBufferChunkData(hDataStream, hBuffer, pChunkData, piNumChunks); });
}

GC_API IFGetParentTL(IF_HANDLE hIface, TL_HANDLE* phSystem)
{
    return Forward("IFGetParentTL", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.IFGetParentTL(hIface, phSystem); });
}

GC_API DevGetParentIF(DEV_HANDLE hDevice, IF_HANDLE* phIface)
{
    return Forward("DevGetParentIF", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DevGetParentIF(hDevice, phIface); });
}

GC_API DSGetParentDev(DS_HANDLE hDataStream, DEV_HANDLE* phDevice)
{
    return Forward("DSGetParentDev", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSGetParentDev(hDataStream, phDevice); });
}

GC_API DSGetNumBufferParts(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t* piNumParts)
{
    return Forward("DSGetNumBufferParts", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSGetNumBufferParts(hDataStream, hBuffer, piNumParts); });
}

GC_API DSGetBufferPartInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iPartIndex, BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return Forward("DSGetBufferPartInfo", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSGetBufferPartInfo(hDataStream, hBuffer, iPartIndex, iInfoCmd, piType, pBuffer, piSize); });
}

GC_API DSAnnounceCompositeBuffer(DS_HANDLE hDataStream, size_t iNumSegments, void** ppSegments, size_t* piSizes, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    return Forward("DSAnnounceCompositeBuffer", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSAnnounceCompositeBuffer(hDataStream, iNumSegments, ppSegments, piSizes, pPrivate, phBuffer); });
}

GC_API DSGetBufferInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, DS_BUFFER_INFO_STACKED* pInfoStacked, size_t iNumInfos)
{
    return Forward("DSGetBufferInfoStacked", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSGetBufferInfoStacked(hDataStream, hBuffer, pInfoStacked, iNumInfos); });
}

GC_API DSGetBufferPartInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, DS_BUFFER_PART_INFO_STACKED* pInfoStacked, size_t iNumInfos)
{
    return Forward("DSGetBufferPartInfoStacked", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSGetBufferPartInfoStacked(hDataStream, hBuffer, pInfoStacked, iNumInfos); });
}

GC_API DSGetNumFlows(DS_HANDLE hDataStream, uint32_t* piNumFlows)
{
    return Forward("DSGetNumFlows", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSGetNumFlows(hDataStream, piNumFlows); });
}

GC_API DSGetFlowInfo(DS_HANDLE hDataStream, uint32_t iFlowIndex, FLOW_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return Forward("DSGetFlowInfo", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSGetFlowInfo(hDataStream, iFlowIndex, iInfoCmd, piType, pBuffer, piSize); });
}

GC_API DSGetNumBufferSegments(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t* piNumSegments)
{
    return Forward("DSGetNumBufferSegments", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSGetNumBufferSegments(hDataStream, hBuffer, piNumSegments); });
}

GC_API DSGetBufferSegmentInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iSegmentIndex, SEGMENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return Forward("DSGetBufferSegmentInfo", GC_ERR_NOT_INITIALIZED, [&](GenTLSrv& s) { return s.DSGetBufferSegmentInfo(hDataStream, hBuffer, iSegmentIndex, iInfoCmd, piType, pBuffer, piSize); });
}
// clang-format on

} // namespace GenTL
} // extern "C"
