#ifndef GENTL_CORE_GENTL_LOCAL_DEVICE_H
#define GENTL_CORE_GENTL_LOCAL_DEVICE_H

// The Device module (the GenTL local device): one per device tag an Interface lists,
// opened by IFOpenDevice with access flags. Opening connects the device through the
// producer and only then creates its data streams and its remote device; closing drops
// them and disconnects, so each open works on fresh ones. The module answers DevGetInfo
// and its Interface's per-device queries whether it is open, closed or dead, reports the
// GenTL access status, hands out its streams and remote port, serves the Device register
// map with its XML text, and offers the error event and, when the producer makes one,
// the remote-device event whose delivery engine the producer runs.
//
// A dead Device (no longer reported by discovery) keeps answering and keeps an open
// connection working, but refuses DevGetPort and DevOpenDataStream.

#include "GenTLDataStream.h"
#include "GenTLModule.h"
#include "GenTLRemoteDevice.h"
#include "GenTLRemoteDeviceEvent.h"
#include "GenTL_v1_6.h"
#include "SmartPointers.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace GenTLCore
{

// The value of the event-thread scheduling settings while nothing is configured.
constexpr int32_t EVT_THREAD_VALUE_UNSET = INT_MAX;

class GenTLLocalDevice : public GenTLModule
{
public:
    // `tag` must not be empty: the ID is built from its unique string, vendor and model.
    explicit GenTLLocalDevice(const SharedPointer<DeviceTag>& tag);
    // The device must be closed: no streams, no remote device, no event engine running.
    ~GenTLLocalDevice() override;

    std::string GetID() const override { return module_id; }
    std::string GetDisplayName() const;

    // DevGetInfo, and IFGetDeviceInfo through the Interface.
    GC_ERROR GetDeviceInfo(GenTL::DEVICE_INFO_CMD cmd, GenTL::INFO_DATATYPE* type, void* buffer, size_t* size) const;
    // 0 while closed.
    GC_ERROR GetNumDataStreams(uint32_t* num_streams) const;
    GC_ERROR GetDataStreamID(uint32_t index, char* id, size_t* size) const;
    // DevOpenDataStream and DevGetPort, before the handle pool opens the object;
    // the out reference must be empty on entry.
    GC_ERROR GetStreamToOpen(const char* id, SharedPointer<GenTLDataStream>& stream);
    GC_ERROR GetRemoteToOpen(SharedPointer<GenTLRemoteDevice>& remote);

    GenTL::DEVICE_ACCESS_STATUS GetAccessStatus() const;
    // The flags the next open connects with (the Interface's ClaimDeviceToOpen).
    void SetNextOpenFlag(GenTL::DEVICE_ACCESS_FLAGS flags);

    // Discovery: whether `tag` denotes this device, and taking over a fresh tag's state.
    bool IsSameDevice(const DeviceTag* tag) const;
    void UpdateDeviceTag(const DeviceTag* fresh);
    // Only keys the branding allows for devices (direct-probe keys included) are put to
    // the tag.
    bool VerifyAlternativeID(const std::string& key, const std::string& value) const;

    // The tag's answers, under the Device lock.
    std::string GetVendor() const;
    std::string GetModel() const;
    std::string GetVersion() const;
    std::string GetSerialNumber() const;
    bool SupportsUserID() const;
    std::string GetManufacturerInfo() const;
    int32_t GetTLSpecVersionMajor() const;
    int32_t GetTLSpecVersionMinor() const;
    // The producer's current user-defined name; empty when the device has none.
    std::string GetUserID() const;

    // The stream the StreamSelector register points at; null without streams. Runs
    // under the Device lock.
    GenTLDataStream* GetSelectedStream();
    // Hands the configured scheduling to the producer's event engine (when the branding
    // and the device both offer event engine control); failures are only logged.
    void ApplyConfiguredThreadPriority();

    // The producer's event engine hands raw device event packets here, from any thread
    // and without the Device lock. False when the packet was not queued, in particular
    // when the event is not registered (its last packets may race an unregistration or
    // the Device's close).
    bool DeliverRemoteDeviceEvent(const void* packet, size_t size);

    std::string GetModuleName() const override { return "TLDevice"; }
    std::string GetPortName() const override { return "DevicePort"; }

protected:
    GC_ERROR DoOpen() override;
    GC_ERROR DoClose() override;
    void DoMarkDead() override {}
    void DoPostConstruct() override;

    bool OnCoreFeaturesPersistStart() override { return true; }
    bool OnCoreFeaturesPersistEnd() override { return true; }
    bool OnCoreRegistersStreamStart() override { return true; }
    bool OnCoreRegistersStreamEnd() override;

    using GenTLRegisterMap::DoReadRegister;
    using GenTLRegisterMap::DoWriteRegister;
    GC_ERROR DoReadRegister(unsigned int id, std::string& value) override;
    bool DoViewStringRegister(unsigned int id, std::string_view& text) override;
    GC_ERROR DoReadRegister(unsigned int id, uint32_t& value) override;
    GC_ERROR DoReadRegister(unsigned int id, int32_t& value) override;
    GC_ERROR DoWriteRegister(unsigned int id, uint32_t value) override;
    GC_ERROR DoWriteRegister(unsigned int id, int32_t value) override;
    // Refused while closed, so that a write that raced DevClose changes nothing.
    GC_ERROR DoWritePort(uint64_t address, const void* buffer, size_t& size) override;

    GC_ERROR DoRegisterEvent(GenTL::EVENT_TYPE type) override;
    bool DoUnregisterEvent(GenTL::EVENT_TYPE type) override;

    // ---- Producer hooks ----
    // The device's remote-device event, asked once at post-construction; empty: none.
    virtual SharedPointer<GenTLRemoteDeviceEvent> CreateRemoteDeviceEvent() = 0;
    // Asked at every open, after Connect; not yet post-constructed. Empty means no memory.
    virtual SharedPointer<GenTLRemoteDevice> CreateRemoteDevice() = 0;
    // Asked at every open of a streaming device, after Connect: non-empty entries with
    // distinct IDs, not yet post-constructed. An empty list means no memory.
    virtual std::vector<SharedPointer<GenTLDataStream>> CreateDataStreams() = 0;
    // Device info commands of 1000 and above.
    virtual GC_ERROR GetDeviceInfoCustom(GenTL::DEVICE_INFO_CMD cmd, GenTL::INFO_DATATYPE* type, void* buffer,
                                         size_t* size) const;
    // Opens the physical device. The framework passes the consumer's flags unchecked: the
    // producer refuses everything but DEVICE_ACCESS_READONLY, _CONTROL and _EXCLUSIVE.
    virtual GC_ERROR Connect(GenTL::DEVICE_ACCESS_FLAGS flags) = 0;
    // Closes it; `tag` is null after a failed open.
    virtual void Disconnect(DeviceTag* tag) = 0;
    virtual bool HasStreamingInterface() const = 0;
    // Whether the device has a message channel for remote-device events.
    virtual bool HasEventInterface() const = 0;
    virtual GC_ERROR GetTimestampFrequency(uint64_t& ticks_per_second) const = 0;
    // Asked only when the tag supports user IDs.
    virtual std::string GetCurrentUserID() const = 0;
    // Starts and stops delivering device event packets to `event` through
    // DeliverRemoteDeviceEvent.
    virtual GC_ERROR StartEventEngine(GenTLRemoteDeviceEvent* event) = 0;
    virtual bool StopEventEngine() = 0;
    // Only with the branding's EventsEngineControlFeatures; a producer that switches them
    // on overrides both.
    virtual bool SetEventEngineThreadPriority(int32_t policy, int32_t priority);
    virtual bool GetEventEngineThreadPriority(int32_t& policy, int32_t& priority);

    void BuildRegisterMap();

private:
    // The post-construction's remote-device event, when the producer makes one.
    void AddOwnEvents();
    // The open's steps after Connect; false when the producer ran out of memory.
    bool CreateStreamsAndRemote();
    GenTL::DEVICE_ACCESS_STATUS AccessStatusLocked() const;
    bool EventEngineControlled() const;
    uint32_t ClampedStreamSelector();
    int32_t EventThreadSetting(bool policy);

    const SharedPointer<DeviceTag> dev_tag;
    const std::string module_id;
    SharedPointer<GenTLRemoteDeviceEvent> dev_evt;
    SharedPointer<GenTLRemoteDevice> remote;
    std::vector<SharedPointer<GenTLDataStream>> all_stms;
    bool evt_engine_started = false;
    GenTL::DEVICE_ACCESS_FLAGS next_open_flags = 0;
    GenTL::DEVICE_ACCESS_FLAGS open_flags = 0;
    uint32_t nodemap_stm_sel = 0;
    int32_t evt_thread_policy = EVT_THREAD_VALUE_UNSET;
    int32_t evt_thread_priority = EVT_THREAD_VALUE_UNSET;
    // The XML document as the branding gave it at post-construction: port reads slice it
    // in place.
    std::string xml_text;
};

} // namespace GenTLCore

#endif
