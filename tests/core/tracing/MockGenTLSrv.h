/*
 * Turns the virtual functions of GenTLSrv into Google Mock methods, so that a call made through
 * the base interface lands in whatever a test set up with EXPECT_CALL or ON_CALL. The test hands
 * the object to the code under test, scripts return codes and writes through output pointers, and
 * Google Mock checks unmet expectations when the object is destroyed. The methods share no handles
 * or other state, so nothing here enforces a sequence: a test that cares about open before close
 * must say so. Expectations have to be set before the calls they cover.
 */
#ifndef CORE_TESTS_MOCK_GENTL_SRV_H
#define CORE_TESTS_MOCK_GENTL_SRV_H

// A service whose 64 operations a test scripts, to see what a service wrapped around it
// passes on and what it makes of the answers.

#include "GenTLSrv.h"

#include <gmock/gmock.h>

namespace CoreTest
{
using namespace GenTL;

// Each entry carries override, so a signature that drifts from the base class fails to compile
// instead of leaving a mock that is never reached. A call without a scripted action returns the
// default value of GC_ERROR, which is 0 and so reads as success, and leaves the output arguments
// untouched. A test whose caller reads an output must script that write itself.
class MockGenTLSrv : public GenTLCore::GenTLSrv
{
public:
    // Parameters are unnamed, so actions address them by position: the type is argument 1, the
    // buffer 2 and the size 3. SetArgPointee can fill the type and the size, but the void* buffer
    // needs an action, such as a lambda, that copies the bytes.
    MOCK_METHOD(GC_ERROR, GCGetInfo, (TL_INFO_CMD, INFO_DATATYPE*, void*, size_t*), (override));
    MOCK_METHOD(GC_ERROR, GCGetLastError, (GC_ERROR*, char*, size_t*), (override));
    MOCK_METHOD(GC_ERROR, GCInitLib, (), (override));
    MOCK_METHOD(GC_ERROR, GCCloseLib, (), (override));
    MOCK_METHOD(GC_ERROR, GCReadPort, (PORT_HANDLE, uint64_t, void*, size_t*), (override));
    MOCK_METHOD(GC_ERROR, GCWritePort, (PORT_HANDLE, uint64_t, const void*, size_t*), (override));
    MOCK_METHOD(GC_ERROR, GCGetPortURL, (PORT_HANDLE, char*, size_t*), (override));
    MOCK_METHOD(GC_ERROR, GCGetPortInfo, (PORT_HANDLE, PORT_INFO_CMD, INFO_DATATYPE*, void*, size_t*), (override));
    MOCK_METHOD(GC_ERROR, GCRegisterEvent, (EVENTSRC_HANDLE, EVENT_TYPE, EVENT_HANDLE*), (override));
    MOCK_METHOD(GC_ERROR, GCUnregisterEvent, (EVENTSRC_HANDLE, EVENT_TYPE), (override));
    MOCK_METHOD(GC_ERROR, EventGetData, (EVENT_HANDLE, void*, size_t*, uint64_t), (override));
    // The event data comes in as a const buffer with its size by value, which moves the outputs to
    // arguments 4, 5 and 6.
    MOCK_METHOD(GC_ERROR, EventGetDataInfo,
                (EVENT_HANDLE, const void*, size_t, EVENT_DATA_INFO_CMD, INFO_DATATYPE*, void*, size_t*), (override));
    MOCK_METHOD(GC_ERROR, EventGetInfo, (EVENT_HANDLE, EVENT_INFO_CMD, INFO_DATATYPE*, void*, size_t*), (override));
    MOCK_METHOD(GC_ERROR, EventFlush, (EVENT_HANDLE), (override));
    MOCK_METHOD(GC_ERROR, EventKill, (EVENT_HANDLE), (override));
    MOCK_METHOD(GC_ERROR, TLOpen, (TL_HANDLE*), (override));
    MOCK_METHOD(GC_ERROR, TLClose, (TL_HANDLE), (override));
    MOCK_METHOD(GC_ERROR, TLGetInfo, (TL_HANDLE, TL_INFO_CMD, INFO_DATATYPE*, void*, size_t*), (override));
    MOCK_METHOD(GC_ERROR, TLGetNumInterfaces, (TL_HANDLE, uint32_t*), (override));
    MOCK_METHOD(GC_ERROR, TLGetInterfaceID, (TL_HANDLE, uint32_t, char*, size_t*), (override));
    MOCK_METHOD(GC_ERROR, TLGetInterfaceInfo,
                (TL_HANDLE, const char*, INTERFACE_INFO_CMD, INFO_DATATYPE*, void*, size_t*), (override));
    MOCK_METHOD(GC_ERROR, TLOpenInterface, (TL_HANDLE, const char*, IF_HANDLE*), (override));
    MOCK_METHOD(GC_ERROR, TLUpdateInterfaceList, (TL_HANDLE, bool8_t*, uint64_t), (override));
    MOCK_METHOD(GC_ERROR, IFClose, (IF_HANDLE), (override));
    MOCK_METHOD(GC_ERROR, IFGetInfo, (IF_HANDLE, INTERFACE_INFO_CMD, INFO_DATATYPE*, void*, size_t*), (override));
    MOCK_METHOD(GC_ERROR, IFGetNumDevices, (IF_HANDLE, uint32_t*), (override));
    MOCK_METHOD(GC_ERROR, IFGetDeviceID, (IF_HANDLE, uint32_t, char*, size_t*), (override));
    MOCK_METHOD(GC_ERROR, IFUpdateDeviceList, (IF_HANDLE, bool8_t*, uint64_t), (override));
    MOCK_METHOD(GC_ERROR, IFGetDeviceInfo, (IF_HANDLE, const char*, DEVICE_INFO_CMD, INFO_DATATYPE*, void*, size_t*),
                (override));
    MOCK_METHOD(GC_ERROR, IFOpenDevice, (IF_HANDLE, const char*, DEVICE_ACCESS_FLAGS, DEV_HANDLE*), (override));
    MOCK_METHOD(GC_ERROR, DevGetPort, (DEV_HANDLE, PORT_HANDLE*), (override));
    MOCK_METHOD(GC_ERROR, DevGetNumDataStreams, (DEV_HANDLE, uint32_t*), (override));
    MOCK_METHOD(GC_ERROR, DevGetDataStreamID, (DEV_HANDLE, uint32_t, char*, size_t*), (override));
    MOCK_METHOD(GC_ERROR, DevOpenDataStream, (DEV_HANDLE, const char*, DS_HANDLE*), (override));
    MOCK_METHOD(GC_ERROR, DevGetInfo, (DEV_HANDLE, DEVICE_INFO_CMD, INFO_DATATYPE*, void*, size_t*), (override));
    MOCK_METHOD(GC_ERROR, DevClose, (DEV_HANDLE), (override));
    MOCK_METHOD(GC_ERROR, DSAnnounceBuffer, (DS_HANDLE, void*, size_t, void*, BUFFER_HANDLE*), (override));
    MOCK_METHOD(GC_ERROR, DSAllocAndAnnounceBuffer, (DS_HANDLE, size_t, void*, BUFFER_HANDLE*), (override));
    MOCK_METHOD(GC_ERROR, DSFlushQueue, (DS_HANDLE, ACQ_QUEUE_TYPE), (override));
    MOCK_METHOD(GC_ERROR, DSStartAcquisition, (DS_HANDLE, ACQ_START_FLAGS, uint64_t), (override));
    MOCK_METHOD(GC_ERROR, DSStopAcquisition, (DS_HANDLE, ACQ_STOP_FLAGS), (override));
    MOCK_METHOD(GC_ERROR, DSGetInfo, (DS_HANDLE, STREAM_INFO_CMD, INFO_DATATYPE*, void*, size_t*), (override));
    MOCK_METHOD(GC_ERROR, DSGetBufferID, (DS_HANDLE, uint32_t, BUFFER_HANDLE*), (override));
    MOCK_METHOD(GC_ERROR, DSClose, (DS_HANDLE), (override));
    // Both void** arguments are outputs, so SetArgPointee on arguments 2 and 3 can script the
    // pointers handed back.
    MOCK_METHOD(GC_ERROR, DSRevokeBuffer, (DS_HANDLE, BUFFER_HANDLE, void**, void**), (override));
    MOCK_METHOD(GC_ERROR, DSQueueBuffer, (DS_HANDLE, BUFFER_HANDLE), (override));
    MOCK_METHOD(GC_ERROR, DSGetBufferInfo, (DS_HANDLE, BUFFER_HANDLE, BUFFER_INFO_CMD, INFO_DATATYPE*, void*, size_t*),
                (override));
    MOCK_METHOD(GC_ERROR, GCGetNumPortURLs, (PORT_HANDLE, uint32_t*), (override));
    MOCK_METHOD(GC_ERROR, GCGetPortURLInfo, (PORT_HANDLE, uint32_t, URL_INFO_CMD, INFO_DATATYPE*, void*, size_t*),
                (override));
    // The size_t* counts stack entries, not bytes; an action that writes it back must use the same
    // unit.
    MOCK_METHOD(GC_ERROR, GCReadPortStacked, (PORT_HANDLE, PORT_REGISTER_STACK_ENTRY*, size_t*), (override));
    MOCK_METHOD(GC_ERROR, GCWritePortStacked, (PORT_HANDLE, PORT_REGISTER_STACK_ENTRY*, size_t*), (override));
    MOCK_METHOD(GC_ERROR, DSGetBufferChunkData, (DS_HANDLE, BUFFER_HANDLE, SINGLE_CHUNK_DATA*, size_t*), (override));
    MOCK_METHOD(GC_ERROR, IFGetParentTL, (IF_HANDLE, TL_HANDLE*), (override));
    MOCK_METHOD(GC_ERROR, DevGetParentIF, (DEV_HANDLE, IF_HANDLE*), (override));
    MOCK_METHOD(GC_ERROR, DSGetParentDev, (DS_HANDLE, DEV_HANDLE*), (override));
    MOCK_METHOD(GC_ERROR, DSGetNumBufferParts, (DS_HANDLE, BUFFER_HANDLE, uint32_t*), (override));
    MOCK_METHOD(GC_ERROR, DSGetBufferPartInfo,
                (DS_HANDLE, BUFFER_HANDLE, uint32_t, BUFFER_PART_INFO_CMD, INFO_DATATYPE*, void*, size_t*), (override));
    // Here size_t* is an array with one size per segment, its length given by argument 1, and not
    // a size to be written back as in the info queries.
    MOCK_METHOD(GC_ERROR, DSAnnounceCompositeBuffer, (DS_HANDLE, size_t, void**, size_t*, void*, BUFFER_HANDLE*),
                (override));
    // The entry count is passed by value, so results can come back only through the array and the
    // return code.
    MOCK_METHOD(GC_ERROR, DSGetBufferInfoStacked, (DS_HANDLE, BUFFER_HANDLE, DS_BUFFER_INFO_STACKED*, size_t),
                (override));
    MOCK_METHOD(GC_ERROR, DSGetBufferPartInfoStacked, (DS_HANDLE, BUFFER_HANDLE, DS_BUFFER_PART_INFO_STACKED*, size_t),
                (override));
    MOCK_METHOD(GC_ERROR, DSGetNumFlows, (DS_HANDLE, uint32_t*), (override));
    MOCK_METHOD(GC_ERROR, DSGetFlowInfo, (DS_HANDLE, uint32_t, FLOW_INFO_CMD, INFO_DATATYPE*, void*, size_t*),
                (override));
    MOCK_METHOD(GC_ERROR, DSGetNumBufferSegments, (DS_HANDLE, BUFFER_HANDLE, uint32_t*), (override));
    MOCK_METHOD(GC_ERROR, DSGetBufferSegmentInfo,
                (DS_HANDLE, BUFFER_HANDLE, uint32_t, SEGMENT_INFO_CMD, INFO_DATATYPE*, void*, size_t*), (override));
};

} // namespace CoreTest

#endif
