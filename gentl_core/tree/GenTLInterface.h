#ifndef GENTL_CORE_GENTL_INTERFACE_H
#define GENTL_CORE_GENTL_INTERFACE_H

// The Interface module: one per interface tag the System's producer lists, opened by
// TLOpenInterface. It merges the device tags its producer reports (or the one tag a
// direct probe finds) into one list of Device modules, publishes a front part of that
// list to the consumer, finds devices for IFOpenDevice by ID or alternative ID, answers
// IFGetInfo and the per-device queries, and serves the Interface register map with its
// XML text.
//
// Devices that a discovery no longer reports are marked dead; a closed dead device is
// forgotten by the next update of the published list, an open one keeps working until it
// is closed, and a device reported again is revived (at its close when it is open).
//
// Every consumer-facing operation holds the Interface lock for its whole duration. The
// device-list operations answer GC_ERR_INVALID_HANDLE once the Interface is closed: a call
// whose lookup raced IFClose must neither refill the list of a closed Interface nor leave
// devices behind that its destruction would trip over. Information queries answer
// whether it is open or not (TLGetInterfaceInfo asks closed Interfaces too).
//
// A discovery listens for answers with the Interface lock held. Its producer listens on
// the Interface's listening sleep, which the close of the Interface ends before it waits
// for that lock: a close never waits out a long listening time, and the discovery it cut
// short discards what it found and answers GC_ERR_INVALID_HANDLE.

#include "AbortableSleep.h"
#include "GenTLModule.h"
#include "GenTLPublishedList.h"
#include "GenTL_v1_6.h"
#include "SmartPointers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace GenTLCore
{
class GenTLLocalDevice;

class GenTLInterface : public GenTLModule
{
public:
    // `tag` must not be empty and must have a unique string: the ID is built from it.
    explicit GenTLInterface(const SharedPointer<InterfaceTag>& tag);
    // The Interface must be closed (which forgets every device).
    ~GenTLInterface() override;

    std::string GetID() const override { return module_id; }
    std::string GetDisplayName() const;

    // IFGetInfo, and TLGetInterfaceInfo through the System.
    GC_ERROR GetInterfaceInfo(GenTL::INTERFACE_INFO_CMD cmd, GenTL::INFO_DATATYPE* type, void* buffer,
                              size_t* size) const;
    // IFGetNumDevices, IFGetDeviceID, IFGetDeviceInfo: the published devices only.
    GC_ERROR GetNumDevices(uint32_t* num_devices) const;
    GC_ERROR GetDeviceID(uint32_t index, char* id, size_t* size) const;
    GC_ERROR GetDeviceInfo(const char* id, GenTL::DEVICE_INFO_CMD cmd, GenTL::INFO_DATATYPE* type, void* buffer,
                           size_t* size) const;
    // IFUpdateDeviceList. `changed` may be null; the time-out goes to the producer unchanged.
    GC_ERROR UpdateDeviceList(bool8_t* changed, uint64_t timeout);
    // The search of IFOpenDevice, under the Interface lock only: a discovery it runs may
    // listen for a second, and other consumer threads must not wait for it. Any known
    // device, published or not, by exact or alternative ID; discovers (or probes, for a
    // direct-probe key) without publishing when it is missing or dead. `dev` must be
    // empty on entry.
    GC_ERROR GetDeviceToOpen(const char* id, SharedPointer<GenTLLocalDevice>& dev);
    // The second step of IFOpenDevice, with the library lock and the Interface lock held
    // by the caller: false when the device GetDeviceToOpen found is no longer one of this
    // Interface's or has died (a close, a reopen or a discovery ran in between). Else stores
    // the flags in the device for the handle pool's open.
    bool ClaimDeviceToOpen(const SharedPointer<GenTLLocalDevice>& dev, GenTL::DEVICE_ACCESS_FLAGS flags);

    // The merge of the producer's device tags into the list; `update` also erases what
    // vanished and publishes what was found.
    GC_ERROR DiscoverDevices(bool update, uint64_t timeout);
    // The merge of the one device a direct probe with `key` and `value` finds, without update.
    GC_ERROR DirectDiscoverDevice(const std::string& key, const std::string& value);
    // Both of the above; an empty `key` lists, any other probes.
    GC_ERROR DeviceDiscoveryWorker(bool update, uint64_t timeout, const std::string& key, const std::string& value);

    // Whether `tag` denotes the interface of this module's own tag (System discovery).
    bool IsSameInterface(const InterfaceTag* tag) const;
    // Only keys the branding allows for interfaces are put to the tag.
    bool VerifyAlternativeID(const std::string& key, const std::string& value) const;
    // The published device the DeviceSelector register points at; null when none.
    GenTLLocalDevice* GetSelectedDevice();

    std::string GetModuleName() const override { return "TLInterface"; }
    std::string GetPortName() const override { return "InterfacePort"; }

protected:
    GC_ERROR DoOpen() override;
    void DoPrepareClose() override;
    GC_ERROR DoClose() override;
    void DoPostConstruct() override;
    GC_ERROR DoWritePort(uint64_t address, const void* buffer, size_t& size) override;

    using GenTLRegisterMap::DoReadRegister;
    using GenTLRegisterMap::DoWriteRegister;
    GC_ERROR DoReadRegister(unsigned int id, std::string& value) override;
    bool DoViewStringRegister(unsigned int id, std::string_view& text) override;
    GC_ERROR DoReadRegister(unsigned int id, uint32_t& value) override;
    GC_ERROR DoWriteRegister(unsigned int id, uint32_t value) override;

    // Interface info commands of 1000 and above.
    virtual GC_ERROR GetInterfaceInfoCustom(GenTL::INTERFACE_INFO_CMD cmd, GenTL::INFO_DATATYPE* type, void* buffer,
                                            size_t* size) const;
    // Fills the empty `tags` with one tag per device present now; all ones means no limit.
    // A producer that listens for answers sleeps on DiscoveryListening.
    virtual GC_ERROR ListCurrentDevices(std::vector<SharedPointer<DeviceTag>>& tags, uint64_t timeout) = 0;
    // The one device the key/value pair designates, or `tag` left empty. Asked only for
    // the branding's direct-probe keys: a producer that declares them overrides it.
    virtual GC_ERROR ProbeSpecificDevice(const std::string& key, const std::string& value,
                                         SharedPointer<DeviceTag>& tag);
    // The Device module of a new tag, not yet post-constructed; empty means no memory.
    virtual SharedPointer<GenTLLocalDevice> CreateDevice(const SharedPointer<DeviceTag>& tag) = 0;
    // Run by the open and the close of the interface.
    virtual GC_ERROR Connect();
    virtual void Disconnect();

    void BuildRegisterMap();

    // Ended by the close of the Interface, and ready again at its next open.
    AbortableSleep& DiscoveryListening() { return listening; }

private:
    // The merge on an open Interface under its lock; allocation failures may leave the
    // work done so far, but never a published count beyond the list. `operation` names
    // the caller in the answer of a discovery that the Interface's close cut short.
    GC_ERROR DiscoverUnchecked(const char* operation, bool update, uint64_t timeout, const std::string& key,
                               const std::string& value);
    uint64_t UpdateListTimeout() const;

    using DeviceList = PublishedList<GenTLLocalDevice, DeviceTag>;
    const SharedPointer<InterfaceTag> itf_tag;
    const std::string module_id;
    DeviceList devs;
    uint32_t nodemap_dev_sel = 0;
    uint32_t dev_update_timeout = 0;
    AbortableSleep listening;
    // The XML document as the branding gave it at post-construction: port reads slice it
    // in place.
    std::string xml_text;
};

} // namespace GenTLCore

#endif
