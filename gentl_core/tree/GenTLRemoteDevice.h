#ifndef GENTL_CORE_GENTL_REMOTE_DEVICE_H
#define GENTL_CORE_GENTL_REMOTE_DEVICE_H

// The remote device: the GenTL port of the camera itself, handed out by DevGetPort for an
// open Device. It is a port, not a module: no module info, no events, no children. A
// consumer may ask a Device for its port any number of times and gets the same handle.
//
// GenTLRemoteDevice answers identity and port information from the Device's tag; the
// two concrete bases decide where the port's bytes come from:
// - GenTLVirtualRemoteDevice serves them from a register map of its own (the remote XML
//   text at xml_port_address plus the producer's custom registers);
// - GenTLGenuineRemoteDevice forwards every access to the producer's own register space
//   and takes its URL list from the producer.
//
// Port information reads the tag under the port's lock only, not under the Device's: a
// producer whose tags change on rediscovery (UpdateTag) must make its tag accessors safe
// to call concurrently with UpdateTag.

#include "GenTLModule.h"
#include "GenTLPort.h"
#include "GenTLRegisterMap.h"
#include "SmartPointers.h"

#include <string>
#include <vector>

namespace GenTLCore
{

class GenTLRemoteDevice : public GenTLPort
{
public:
    // `tag` is the tag of the owning Device and must not be empty; the remote device
    // carries the Device's ID.
    explicit GenTLRemoteDevice(const SharedPointer<DeviceTag>& tag);
    // The port must be closed.
    ~GenTLRemoteDevice() override;

    std::string GetID() const override { return remote_id; }
    // The prefix, "_RMT_" and the tag's unique string.
    std::string GetSimpleID() const override;
    bool ReopenReturnsSameHandle() const override { return true; }

protected:
    GC_ERROR DoOpen() override;
    GC_ERROR DoGetPortInfo(GenTL::PORT_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer, size_t* size) const override;

    virtual bool IsLittleEndianPort() const = 0;
    virtual bool IsWritablePort() const = 0;

    const SharedPointer<DeviceTag> dev_tag;

private:
    const std::string remote_id;
};

// The remote port served by a register map: the remote XML text (id 5001) at
// xml_port_address, and whatever custom registers the producer adds (AddCustomRegisters
// and the custom-register hooks of GenTLRegisterMap).
class GenTLVirtualRemoteDevice : public GenTLRemoteDevice, public GenTLRegisterMap
{
public:
    explicit GenTLVirtualRemoteDevice(const SharedPointer<DeviceTag>& tag);
    ~GenTLVirtualRemoteDevice() override;

protected:
    void DoPostConstruct() override;
    GC_ERROR DoReadPort(uint64_t address, void* buffer, size_t& size) override;
    GC_ERROR DoWritePort(uint64_t address, const void* buffer, size_t& size) override;
    bool IsLittleEndianPort() const override;
    bool IsWritablePort() const override { return true; }

    using GenTLRegisterMap::DoReadRegister;
    GC_ERROR DoReadRegister(unsigned int id, std::string& value) override;
    bool DoViewStringRegister(unsigned int id, std::string_view& text) override;

private:
    // The XML document as the branding gave it at post-construction: port reads slice it
    // in place.
    std::string xml_text;
};

// The remote port of a device with a register space of its own: every access goes to the
// producer's hooks, and the producer names the XML URLs.
class GenTLGenuineRemoteDevice : public GenTLRemoteDevice
{
public:
    explicit GenTLGenuineRemoteDevice(const SharedPointer<DeviceTag>& tag);
    ~GenTLGenuineRemoteDevice() override;

protected:
    void DoPostConstruct() override;
    GC_ERROR DoReadPort(uint64_t address, void* buffer, size_t& size) override;
    GC_ERROR DoWritePort(uint64_t address, const void* buffer, size_t& size) override;

    // At least one URL.
    virtual std::vector<URLInfo_> GetRemoteURLs() = 0;
    virtual GC_ERROR ReadRemotePort(uint64_t address, void* buffer, size_t& size) = 0;
    virtual GC_ERROR WriteRemotePort(uint64_t address, const void* buffer, size_t& size) = 0;
};

} // namespace GenTLCore

#endif
