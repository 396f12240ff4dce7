/*
 * Loads a producer module and fills the function table from its exports, all or nothing. The
 * constructor opens the library and looks up each name in turn; the first one missing throws, and
 * the partly filled table and the handle are released before the exception leaves. Unload is the
 * single place of release, shared by that failure path, the destructor and callers who want to
 * unload early.
 */
#include "GenTLModuleLoader.h"

#include <dlfcn.h>

#include <stdexcept>

namespace GenTLTools
{
namespace
{
// The type of the table member deduces Function, so the cast from dlsym's void* always matches the
// member it is stored in. A null result counts as a missing export, and the message names it.
template <class Function>
void Resolve(void* handle, const char* name, Function& out)
{
    out = reinterpret_cast<Function>(dlsym(handle, name));
    if (out == nullptr)
        throw std::runtime_error(std::string("the module does not export ") + name);
}
} // namespace

// The path goes to dlopen as given, so a bare file name without a slash is looked up in the
// system's library search path, not in the current directory.
GenTLModuleLoader::GenTLModuleLoader(const std::string& path)
{
    // RTLD_NOW makes unresolved symbols of the module fail here rather than at some later call.
    // RTLD_LOCAL keeps its exports out of the lookup for other libraries, which matters because
    // every producer exports the same names.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        throw std::runtime_error(std::string("cannot load ") + path + ": " + dlerror());
    // The destructor does not run for an object whose constructor throws, so the library has to be
    // closed here or it would stay loaded.
    try
    {
        Resolve(handle, "GCGetInfo", api.GCGetInfo);
        Resolve(handle, "GCGetLastError", api.GCGetLastError);
        Resolve(handle, "GCInitLib", api.GCInitLib);
        Resolve(handle, "GCCloseLib", api.GCCloseLib);
        Resolve(handle, "GCReadPort", api.GCReadPort);
        Resolve(handle, "GCWritePort", api.GCWritePort);
        Resolve(handle, "GCGetPortURL", api.GCGetPortURL);
        Resolve(handle, "GCGetPortInfo", api.GCGetPortInfo);
        Resolve(handle, "GCRegisterEvent", api.GCRegisterEvent);
        Resolve(handle, "GCUnregisterEvent", api.GCUnregisterEvent);
        Resolve(handle, "EventGetData", api.EventGetData);
        Resolve(handle, "EventGetDataInfo", api.EventGetDataInfo);
        Resolve(handle, "EventGetInfo", api.EventGetInfo);
        Resolve(handle, "EventFlush", api.EventFlush);
        Resolve(handle, "EventKill", api.EventKill);
        Resolve(handle, "TLOpen", api.TLOpen);
        Resolve(handle, "TLClose", api.TLClose);
        Resolve(handle, "TLGetInfo", api.TLGetInfo);
        Resolve(handle, "TLGetNumInterfaces", api.TLGetNumInterfaces);
        Resolve(handle, "TLGetInterfaceID", api.TLGetInterfaceID);
        Resolve(handle, "TLGetInterfaceInfo", api.TLGetInterfaceInfo);
        Resolve(handle, "TLOpenInterface", api.TLOpenInterface);
        Resolve(handle, "TLUpdateInterfaceList", api.TLUpdateInterfaceList);
        Resolve(handle, "IFClose", api.IFClose);
        Resolve(handle, "IFGetInfo", api.IFGetInfo);
        Resolve(handle, "IFGetNumDevices", api.IFGetNumDevices);
        Resolve(handle, "IFGetDeviceID", api.IFGetDeviceID);
        Resolve(handle, "IFUpdateDeviceList", api.IFUpdateDeviceList);
        Resolve(handle, "IFGetDeviceInfo", api.IFGetDeviceInfo);
        Resolve(handle, "IFOpenDevice", api.IFOpenDevice);
        Resolve(handle, "DevGetPort", api.DevGetPort);
        Resolve(handle, "DevGetNumDataStreams", api.DevGetNumDataStreams);
        Resolve(handle, "DevGetDataStreamID", api.DevGetDataStreamID);
        Resolve(handle, "DevOpenDataStream", api.DevOpenDataStream);
        Resolve(handle, "DevGetInfo", api.DevGetInfo);
        Resolve(handle, "DevClose", api.DevClose);
        Resolve(handle, "DSAnnounceBuffer", api.DSAnnounceBuffer);
        Resolve(handle, "DSAllocAndAnnounceBuffer", api.DSAllocAndAnnounceBuffer);
        Resolve(handle, "DSFlushQueue", api.DSFlushQueue);
        Resolve(handle, "DSStartAcquisition", api.DSStartAcquisition);
        Resolve(handle, "DSStopAcquisition", api.DSStopAcquisition);
        Resolve(handle, "DSGetInfo", api.DSGetInfo);
        Resolve(handle, "DSGetBufferID", api.DSGetBufferID);
        Resolve(handle, "DSClose", api.DSClose);
        Resolve(handle, "DSRevokeBuffer", api.DSRevokeBuffer);
        Resolve(handle, "DSQueueBuffer", api.DSQueueBuffer);
        Resolve(handle, "DSGetBufferInfo", api.DSGetBufferInfo);
        Resolve(handle, "GCGetNumPortURLs", api.GCGetNumPortURLs);
        Resolve(handle, "GCGetPortURLInfo", api.GCGetPortURLInfo);
        Resolve(handle, "GCReadPortStacked", api.GCReadPortStacked);
        Resolve(handle, "GCWritePortStacked", api.GCWritePortStacked);
        Resolve(handle, "DSGetBufferChunkData", api.DSGetBufferChunkData);
        Resolve(handle, "IFGetParentTL", api.IFGetParentTL);
        Resolve(handle, "DevGetParentIF", api.DevGetParentIF);
        Resolve(handle, "DSGetParentDev", api.DSGetParentDev);
        Resolve(handle, "DSGetNumBufferParts", api.DSGetNumBufferParts);
        Resolve(handle, "DSGetBufferPartInfo", api.DSGetBufferPartInfo);
        Resolve(handle, "DSAnnounceCompositeBuffer", api.DSAnnounceCompositeBuffer);
        Resolve(handle, "DSGetBufferInfoStacked", api.DSGetBufferInfoStacked);
        Resolve(handle, "DSGetBufferPartInfoStacked", api.DSGetBufferPartInfoStacked);
        Resolve(handle, "DSGetNumFlows", api.DSGetNumFlows);
        Resolve(handle, "DSGetFlowInfo", api.DSGetFlowInfo);
        Resolve(handle, "DSGetNumBufferSegments", api.DSGetNumBufferSegments);
        // Even the last name is mandatory: if only this one is missing, the 63 pointers already
        // set are dropped again and the module is refused.
        Resolve(handle, "DSGetBufferSegmentInfo", api.DSGetBufferSegmentInfo);
    }
    catch (...)
    {
        Unload();
        throw;
    }
}

GenTLModuleLoader::~GenTLModuleLoader()
{
    Unload();
}

// Does not call GCCloseLib, so a caller that initialised the producer has to close it first, while
// the pointer is still set.
void GenTLModuleLoader::Unload()
{
    if (handle != nullptr)
        dlclose(handle);
    // A null handle makes a second call harmless, such as the destructor's after an explicit
    // Unload.
    handle = nullptr;
    // The old addresses may point into unmapped code once dlclose returns, so the whole table goes
    // back to null.
    api = GenTLApi();
}

} // namespace GenTLTools
