#ifndef GENTL_CORE_GENTL_SYSTEM_H
#define GENTL_CORE_GENTL_SYSTEM_H

// The System (TL) module: the root of the module tree, created by the library object at
// GCInitLib and opened by TLOpen. It merges the interface tags its producer lists into
// one list of Interface modules, publishes a front part of that list to the consumer,
// finds interfaces to open by ID or alternative ID, answers TLGetInfo and serves its
// register map (with the debug registers that fire test events) through its port.
//
// Every consumer-facing operation holds the System lock for its whole duration. Once the
// System is closed they answer GC_ERR_INVALID_HANDLE and change nothing: a call whose
// lookup raced TLClose or GCCloseLib must neither refill the lists of a closed System nor
// leave interfaces behind that the System's destruction would trip over.

#include "GenTLModule.h"
#include "GenTLPublishedList.h"
#include "GenTL_v1_6.h"
#include "SmartPointers.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace GenTLCore
{
class GenTLInterface;

// Base of the System's debug registers; the System XML does not declare them.
constexpr uint64_t dbg_reg_base = 0xE0000000;
// Event ID of the module event the debug register at dbg_reg_base + 0x80 fires.
constexpr uint32_t TEST_EVENT_ID = 0x11111101;

// System instances in the process.
extern long sys_inst_counter;

class GenTLSystem : public GenTLModule
{
public:
    GenTLSystem();
    ~GenTLSystem() override;

    std::string GetID() const override { return module_id; }
    std::string GetSimpleID() const override;

    // TLGetInfo and GCGetInfo. Answers whether the System is open or not: GCGetInfo asks
    // it without a System handle.
    GC_ERROR GetSystemInfo(GenTL::TL_INFO_CMD cmd, GenTL::INFO_DATATYPE* type, void* buffer, size_t* size) const;
    // TLGetNumInterfaces, TLGetInterfaceID, TLGetInterfaceInfo: the published interfaces only.
    GC_ERROR GetNumInterfaces(uint32_t* num_interfaces) const;
    GC_ERROR GetInterfaceID(uint32_t index, char* id, size_t* size) const;
    GC_ERROR GetInterfaceInfo(const char* id, GenTL::INTERFACE_INFO_CMD cmd, GenTL::INFO_DATATYPE* type, void* buffer,
                              size_t* size) const;
    // TLOpenInterface, with the library lock and the System lock held by the caller. Any
    // known interface, published or not, by exact or alternative ID; discovers (without
    // publishing) when it is missing or dead. `itf` must be empty on entry.
    GC_ERROR GetInterfaceToOpen(const char* id, SharedPointer<GenTLInterface>& itf);
    // TLUpdateInterfaceList. `changed` may be null.
    GC_ERROR UpdateInterfaceList(bool8_t* changed, uint64_t timeout);

    // The merge of the producer's interface tags into the list; `update` also erases what
    // vanished and publishes what was found.
    GC_ERROR DiscoverInterfaces(bool update, uint64_t timeout);
    // The published interface the InterfaceSelector register points at; null when none.
    GenTLInterface* GetSelectedInterface();

    std::string GetDisplayName() const;
    size_t GetMaxModEventSize() const { return 4; }
    // Fires the module event TEST_EVENT_ID with the 4 bytes of `value` (host order).
    void FireTestModuleEvent(uint32_t value);

    std::string GetModuleName() const override { return "TLSystem"; }
    std::string GetPortName() const override { return "TLPort"; }

protected:
    GC_ERROR DoClose() override;
    void DoPostConstruct() override;
    GC_ERROR DoWritePort(uint64_t address, const void* buffer, size_t& size) override;

    using GenTLRegisterMap::DoReadRegister;
    using GenTLRegisterMap::DoWriteRegister;
    GC_ERROR DoReadRegister(unsigned int id, std::string& value) override;
    bool DoViewStringRegister(unsigned int id, std::string_view& text) override;
    GC_ERROR DoReadRegister(unsigned int id, uint32_t& value) override;
    GC_ERROR DoWriteRegister(unsigned int id, const std::string& value) override;
    GC_ERROR DoWriteRegister(unsigned int id, uint32_t value) override;

    // TL info commands of 1000 and above other than the core's own (3300, 3301).
    virtual GC_ERROR GetSystemInfoCustom(GenTL::TL_INFO_CMD cmd, GenTL::INFO_DATATYPE* type, void* buffer,
                                         size_t* size) const;
    // Fills the empty `tags` with one tag per interface present now. A timeout of all ones
    // means no limit.
    virtual GC_ERROR ListCurrentInterfaces(std::vector<SharedPointer<InterfaceTag>>& tags, uint64_t timeout) = 0;
    // The Interface module of a new tag, not yet post-constructed; empty means no memory.
    virtual SharedPointer<GenTLInterface> CreateInterface(const SharedPointer<InterfaceTag>& tag) = 0;

    void BuildRegisterMap();

private:
    // The merge on an open System under its lock; allocation failures become
    // GC_ERR_OUT_OF_MEMORY.
    GC_ERROR Discover(bool update, uint64_t timeout);
    GC_ERROR DiscoverInterfacesUnchecked(bool update, uint64_t timeout);
    uint64_t UpdateListTimeout() const;

    using InterfaceList = PublishedList<GenTLInterface, InterfaceTag>;
    const std::string module_id;
    InterfaceList itfs;
    uint32_t nodemap_itf_sel = 0;
    uint32_t itf_update_timeout = 0;
    uint32_t dbg_u32_rw = 0;
    uint32_t dbg_u32_wo = 0;
    std::string dbg_str_rw;
    std::string dbg_str_wo;
    // The XML document as the branding gave it at post-construction: port reads slice it
    // in place.
    std::string xml_text;
};

} // namespace GenTLCore

#endif
