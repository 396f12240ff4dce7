#ifndef GENTL_CORE_GENTL_MODULE_H
#define GENTL_CORE_GENTL_MODULE_H

// What every module of the tree shares: the module base (a port served by its own
// register map and an event source, both under the module's one instance lock, with the
// post-construction that builds them), the identity tags through which the producer
// reports interfaces, devices and streams, and the predicates that find the module a
// consumer names in a list.

#include "GenTLBranding.h"
#include "GenTLEventSrc.h"
#include "GenTLRegMapPort.h"
#include "MiscUtils.h"
#include "SmartPointers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace GenTLCore
{

// Where the branding keeps a module's XML document: its text, file name and SHA1.
struct ModuleXml_
{
    std::string (GenTLBranding::*text)() const;
    std::string (GenTLBranding::*name)() const;
    Sha1Digest (GenTLBranding::*sha1)() const;
};

class GenTLModule : public GenTLRegMapPort, public GenTLEventSrc
{
public:
    GenTLModule() = default;
    ~GenTLModule() override = default;

    // Event registration, register and port access and every module operation serialise
    // on this one lock, the handle's instance lock.
    SimpleLock& GetInstLock() const override { return GenTLHandle::GetInstLock(); }

protected:
    bool IsEventSrcOpen() const override { return IsOpen(); }

    // The post-construction that the System, Interface, Device and data stream share, in
    // this order: the document's text from the branding into `xml_text`; the register
    // map built and finalized (`build_register_map`); the port configured with the
    // document's URL information; the events that only this module supports
    // (`add_own_events`, none when empty); the shared error event, and the module event of
    // `module_event_size` bytes when `add_module_event`; last the event source finalized.
    void PostConstructModule(const ModuleXml_& xml, std::string& xml_text,
                             const std::function<void()>& build_register_map,
                             const std::function<void()>& add_own_events, bool add_module_event,
                             size_t module_event_size);
};

// The producer's identity of an interface. The framework never looks inside a tag.
class InterfaceTag
{
public:
    virtual ~InterfaceTag() = 0;
    virtual std::string GetUniqueString() const = 0;
    virtual std::string GetInfoString() const = 0;
    virtual bool IsSameInterface(const InterfaceTag* other) const = 0;
    virtual bool VerifyAlternativeID(const std::string& key, const std::string& value) const = 0;
};

// The producer's identity and description of a device.
class DeviceTag
{
public:
    virtual ~DeviceTag() = 0;
    virtual std::string GetUniqueString() const = 0;
    virtual bool IsSameDevice(const DeviceTag* other) const = 0;
    virtual std::string GetVendor() const = 0;
    virtual std::string GetModel() const = 0;
    virtual std::string GetVersion() const = 0;
    virtual std::string GetSerialNumber() const = 0;
    virtual bool SupportsUserID() const = 0;
    virtual std::string GetUserID() const = 0;
    virtual std::string GetManufacturerInfo() const = 0;
    virtual int32_t GetTLSpecVersionMajor() const = 0;
    virtual int32_t GetTLSpecVersionMinor() const = 0;
    virtual bool IsMisconfigured() const = 0;
    virtual bool IsControlReady() const = 0;
    virtual bool IsMonitorReady() const = 0;
    // Takes over the current state of a freshly discovered tag of the same device.
    virtual void UpdateTag(const DeviceTag* fresh) = 0;
    virtual bool VerifyAlternativeID(const std::string& key, const std::string& value) const = 0;
};

// The producer's identity of a data stream.
class StreamTag
{
public:
    virtual ~StreamTag() = 0;
    virtual std::string GetDeviceUniqueString() const = 0;
    virtual std::string GetUniqueString() const = 0;
    virtual std::string GetInfoString() const = 0;
    virtual bool VerifyAlternativeID(const std::string& key, const std::string& value) const = 0;
};

inline InterfaceTag::~InterfaceTag() {}
inline DeviceTag::~DeviceTag() {}
inline StreamTag::~StreamTag() {}

// A module whose ID is exactly `id` (byte-wise, case-sensitive).
template <class T>
struct TestModID
{
    explicit TestModID(std::string module_id) : id(std::move(module_id)) {}
    bool operator()(const SharedPointer<T>& module) const { return module && module->GetID() == id; }

    std::string id;
};

// A module whose ID is one of `ids`.
template <class T>
struct TestModIDSet
{
    explicit TestModIDSet(std::set<std::string> module_ids) : ids(std::move(module_ids)) {}
    bool operator()(const SharedPointer<T>& module) const { return module && ids.count(module->GetID()) != 0; }

    std::set<std::string> ids;
};

// The module a consumer names: by exact ID, or by an alternative ID (separator, key,
// separator, value) that the module itself verifies.
template <class T>
struct TestModIDAltID
{
    explicit TestModIDAltID(std::string module_id) : id(std::move(module_id)), is_alt_id(IsAlternativeModID(id))
    {
        if (is_alt_id)
            SplitAlternativeModID(id, alt_key, alt_value);
    }

    bool operator()(const SharedPointer<T>& module) const
    {
        if (!module)
            return false;
        if (is_alt_id)
            return module->VerifyAlternativeID(alt_key, alt_value);
        return module->GetID() == id;
    }

    bool BelongsToAltIDGroup(const std::vector<std::string>& keys) const
    {
        return is_alt_id && std::find(keys.begin(), keys.end(), alt_key) != keys.end();
    }
    std::string GetAltIDKey() const { return alt_key; }
    std::string GetAltIDValue() const { return alt_value; }

    std::string id;
    bool is_alt_id;
    std::string alt_key;
    std::string alt_value;
};

} // namespace GenTLCore

#endif
