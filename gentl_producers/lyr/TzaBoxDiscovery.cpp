// Discovery of every device the camera library can reach: USB cameras, the cameras of
// each local network (one broadcast discovery per network, each on its own callback port)
// and the stream files of the working directory, probed one by one for their device
// information.
//
// Every discovery that was started is stopped again on every path, and every record and
// list the library hands out goes back to it, so that a failed update leaves no callback
// port taken and the next update can start afresh.
#include "TzaBox.h"

#include "AbortableSleep.h"
#include "DeviceTagLYR.h"
#include "ErrorHandling.h"
#include "Logger.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace GenTLCore
{
namespace Lyr
{
namespace
{
constexpr uint16_t CALLBACK_PORT_BASE = 11004;
// The library's discovery handle table: the USB discovery and up to 49 networks.
constexpr size_t MAX_DISCOVERIES = 50;
constexpr uint16_t MAX_RECORDS_PER_DISCOVERY = 256;
constexpr uint64_t MIN_LISTENING_MS = 1000;
// The update-timeout register's infinite value; no time-out from there up is finite.
constexpr uint64_t FIRST_INFINITE_TIMEOUT_MS = 0xFFFFFFFF;
constexpr uint32_t CONFIG_LAYOUT_REVISION = 1;

// The infinite time-out (also the branding's default) means the minimum listening time:
// discovery runs with the Interface lock held, so it must end. Every time-out of 32 bits'
// all ones and above counts as infinite, so that IFUpdateDeviceList and the update-timeout
// register, which maps its 0xFFFFFFFF to all ones, listen alike; a time-out of 2^32 ms or
// more would hold the Interface for weeks.
uint64_t ListeningTime(uint64_t timeout_ms)
{
    if (timeout_ms >= FIRST_INFINITE_TIMEOUT_MS)
        return MIN_LISTENING_MS;
    return std::max(timeout_ms, MIN_LISTENING_MS);
}

// Appends one tag per record and gives every record back, also when a tag cannot be made.
void TakeRecords(TZA_DeviceInfo* const* records, size_t count, std::vector<SharedPointer<DeviceTag>>& tags)
{
    size_t next = 0;
    try
    {
        for (; next < count; ++next)
        {
            if (records[next] == nullptr)
                continue;
            tags.push_back(MakeSharedPointer<DeviceTagLYR>(*records[next]));
            TZAfreeDeviceInfo(records[next]);
        }
    }
    catch (...)
    {
        for (; next < count; ++next)
        {
            if (records[next] != nullptr)
                TZAfreeDeviceInfo(records[next]);
        }
        throw;
    }
}

// The discoveries started so far, in start order. Whatever is still running when it goes
// out of scope is stopped and its records freed: the failure paths.
class StartedDiscoveries
{
public:
    StartedDiscoveries() = default;
    StartedDiscoveries(const StartedDiscoveries&) = delete;
    StartedDiscoveries& operator=(const StartedDiscoveries&) = delete;
    ~StartedDiscoveries()
    {
        for (TZA_DiscoveryHandle& handle : handles)
        {
            if (handle == nullptr)
                continue;
            TZA_DeviceInfo* records[MAX_RECORDS_PER_DISCOVERY] = {};
            uint16_t count = MAX_RECORDS_PER_DISCOVERY;
            if (TZAstopDiscoveryEx(&handle, records, &count) != TZA_StatusOk)
                continue;
            for (size_t i = 0; i < std::min<size_t>(count, MAX_RECORDS_PER_DISCOVERY); ++i)
            {
                if (records[i] != nullptr)
                    TZAfreeDeviceInfo(records[i]);
            }
        }
    }

    size_t Count() const { return handles.size(); }

    TZA_Status Start(TZA_DiscoveryConfig& config)
    {
        handles.reserve(MAX_DISCOVERIES);
        TZA_DiscoveryHandle handle = nullptr;
        const TZA_Status status = TZAstartDiscoveryEx(&config, &handle);
        if (status == TZA_StatusOk)
            handles.push_back(handle);
        return status;
    }

    // Stops each discovery in start order and turns its records into tags.
    GC_ERROR StopAll(std::vector<SharedPointer<DeviceTag>>& tags)
    {
        for (TZA_DiscoveryHandle& handle : handles)
        {
            TZA_DeviceInfo* records[MAX_RECORDS_PER_DISCOVERY] = {};
            uint16_t count = MAX_RECORDS_PER_DISCOVERY;
            if (const TZA_Status status = TZAstopDiscoveryEx(&handle, records, &count); status != TZA_StatusOk)
                return RetErrMsg(TzaBox::ToGcErr(status), "Internal error: Stop discovery failed!");
            handle = nullptr;
            // The library may report more devices than the table it was given holds.
            TakeRecords(records, std::min<size_t>(count, MAX_RECORDS_PER_DISCOVERY), tags);
        }
        return RetOK();
    }

private:
    std::vector<TZA_DiscoveryHandle> handles;
};

// The broadcast lists of the local networks, given back when it goes out of scope.
class BroadcastLists
{
public:
    BroadcastLists() = default;
    BroadcastLists(const BroadcastLists&) = delete;
    BroadcastLists& operator=(const BroadcastLists&) = delete;
    ~BroadcastLists() { Free(); }

    TZA_Status Get()
    {
        const TZA_Status status = TZAgetNetworkBroadcastAddrs(&broadcast, &local, &count);
        held = status == TZA_StatusOk;
        return status;
    }
    void Free()
    {
        if (held)
            TZAfreeNetworkBroadcastAddrs(&broadcast, &local, count);
        held = false;
        broadcast = nullptr;
        local = nullptr;
        count = 0;
    }

    bool held = false;
    TZA_IPv4Addr* broadcast = nullptr;
    TZA_IPv4Addr* local = nullptr;
    uint32_t count = 0;
};

GC_ERROR StartNetworkDiscoveries(StartedDiscoveries& started)
{
    BroadcastLists lists;
    if (const TZA_Status status = lists.Get(); status != TZA_StatusOk)
        return RetErrMsg(TzaBox::ToGcErr(status), "Internal error: Get network broadcasts failed!");
    if (lists.count > 0 && (lists.broadcast == nullptr || lists.local == nullptr))
        return RetErrMsg(GenTL::GC_ERR_ERROR, "Internal error: Get network broadcasts failed!");
    for (uint32_t k = 0; k < lists.count; ++k)
    {
        if (started.Count() >= MAX_DISCOVERIES)
        {
            TLLOG("DevDisc", TLLOG_WARNING)
                << "Discovery skips " << (lists.count - k) << " of the local networks: at most "
                << (MAX_DISCOVERIES - 1) << " can be searched at once" << std::endl;
            break;
        }
        TZA_DiscoveryConfig config;
        if (const TZA_Status status = TZAinitDiscoveryConfig(&config); status != TZA_StatusOk)
            return RetErrMsg(TzaBox::ToGcErr(status), "Internal error: Start discovery network broadcast failed!");
        config.localAddress = lists.local[k].bytes;
        config.localAddressLength = 4;
        config.broadcastAddress = lists.broadcast[k].bytes;
        config.broadcastAddressLength = 4;
        config.callbackPort = static_cast<uint16_t>(CALLBACK_PORT_BASE + started.Count());
        if (const TZA_Status status = started.Start(config); status != TZA_StatusOk)
            return RetErrMsg(TzaBox::ToGcErr(status), "Internal error: Start discovery network broadcast failed!");
    }
    return RetOK();
}

// Opens the file just long enough to read its device information. A file that does not
// open or describe itself is skipped; an opened one is always closed again.
void ProbeStreamFile(const std::string& name, std::vector<SharedPointer<DeviceTag>>& tags)
{
    TZA_Config config;
    if (TZAinitConfig(&config) != TZA_StatusOk)
        return;
    config.deviceKind = TZA_DeviceKindStreamFile;
    config.fileName = name.c_str();
    config.layoutRevision = CONFIG_LAYOUT_REVISION;
    config.accessMode = TZA_AccessInfo;
    TZA_Handle handle = nullptr;
    if (TZAopen(&config, &handle) != TZA_StatusOk)
        return;
    TZA_DeviceInfo* info = nullptr;
    const TZA_Status status = TZAgetDeviceInfo(handle, &info);
    TZAclose(&handle);
    if (status != TZA_StatusOk || info == nullptr)
        return;
    try
    {
        tags.push_back(MakeSharedPointer<DeviceTagLYR>(*info));
    }
    catch (...)
    {
        TZAfreeDeviceInfo(info);
        throw;
    }
    TZAfreeDeviceInfo(info);
}

void DiscoverStreamFiles(std::vector<SharedPointer<DeviceTag>>& tags)
{
    std::error_code error;
    std::filesystem::directory_iterator entry(".", error);
    if (error)
        return;
    for (const std::filesystem::directory_iterator end; entry != end; entry.increment(error))
    {
        if (error)
            return;
        std::error_code kind_error;
        if (entry->is_directory(kind_error) || kind_error)
            continue;
        const std::string name = entry->path().filename().string();
        if (TzaBox::HasStreamFileExtension(name))
            ProbeStreamFile(name, tags);
    }
}
} // namespace

GC_ERROR TzaBox::discover(std::vector<SharedPointer<DeviceTag>>& tags, uint64_t timeout_ms, AbortableSleep& listening)
{
    StartedDiscoveries started;
    TZA_DiscoveryConfig usb;
    TZA_Status status = TZAinitDiscoveryConfig(&usb);
    if (status == TZA_StatusOk)
    {
        usb.interfaceKind = TZA_InterfaceUsb;
        status = started.Start(usb);
    }
    if (status != TZA_StatusOk)
        return RetErrMsg(ToGcErr(status), "Internal error: Start discovery USB failed!");

    if (const GC_ERROR err = StartNetworkDiscoveries(started); err != GenTL::GC_ERR_SUCCESS)
        return err;

    // Cut short when the Interface is being closed: the discoveries still stop, so that
    // no callback port stays taken.
    const bool listened = listening.SleepFor(ListeningTime(timeout_ms));

    if (const GC_ERROR err = started.StopAll(tags); err != GenTL::GC_ERR_SUCCESS)
        return err;
    if (listened)
        DiscoverStreamFiles(tags);
    return RetOK();
}

} // namespace Lyr
} // namespace GenTLCore
