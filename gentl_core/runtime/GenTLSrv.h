/*
 * Declares the abstract interface through which GenTL calls reach whatever implements them. Each
 * operation returns a GC_ERROR and passes its results back through pointer parameters, so a
 * wrapping service can forward the arguments unchanged and hand back the code it receives. Modules
 * are reached from the top down: TLOpen gives the handle for TLOpenInterface, whose handle leads
 * to IFOpenDevice and then DevOpenDataStream. The interface holds no state of its own.
 */
#ifndef GENTL_CORE_GENTL_SRV_H
#define GENTL_CORE_GENTL_SRV_H

// The service behind the 64 exports: one operation per GenTL function, with the GenTL
// signature. The direct service does the work; the call tracer wraps it.

#include "GenTL_v1_6.h"

namespace GenTLCore
{
using namespace GenTL;

// The compiler gives little help with mixed-up arguments here: all handle types are void* and all
// command types are int32_t, so swapping hDataStream and hBuffer still compiles. The methods also
// share their names with the exported functions, so inside a derived class an unqualified
// GCReadPort means the member and not the export.
class GenTLSrv
{
public:
    // Virtual so that deleting a service through a GenTLSrv pointer runs the destructor of the
    // concrete class.
    virtual ~GenTLSrv() {}

    // Takes no handle, so it can describe the producer before a system is open. As in the other
    // info calls, piSize carries the buffer size in and the data size out, and a null pBuffer asks
    // for the size only. String sizes include the NUL: "Cam1" needs 5 bytes.
    virtual GC_ERROR GCGetInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) = 0;
    // Reports the calling thread's record. Success does not clear that record, so the answer is
    // meaningful only right after a call that failed.
    virtual GC_ERROR GCGetLastError(GC_ERROR* piErrorCode, char* sErrText, size_t* piSize) = 0;
    virtual GC_ERROR GCInitLib() = 0;
    virtual GC_ERROR GCCloseLib() = 0;
    // hPort may be the remote device's port from DevGetPort or a module handle; piSize counts
    // bytes.
    virtual GC_ERROR GCReadPort(PORT_HANDLE hPort, uint64_t iAddress, void* pBuffer, size_t* piSize) = 0;
    virtual GC_ERROR GCWritePort(PORT_HANDLE hPort, uint64_t iAddress, const void* pBuffer, size_t* piSize) = 0;
    virtual GC_ERROR GCGetPortURL(PORT_HANDLE hPort, char* sURL, size_t* piSize) = 0;
    virtual GC_ERROR GCGetPortInfo(PORT_HANDLE hPort, PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                   size_t* piSize) = 0;
    virtual GC_ERROR GCRegisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID, EVENT_HANDLE* phEvent) = 0;
    // Identified by the same source and event type as the registration, not by the EVENT_HANDLE
    // that GCRegisterEvent returned.
    virtual GC_ERROR GCUnregisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID) = 0;
    // The timeout must stay 64 bits wide all the way down: GENTL_INFINITE is all ones, and cut to
    // 32 bits it would become the finite value 0xFFFFFFFF.
    virtual GC_ERROR EventGetData(EVENT_HANDLE hEvent, void* pBuffer, size_t* piSize, uint64_t iTimeout) = 0;
    // Interprets data already fetched with EventGetData. The input size is passed by value, while
    // piOutSize is read and written.
    virtual GC_ERROR EventGetDataInfo(EVENT_HANDLE hEvent, const void* pInBuffer, size_t iInSize,
                                      EVENT_DATA_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pOutBuffer,
                                      size_t* piOutSize) = 0;
    virtual GC_ERROR EventGetInfo(EVENT_HANDLE hEvent, EVENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                  size_t* piSize) = 0;
    virtual GC_ERROR EventFlush(EVENT_HANDLE hEvent) = 0;
    // Ends a wait in EventGetData, which then returns GC_ERR_ABORT.
    virtual GC_ERROR EventKill(EVENT_HANDLE hEvent) = 0;
    virtual GC_ERROR TLOpen(TL_HANDLE* phTL) = 0;
    virtual GC_ERROR TLClose(TL_HANDLE hTL) = 0;
    virtual GC_ERROR TLGetInfo(TL_HANDLE hTL, TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                               size_t* piSize) = 0;
    virtual GC_ERROR TLGetNumInterfaces(TL_HANDLE hTL, uint32_t* piNumIfaces) = 0;
    // Indices start at 0: with 3 interfaces, 0 to 2 are valid and 3 is GC_ERR_INVALID_INDEX. The
    // list is the one left by the last TLUpdateInterfaceList.
    virtual GC_ERROR TLGetInterfaceID(TL_HANDLE hTL, uint32_t iIndex, char* sID, size_t* piSize) = 0;
    virtual GC_ERROR TLGetInterfaceInfo(TL_HANDLE hTL, const char* sIfaceID, INTERFACE_INFO_CMD iInfoCmd,
                                        INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) = 0;
    virtual GC_ERROR TLOpenInterface(TL_HANDLE hTL, const char* sIfaceID, IF_HANDLE* phIface) = 0;
    virtual GC_ERROR TLUpdateInterfaceList(TL_HANDLE hTL, bool8_t* pbChanged, uint64_t iTimeout) = 0;
    virtual GC_ERROR IFClose(IF_HANDLE hIface) = 0;
    virtual GC_ERROR IFGetInfo(IF_HANDLE hIface, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                               size_t* piSize) = 0;
    virtual GC_ERROR IFGetNumDevices(IF_HANDLE hIface, uint32_t* piNumDevices) = 0;
    virtual GC_ERROR IFGetDeviceID(IF_HANDLE hIface, uint32_t iIndex, char* sIDeviceID, size_t* piSize) = 0;
    virtual GC_ERROR IFUpdateDeviceList(IF_HANDLE hIface, bool8_t* pbChanged, uint64_t iTimeout) = 0;
    // Uses the same commands as DevGetInfo but names the device by ID, so the device need not be
    // open.
    virtual GC_ERROR IFGetDeviceInfo(IF_HANDLE hIface, const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd,
                                     INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) = 0;
    // iOpenFlag is not a DEVICE_ACCESS_STATUS, although both are int32_t: 3 means CONTROL here but
    // NOACCESS as a status.
    virtual GC_ERROR IFOpenDevice(IF_HANDLE hIface, const char* sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlag,
                                  DEV_HANDLE* phDevice) = 0;
    // Gives the port of the remote device; hDevice itself stands for the local device module.
    virtual GC_ERROR DevGetPort(DEV_HANDLE hDevice, PORT_HANDLE* phRemoteDevice) = 0;
    virtual GC_ERROR DevGetNumDataStreams(DEV_HANDLE hDevice, uint32_t* piNumDataStreams) = 0;
    virtual GC_ERROR DevGetDataStreamID(DEV_HANDLE hDevice, uint32_t iIndex, char* sDataStreamID, size_t* piSize) = 0;
    virtual GC_ERROR DevOpenDataStream(DEV_HANDLE hDevice, const char* sDataStreamID, DS_HANDLE* phDataStream) = 0;
    virtual GC_ERROR DevGetInfo(DEV_HANDLE hDevice, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                size_t* piSize) = 0;
    virtual GC_ERROR DevClose(DEV_HANDLE hDevice) = 0;
    // The memory belongs to the caller. pPrivate comes back as pUserPointer in the data of a
    // new-buffer event.
    virtual GC_ERROR DSAnnounceBuffer(DS_HANDLE hDataStream, void* pBuffer, size_t iSize, void* pPrivate,
                                      BUFFER_HANDLE* phBuffer) = 0;
    // Has no pBuffer parameter because the producer provides the memory.
    virtual GC_ERROR DSAllocAndAnnounceBuffer(DS_HANDLE hDataStream, size_t iSize, void* pPrivate,
                                              BUFFER_HANDLE* phBuffer) = 0;
    virtual GC_ERROR DSFlushQueue(DS_HANDLE hDataStream, ACQ_QUEUE_TYPE iOperation) = 0;
    // GENTL_INFINITE as iNumToAcquire sets no limit on the number of buffers.
    virtual GC_ERROR DSStartAcquisition(DS_HANDLE hDataStream, ACQ_START_FLAGS iStartFlags, uint64_t iNumToAcquire) = 0;
    virtual GC_ERROR DSStopAcquisition(DS_HANDLE hDataStream, ACQ_STOP_FLAGS iStopFlags) = 0;
    virtual GC_ERROR DSGetInfo(DS_HANDLE hDataStream, STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                               size_t* piSize) = 0;
    virtual GC_ERROR DSGetBufferID(DS_HANDLE hDataStream, uint32_t iIndex, BUFFER_HANDLE* phBuffer) = 0;
    virtual GC_ERROR DSClose(DS_HANDLE hDataStream) = 0;
    // The double pointers are outputs that return the base address and the private pointer given
    // at announcement.
    virtual GC_ERROR DSRevokeBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, void** pBuffer, void** pPrivate) = 0;
    virtual GC_ERROR DSQueueBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer) = 0;
    virtual GC_ERROR DSGetBufferInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd,
                                     INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) = 0;
    virtual GC_ERROR GCGetNumPortURLs(PORT_HANDLE hPort, uint32_t* piNumURLs) = 0;
    virtual GC_ERROR GCGetPortURLInfo(PORT_HANDLE hPort, uint32_t iURLIndex, URL_INFO_CMD iInfoCmd,
                                      INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) = 0;
    // piNumEntries counts entries, not bytes, and returns how many succeeded: if the second of 3
    // fails, it comes back as 1.
    virtual GC_ERROR GCReadPortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries,
                                       size_t* piNumEntries) = 0;
    virtual GC_ERROR GCWritePortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries,
                                        size_t* piNumEntries) = 0;
    // piNumChunks counts SINGLE_CHUNK_DATA elements, 24 bytes each on 64-bit platforms.
    virtual GC_ERROR DSGetBufferChunkData(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, SINGLE_CHUNK_DATA* pChunkData,
                                          size_t* piNumChunks) = 0;
    virtual GC_ERROR IFGetParentTL(IF_HANDLE hIface, TL_HANDLE* phSystem) = 0;
    virtual GC_ERROR DevGetParentIF(DEV_HANDLE hDevice, IF_HANDLE* phIface) = 0;
    virtual GC_ERROR DSGetParentDev(DS_HANDLE hDataStream, DEV_HANDLE* phDevice) = 0;
    virtual GC_ERROR DSGetNumBufferParts(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t* piNumParts) = 0;
    virtual GC_ERROR DSGetBufferPartInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iPartIndex,
                                         BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                         size_t* piSize) = 0;
    // The two arrays run in parallel: piSizes[i] is the size of ppSegments[i], and both have
    // iNumSegments elements.
    virtual GC_ERROR DSAnnounceCompositeBuffer(DS_HANDLE hDataStream, size_t iNumSegments, void** ppSegments,
                                               size_t* piSizes, void* pPrivate, BUFFER_HANDLE* phBuffer) = 0;
    // Each entry has its own iResult, so one query can fail while others succeed. Entries are 28
    // bytes apart on 64-bit platforms, which leaves the 8-byte fields of entry 1 misaligned.
    virtual GC_ERROR DSGetBufferInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                            DS_BUFFER_INFO_STACKED* pInfoStacked, size_t iNumInfos) = 0;
    // The part index sits in each entry, so one call can query several parts of the buffer.
    virtual GC_ERROR DSGetBufferPartInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                                DS_BUFFER_PART_INFO_STACKED* pInfoStacked, size_t iNumInfos) = 0;
    virtual GC_ERROR DSGetNumFlows(DS_HANDLE hDataStream, uint32_t* piNumFlows) = 0;
    virtual GC_ERROR DSGetFlowInfo(DS_HANDLE hDataStream, uint32_t iFlowIndex, FLOW_INFO_CMD iInfoCmd,
                                   INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) = 0;
    virtual GC_ERROR DSGetNumBufferSegments(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t* piNumSegments) = 0;
    // Asks about one segment of a composite buffer; valid indices run from 0 to one below the
    // count from DSGetNumBufferSegments.
    virtual GC_ERROR DSGetBufferSegmentInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iSegmentIndex,
                                            SEGMENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                            size_t* piSize) = 0;
};

} // namespace GenTLCore

#endif
