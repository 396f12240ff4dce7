// The calls of every function with a refused handle, in the order of the modules.
#include "RefusedHandleCalls.h"

namespace TestSupport
{
using namespace GenTL;

// Nothing is called on the producer here: the constructor only builds the list, and a call happens
// when its case is run. Each lambda captures `this` and reads the members at that moment, so the
// object must outlive its cases and stay where it is, which is why copying is deleted. The API
// table and the size, type and number behind `answers` are held by reference and must live as
// long; the two structs themselves may be temporaries. A buffer function takes two handles and so
// has two cases: " s" refuses the stream beside a good buffer, " b" the buffer beside a good
// stream.
RefusedHandleCalls::RefusedHandleCalls(const GenTLApi& consumer_api, void* refused, const Answers& answers,
                                       const Beside& beside)
    : api(consumer_api), h(refused), text(answers.text), size(answers.size), type(answers.type), number(answers.number),
      stream(beside.stream), buffer(beside.buffer), interface_id(beside.interface_id), device_id(beside.device_id),
      device_to_open(beside.device_to_open)
{
    // The entry points at the member `value`, whose four bytes match the length given, so it too
    // depends on the object staying in place. In the cases below, `size` and `one` are passed by
    // pointer and a call may change them, so the port accesses set them again just before the
    // call: 4 bytes for a plain access, 1 entry for a stacked one. The other cases pass `size` as
    // the caller or the previous call left it. `out` is not cleared between cases, so a handle
    // written by one stays visible after later ones. DSRevokeBuffer gets `out` for both of its
    // results, so one null check covers both.
    entries[0] = {beside.address, &value, 4};
    // clang-format off
    cases = {
        {"GCReadPort", [this] { size = 4; return api.GCReadPort(h, 0, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"GCWritePort", [this] { size = 4; return api.GCWritePort(h, 0, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"GCGetPortURL", [this] { return api.GCGetPortURL(h, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"GCGetPortInfo", [this] { return api.GCGetPortInfo(h, PORT_INFO_ID, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"GCGetNumPortURLs", [this] { return api.GCGetNumPortURLs(h, &number); }, GC_ERR_INVALID_HANDLE},
        {"GCGetPortURLInfo", [this] { return api.GCGetPortURLInfo(h, 0, URL_INFO_URL, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"GCReadPortStacked", [this] { one = 1; return api.GCReadPortStacked(h, entries, &one); }, GC_ERR_INVALID_HANDLE},
        {"GCWritePortStacked", [this] { one = 1; return api.GCWritePortStacked(h, entries, &one); }, GC_ERR_INVALID_HANDLE},
        {"GCRegisterEvent", [this] { return api.GCRegisterEvent(h, EVENT_ERROR, &out); }, GC_ERR_INVALID_HANDLE},
        {"GCUnregisterEvent", [this] { return api.GCUnregisterEvent(h, EVENT_ERROR); }, GC_ERR_INVALID_HANDLE},
        {"EventGetData", [this] { return api.EventGetData(h, text, &size, 0); }, GC_ERR_INVALID_HANDLE},
        {"EventGetDataInfo", [this] { return api.EventGetDataInfo(h, text, 8, EVENT_DATA_ID, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"EventGetInfo", [this] { return api.EventGetInfo(h, EVENT_EVENT_TYPE, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"EventFlush", [this] { return api.EventFlush(h); }, GC_ERR_INVALID_HANDLE},
        {"EventKill", [this] { return api.EventKill(h); }, GC_ERR_INVALID_HANDLE},
        {"TLClose", [this] { return api.TLClose(h); }, GC_ERR_INVALID_HANDLE},
        {"TLGetInfo", [this] { return api.TLGetInfo(h, TL_INFO_ID, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"TLGetNumInterfaces", [this] { return api.TLGetNumInterfaces(h, &number); }, GC_ERR_INVALID_HANDLE},
        {"TLGetInterfaceID", [this] { return api.TLGetInterfaceID(h, 0, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"TLGetInterfaceInfo", [this] { return api.TLGetInterfaceInfo(h, interface_id, INTERFACE_INFO_ID, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"TLOpenInterface", [this] { return api.TLOpenInterface(h, interface_id, &out); }, GC_ERR_INVALID_HANDLE},
        {"TLUpdateInterfaceList", [this] { return api.TLUpdateInterfaceList(h, nullptr, 0); }, GC_ERR_INVALID_HANDLE},
        {"IFClose", [this] { return api.IFClose(h); }, GC_ERR_INVALID_HANDLE},
        {"IFGetInfo", [this] { return api.IFGetInfo(h, INTERFACE_INFO_ID, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"IFGetNumDevices", [this] { return api.IFGetNumDevices(h, &number); }, GC_ERR_INVALID_HANDLE},
        {"IFGetDeviceID", [this] { return api.IFGetDeviceID(h, 0, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"IFUpdateDeviceList", [this] { return api.IFUpdateDeviceList(h, nullptr, 0); }, GC_ERR_INVALID_HANDLE},
        {"IFGetDeviceInfo", [this] { return api.IFGetDeviceInfo(h, device_id, DEVICE_INFO_ID, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"IFOpenDevice", [this] { return api.IFOpenDevice(h, device_to_open, DEVICE_ACCESS_CONTROL, &out); }, GC_ERR_INVALID_HANDLE},
        {"IFGetParentTL", [this] { return api.IFGetParentTL(h, &out); }, GC_ERR_INVALID_HANDLE},
        {"DevGetPort", [this] { return api.DevGetPort(h, &out); }, GC_ERR_INVALID_HANDLE},
        {"DevGetNumDataStreams", [this] { return api.DevGetNumDataStreams(h, &number); }, GC_ERR_INVALID_HANDLE},
        {"DevGetDataStreamID", [this] { return api.DevGetDataStreamID(h, 0, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"DevOpenDataStream", [this] { return api.DevOpenDataStream(h, "x", &out); }, GC_ERR_INVALID_HANDLE},
        {"DevGetInfo", [this] { return api.DevGetInfo(h, DEVICE_INFO_ID, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"DevGetParentIF", [this] { return api.DevGetParentIF(h, &out); }, GC_ERR_INVALID_HANDLE},
        {"DevClose", [this] { return api.DevClose(h); }, GC_ERR_INVALID_HANDLE},
        {"DSAnnounceBuffer", [this] { return api.DSAnnounceBuffer(h, text, 8, nullptr, &out); }, GC_ERR_INVALID_HANDLE},
        {"DSAllocAndAnnounceBuffer", [this] { return api.DSAllocAndAnnounceBuffer(h, 8, nullptr, &out); }, GC_ERR_INVALID_HANDLE},
        {"DSFlushQueue", [this] { return api.DSFlushQueue(h, ACQ_QUEUE_ALL_DISCARD); }, GC_ERR_INVALID_HANDLE},
        {"DSStartAcquisition", [this] { return api.DSStartAcquisition(h, ACQ_START_FLAGS_DEFAULT, 1); }, GC_ERR_INVALID_HANDLE},
        {"DSStopAcquisition", [this] { return api.DSStopAcquisition(h, ACQ_STOP_FLAGS_DEFAULT); }, GC_ERR_INVALID_HANDLE},
        {"DSGetInfo", [this] { return api.DSGetInfo(h, STREAM_INFO_ID, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"DSGetBufferID", [this] { return api.DSGetBufferID(h, 0, &out); }, GC_ERR_INVALID_HANDLE},
        {"DSGetParentDev", [this] { return api.DSGetParentDev(h, &out); }, GC_ERR_INVALID_HANDLE},
        {"DSClose", [this] { return api.DSClose(h); }, GC_ERR_INVALID_HANDLE},
        {"DSRevokeBuffer s", [this] { return api.DSRevokeBuffer(h, buffer, &out, &out); }, GC_ERR_INVALID_HANDLE},
        {"DSRevokeBuffer b", [this] { return api.DSRevokeBuffer(stream, h, &out, &out); }, GC_ERR_INVALID_HANDLE},
        {"DSQueueBuffer s", [this] { return api.DSQueueBuffer(h, buffer); }, GC_ERR_INVALID_HANDLE},
        {"DSQueueBuffer b", [this] { return api.DSQueueBuffer(stream, h); }, GC_ERR_INVALID_HANDLE},
        {"DSGetBufferInfo s", [this] { return api.DSGetBufferInfo(h, buffer, BUFFER_INFO_BASE, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"DSGetBufferInfo b", [this] { return api.DSGetBufferInfo(stream, h, BUFFER_INFO_BASE, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"DSGetBufferChunkData s", [this] { return api.DSGetBufferChunkData(h, buffer, nullptr, &one); }, GC_ERR_INVALID_HANDLE},
        {"DSGetBufferChunkData b", [this] { return api.DSGetBufferChunkData(stream, h, nullptr, &one); }, GC_ERR_INVALID_HANDLE},
        {"DSGetNumBufferParts s", [this] { return api.DSGetNumBufferParts(h, buffer, &number); }, GC_ERR_INVALID_HANDLE},
        {"DSGetNumBufferParts b", [this] { return api.DSGetNumBufferParts(stream, h, &number); }, GC_ERR_INVALID_HANDLE},
        {"DSGetBufferPartInfo s", [this] { return api.DSGetBufferPartInfo(h, buffer, 0, BUFFER_PART_INFO_BASE, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"DSGetBufferPartInfo b", [this] { return api.DSGetBufferPartInfo(stream, h, 0, BUFFER_PART_INFO_BASE, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"DSGetBufferInfoStacked s", [this] { return api.DSGetBufferInfoStacked(h, buffer, infos, 1); }, GC_ERR_INVALID_HANDLE},
        {"DSGetBufferInfoStacked b", [this] { return api.DSGetBufferInfoStacked(stream, h, infos, 1); }, GC_ERR_INVALID_HANDLE},
        {"DSGetBufferPartInfoStacked s", [this] { return api.DSGetBufferPartInfoStacked(h, buffer, parts, 1); }, GC_ERR_INVALID_HANDLE},
        {"DSGetBufferPartInfoStacked b", [this] { return api.DSGetBufferPartInfoStacked(stream, h, parts, 1); }, GC_ERR_INVALID_HANDLE},
        {"DSGetNumBufferSegments s", [this] { return api.DSGetNumBufferSegments(h, buffer, &number); }, GC_ERR_INVALID_HANDLE},
        {"DSGetNumBufferSegments b", [this] { return api.DSGetNumBufferSegments(stream, h, &number); }, GC_ERR_INVALID_HANDLE},
        {"DSGetBufferSegmentInfo s", [this] { return api.DSGetBufferSegmentInfo(h, buffer, 0, SEGMENT_INFO_BASE, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"DSGetBufferSegmentInfo b", [this] { return api.DSGetBufferSegmentInfo(stream, h, 0, SEGMENT_INFO_BASE, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
    };
    // clang-format on
}

} // namespace TestSupport
