#include "KeptTree.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace GenTLApiFuzz
{
namespace
{
// The producer listens for at least this long anyway.
constexpr uint64_t DISCOVERY_TIMEOUT_MS = 1000;

void Expect(GC_ERROR rc, const char* call)
{
    if (rc != GC_ERR_SUCCESS)
        Fault(std::string("opening the kept tree: ") + call + " answered " + ErrorName(rc));
}

std::string TextOf(const char* call, const std::function<GC_ERROR(char*, size_t*)>& query)
{
    char text[512] = {};
    size_t size = sizeof text;
    Expect(query(text, &size), call);
    return text;
}

// Every event type PickEventType can name: registered on a kept module by one input, it
// would still be there in the next.
const EVENT_TYPE event_types[] = {
    EVENT_ERROR,  EVENT_NEW_BUFFER, EVENT_FEATURE_INVALIDATE, EVENT_FEATURE_CHANGE, EVENT_REMOTE_DEVICE,
    EVENT_MODULE, EVENT_MODULE + 1, EVENT_CUSTOM_ID,          EVENT_CUSTOM_ID + 1,  -1,
    INT32_MAX};

// Run as root, the producer raises its acquisition thread to a real-time policy, and over
// unpaced frames that thread never sleeps: it holds the fuzzing thread's processor for tens
// of milliseconds at a time. Without the right to change scheduling policies the thread
// keeps the normal one, as for any unprivileged consumer.
void KeepNormalScheduling()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return;
    data[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
    data[CAP_TO_INDEX(CAP_SYS_NICE)].permitted &= ~CAP_TO_MASK(CAP_SYS_NICE);
    syscall(SYS_capset, &header, data);
}

bool IsOpenStatus(int32_t status)
{
    return status == DEVICE_ACCESS_STATUS_OPEN_READWRITE || status == DEVICE_ACCESS_STATUS_OPEN_READONLY;
}
} // namespace

KeptTree OpenTree(const GenTLApi& api)
{
    KeepNormalScheduling();
    KeptTree tree;
    Expect(api.GCInitLib(), "GCInitLib");
    Expect(api.TLOpen(&tree.system), "TLOpen");
    Expect(api.TLUpdateInterfaceList(tree.system, nullptr, DISCOVERY_TIMEOUT_MS), "TLUpdateInterfaceList");
    uint32_t interfaces = 0;
    Expect(api.TLGetNumInterfaces(tree.system, &interfaces), "TLGetNumInterfaces");
    for (uint32_t i = 0; i < interfaces; ++i)
    {
        const std::string interface_id = TextOf("TLGetInterfaceID", [&](char* text, size_t* size) {
            return api.TLGetInterfaceID(tree.system, i, text, size);
        });
        IF_HANDLE interface = nullptr;
        Expect(api.TLOpenInterface(tree.system, interface_id.c_str(), &interface), "TLOpenInterface");
        Expect(api.IFUpdateDeviceList(interface, nullptr, DISCOVERY_TIMEOUT_MS), "IFUpdateDeviceList");
        tree.interfaces.push_back(interface);
        tree.interface_ids.push_back(interface_id);
        uint32_t devices = 0;
        Expect(api.IFGetNumDevices(interface, &devices), "IFGetNumDevices");
        for (uint32_t d = 0; d < devices; ++d)
        {
            const std::string device_id = TextOf(
                "IFGetDeviceID", [&](char* text, size_t* size) { return api.IFGetDeviceID(interface, d, text, size); });
            tree.devices.emplace_back(interface, device_id);
            DEV_HANDLE device = nullptr;
            Expect(api.IFOpenDevice(interface, device_id.c_str(), DEVICE_ACCESS_CONTROL, &device), "IFOpenDevice");
            uint32_t streams = 0;
            Expect(api.DevGetNumDataStreams(device, &streams), "DevGetNumDataStreams");
            for (uint32_t s = 0; s < streams; ++s)
                tree.stream_ids.push_back(TextOf("DevGetDataStreamID", [&](char* text, size_t* size) {
                    return api.DevGetDataStreamID(device, s, text, size);
                }));
            Expect(api.DevClose(device), "DevClose");
        }
    }
    if (tree.devices.empty())
        Fault("the producer discovered no device to fuzz on");
    return tree;
}

void CloseBelowInterfaces(Consumer& consumer, const KeptTree& tree)
{
    const GenTLApi& api = consumer.api;
    // Closed ones answer an invalid handle; what matters is that none stays open.
    for (void* device : consumer.HandlesOf(KIND_DEVICE))
        api.DevClose(device);
    std::vector<void*> kept_modules = tree.interfaces;
    kept_modules.push_back(tree.system);
    for (void* module : kept_modules)
        for (EVENT_TYPE type : event_types)
            api.GCUnregisterEvent(module, type);

    for (void* interface : tree.interfaces)
    {
        size_t listed = 0;
        for (const auto& device : tree.devices)
            listed += device.first == interface;
        uint32_t count = 0;
        if (api.IFGetNumDevices(interface, &count) != GC_ERR_SUCCESS || count != listed)
            Fault("a kept Interface no longer lists the devices it discovered");
    }
    for (const auto& [interface, id] : tree.devices)
    {
        int32_t status = 0;
        INFO_DATATYPE type = 0;
        size_t size = sizeof status;
        if (api.IFGetDeviceInfo(interface, id.c_str(), DEVICE_INFO_ACCESS_STATUS, &type, &status, &size) !=
            GC_ERR_SUCCESS)
            Fault("the access status of the kept device " + id + " cannot be read");
        if (IsOpenStatus(status))
            Fault("the device " + id + " is still open after every Device handle was closed");
    }
}

} // namespace GenTLApiFuzz
