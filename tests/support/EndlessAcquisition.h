#ifndef TEST_SUPPORT_ENDLESS_ACQUISITION_H
#define TEST_SUPPORT_ENDLESS_ACQUISITION_H

// Walks a loaded producer to endless acquisitions whose threads certainly run, for tests
// of what a consumer does while they run: leave, unload, close from a cancelled thread.
// Each step that fails is answered as text, for tests that run in a forked child and
// report there without gtest.

#include "GenTLApi.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace TestSupport
{

// The handles of one running acquisition.
struct RunningAcquisition
{
    GenTL::DEV_HANDLE device = nullptr;
    GenTL::DS_HANDLE stream = nullptr;
    GenTL::EVENT_HANDLE new_buffer = nullptr;
};

// Opens `device_id` of the open Interface `itf` and starts an endless acquisition into
// four buffers of `buffer_size` bytes on its first stream; returns once a frame came.
// Answers the first step that failed, or nothing.
inline std::string StartEndlessAcquisitionOn(const GenTLApi& api, GenTL::IF_HANDLE itf, const char* device_id,
                                             size_t buffer_size, RunningAcquisition& running)
{
    using namespace GenTL;
    char stream_id[256] = {};
    size_t size = sizeof stream_id;
    if (api.IFOpenDevice(itf, device_id, DEVICE_ACCESS_CONTROL, &running.device) != GC_ERR_SUCCESS ||
        api.DevGetDataStreamID(running.device, 0, stream_id, &size) != GC_ERR_SUCCESS ||
        api.DevOpenDataStream(running.device, stream_id, &running.stream) != GC_ERR_SUCCESS)
        return std::string("opening the stream of ") + device_id;
    for (int i = 0; i < 4; ++i)
    {
        BUFFER_HANDLE buffer = nullptr;
        if (api.DSAllocAndAnnounceBuffer(running.stream, buffer_size, nullptr, &buffer) != GC_ERR_SUCCESS ||
            api.DSQueueBuffer(running.stream, buffer) != GC_ERR_SUCCESS)
            return std::string("announcing buffers of ") + device_id;
    }
    if (api.GCRegisterEvent(running.stream, EVENT_NEW_BUFFER, &running.new_buffer) != GC_ERR_SUCCESS ||
        api.DSStartAcquisition(running.stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE) != GC_ERR_SUCCESS)
        return std::string("starting the acquisition of ") + device_id;
    EVENT_NEW_BUFFER_DATA data{};
    size = sizeof data;
    if (api.EventGetData(running.new_buffer, &data, &size, 10000) != GC_ERR_SUCCESS ||
        api.DSQueueBuffer(running.stream, data.BufferHandle) != GC_ERR_SUCCESS)
        return std::string("taking the first frame of ") + device_id;
    return {};
}

// Initialises the library, walks to `interface_id` and starts an endless acquisition on
// each of `device_ids` (StartEndlessAcquisitionOn), whose handles go into `running` when
// it is given. Answers the first step that failed, or nothing.
inline std::string StartEndlessAcquisitions(const GenTLApi& api, const char* interface_id,
                                            std::initializer_list<const char*> device_ids, uint64_t list_timeout_ms,
                                            size_t buffer_size, std::vector<RunningAcquisition>* running = nullptr)
{
    using namespace GenTL;
    TL_HANDLE system = nullptr;
    IF_HANDLE itf = nullptr;
    bool8_t changed = 0;
    if (api.GCInitLib() != GC_ERR_SUCCESS || api.TLOpen(&system) != GC_ERR_SUCCESS ||
        api.TLUpdateInterfaceList(system, &changed, list_timeout_ms) != GC_ERR_SUCCESS ||
        api.TLOpenInterface(system, interface_id, &itf) != GC_ERR_SUCCESS ||
        api.IFUpdateDeviceList(itf, &changed, list_timeout_ms) != GC_ERR_SUCCESS)
        return "opening the Interface";
    for (const char* device_id : device_ids)
    {
        RunningAcquisition acquisition;
        const std::string failed = StartEndlessAcquisitionOn(api, itf, device_id, buffer_size, acquisition);
        if (!failed.empty())
            return failed;
        if (running != nullptr)
            running->push_back(acquisition);
    }
    return {};
}

} // namespace TestSupport

#endif
