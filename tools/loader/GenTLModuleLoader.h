/*
 * Gives a consumer typed access to a producer module through a table of function pointers whose
 * lifetime is tied to one loader object. Constructing the loader opens the module and fills the
 * table, so an object that exists starts out with every pointer set. Calls then go through the
 * table, either by reference or with the arrow operator. Unloading, explicit or by destruction,
 * ends the use of every pointer taken from it, including copies made earlier.
 */
#ifndef TOOLS_GENTL_MODULE_LOADER_H
#define TOOLS_GENTL_MODULE_LOADER_H

// Loads a GenTL producer module the way a consumer does: dlopen, then dlsym of the 64
// GenTL functions through the standard's function-pointer types.

#include "GenTL_v1_6.h"

#include <string>

namespace GenTLTools
{

// Each member bears the name of the export it is filled from. A new function needs a member here
// and a matching Resolve line in the loader's constructor; without the latter it stays null and
// calling it crashes.
struct GenTLApi
{
    GenTL::PGCGetInfo GCGetInfo = nullptr;
    GenTL::PGCGetLastError GCGetLastError = nullptr;
    GenTL::PGCInitLib GCInitLib = nullptr;
    GenTL::PGCCloseLib GCCloseLib = nullptr;
    GenTL::PGCReadPort GCReadPort = nullptr;
    GenTL::PGCWritePort GCWritePort = nullptr;
    GenTL::PGCGetPortURL GCGetPortURL = nullptr;
    GenTL::PGCGetPortInfo GCGetPortInfo = nullptr;
    GenTL::PGCRegisterEvent GCRegisterEvent = nullptr;
    GenTL::PGCUnregisterEvent GCUnregisterEvent = nullptr;
    GenTL::PEventGetData EventGetData = nullptr;
    GenTL::PEventGetDataInfo EventGetDataInfo = nullptr;
    GenTL::PEventGetInfo EventGetInfo = nullptr;
    GenTL::PEventFlush EventFlush = nullptr;
    GenTL::PEventKill EventKill = nullptr;
    GenTL::PTLOpen TLOpen = nullptr;
    GenTL::PTLClose TLClose = nullptr;
    GenTL::PTLGetInfo TLGetInfo = nullptr;
    GenTL::PTLGetNumInterfaces TLGetNumInterfaces = nullptr;
    GenTL::PTLGetInterfaceID TLGetInterfaceID = nullptr;
    GenTL::PTLGetInterfaceInfo TLGetInterfaceInfo = nullptr;
    GenTL::PTLOpenInterface TLOpenInterface = nullptr;
    GenTL::PTLUpdateInterfaceList TLUpdateInterfaceList = nullptr;
    GenTL::PIFClose IFClose = nullptr;
    GenTL::PIFGetInfo IFGetInfo = nullptr;
    GenTL::PIFGetNumDevices IFGetNumDevices = nullptr;
    GenTL::PIFGetDeviceID IFGetDeviceID = nullptr;
    GenTL::PIFUpdateDeviceList IFUpdateDeviceList = nullptr;
    GenTL::PIFGetDeviceInfo IFGetDeviceInfo = nullptr;
    GenTL::PIFOpenDevice IFOpenDevice = nullptr;
    GenTL::PDevGetPort DevGetPort = nullptr;
    GenTL::PDevGetNumDataStreams DevGetNumDataStreams = nullptr;
    GenTL::PDevGetDataStreamID DevGetDataStreamID = nullptr;
    GenTL::PDevOpenDataStream DevOpenDataStream = nullptr;
    GenTL::PDevGetInfo DevGetInfo = nullptr;
    GenTL::PDevClose DevClose = nullptr;
    GenTL::PDSAnnounceBuffer DSAnnounceBuffer = nullptr;
    GenTL::PDSAllocAndAnnounceBuffer DSAllocAndAnnounceBuffer = nullptr;
    GenTL::PDSFlushQueue DSFlushQueue = nullptr;
    GenTL::PDSStartAcquisition DSStartAcquisition = nullptr;
    GenTL::PDSStopAcquisition DSStopAcquisition = nullptr;
    GenTL::PDSGetInfo DSGetInfo = nullptr;
    GenTL::PDSGetBufferID DSGetBufferID = nullptr;
    GenTL::PDSClose DSClose = nullptr;
    GenTL::PDSRevokeBuffer DSRevokeBuffer = nullptr;
    GenTL::PDSQueueBuffer DSQueueBuffer = nullptr;
    GenTL::PDSGetBufferInfo DSGetBufferInfo = nullptr;
    GenTL::PGCGetNumPortURLs GCGetNumPortURLs = nullptr;
    GenTL::PGCGetPortURLInfo GCGetPortURLInfo = nullptr;
    GenTL::PGCReadPortStacked GCReadPortStacked = nullptr;
    GenTL::PGCWritePortStacked GCWritePortStacked = nullptr;
    GenTL::PDSGetBufferChunkData DSGetBufferChunkData = nullptr;
    GenTL::PIFGetParentTL IFGetParentTL = nullptr;
    GenTL::PDevGetParentIF DevGetParentIF = nullptr;
    GenTL::PDSGetParentDev DSGetParentDev = nullptr;
    GenTL::PDSGetNumBufferParts DSGetNumBufferParts = nullptr;
    GenTL::PDSGetBufferPartInfo DSGetBufferPartInfo = nullptr;
    GenTL::PDSAnnounceCompositeBuffer DSAnnounceCompositeBuffer = nullptr;
    GenTL::PDSGetBufferInfoStacked DSGetBufferInfoStacked = nullptr;
    GenTL::PDSGetBufferPartInfoStacked DSGetBufferPartInfoStacked = nullptr;
    GenTL::PDSGetNumFlows DSGetNumFlows = nullptr;
    GenTL::PDSGetFlowInfo DSGetFlowInfo = nullptr;
    GenTL::PDSGetNumBufferSegments DSGetNumBufferSegments = nullptr;
    GenTL::PDSGetBufferSegmentInfo DSGetBufferSegmentInfo = nullptr;
};

class GenTLModuleLoader
{
public:
    // Throws std::runtime_error when the module cannot be loaded or lacks an export.
    explicit GenTLModuleLoader(const std::string& path);
    // Objects that call into the producer while being destroyed must be declared after the loader,
    // so that they go first.
    ~GenTLModuleLoader();
    // Two loaders sharing one handle would each close it, so copying is ruled out; with no move
    // operations declared, moving does not compile either.
    GenTLModuleLoader(const GenTLModuleLoader&) = delete;
    GenTLModuleLoader& operator=(const GenTLModuleLoader&) = delete;

    // The reference is to the loader's own table, not a snapshot: after Unload it shows null
    // pointers, and it dangles once the loader is gone.
    const GenTLApi& Api() const { return api; }
    // Lets a call be written as loader->TLOpen(...).
    const GenTLApi* operator->() const { return &api; }
    // The loader keeps ownership, so the caller must not pass this to dlclose. Null after Unload.
    void* Handle() const { return handle; }
    // Unloads now instead of at destruction; the function pointers are cleared.
    void Unload();

private:
    // Null means that no module is loaded.
    void* handle = nullptr;
    // Fully set while handle is non-null and construction has finished, all null after Unload.
    GenTLApi api;
};

} // namespace GenTLTools

#endif
