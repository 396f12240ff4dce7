#ifndef GENTL_CORE_GENTL_REG_MAP_PORT_H
#define GENTL_CORE_GENTL_REG_MAP_PORT_H

// A GenTL port whose whole address space is its own register map: the port face of every
// framework module. It answers the module's port information and runs the start and end
// of the "feature persistence" and "register streaming" brackets, which the framework
// module (core side) and the producer (custom side) may each refuse.

#include "GenTLPort.h"
#include "GenTLRegisterMap.h"

#include <string>

namespace GenTLCore
{

class GenTLRegMapPort : public GenTLPort, public GenTLRegisterMap
{
public:
    GenTLRegMapPort() = default;
    ~GenTLRegMapPort() override = default;

    // False for a module whose port implements nothing (the Buffer): its reads, writes and
    // port information then answer GC_ERR_NOT_IMPLEMENTED.
    virtual bool PortImplemented() const { return true; }
    // PORT_INFO_MODULE and PORT_INFO_PORTNAME of the module.
    virtual std::string GetModuleName() const = 0;
    virtual std::string GetPortName() const = 0;

    // Called by a module's register write of its bracket start and end registers; the
    // result of a start write is the Prepare result, an end write always succeeds.
    // Starts open the producer's side first, ends close the core side first.
    GC_ERROR PrepareFeaturePersistence();
    void CleanupFeaturePersistence();
    GC_ERROR PrepareRegisterStreaming();
    void CleanupRegisterStreaming();

protected:
    GC_ERROR DoReadPort(uint64_t address, void* buffer, size_t& size) override;
    GC_ERROR DoWritePort(uint64_t address, const void* buffer, size_t& size) override;
    GC_ERROR DoGetPortInfo(GenTL::PORT_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer, size_t* size) const override;

    // The framework module's side of the brackets.
    virtual bool OnCoreFeaturesPersistStart() { return true; }
    virtual bool OnCoreFeaturesPersistEnd() { return true; }
    virtual bool OnCoreRegistersStreamStart() { return true; }
    virtual bool OnCoreRegistersStreamEnd() { return true; }
    // The producer's side.
    virtual bool OnCustomFeaturesPersistStart() { return true; }
    virtual bool OnCustomFeaturesPersistEnd() { return true; }
    virtual bool OnCustomRegistersStreamStart() { return true; }
    virtual bool OnCustomRegistersStreamEnd() { return true; }

    // The branding's texts among the port information (and the System's TL information),
    // taken at the first question (the branding does not change while the library is
    // loaded): a copy per question would cost an allocation on a call a viewer makes with
    // every frame. Read and filled under the instance lock.
    struct BrandingTexts_
    {
        std::string vendor;
        std::string model;
        std::string tl_type;
        std::string version;
    };
    const BrandingTexts_& BrandingTexts() const
    {
        if (!branding_texts_taken)
            TakeBrandingTexts();
        return branding_texts;
    }

private:
    void TakeBrandingTexts() const;

    mutable BrandingTexts_ branding_texts;
    mutable bool branding_texts_taken = false;
};

} // namespace GenTLCore

#endif
