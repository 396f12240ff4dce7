#ifndef TOOLS_CONSUMER_REGISTER_ACCESS_H
#define TOOLS_CONSUMER_REGISTER_ACCESS_H

// A feature's value read from and written to its register through the port, in the
// little-endian layout of the document's registers, whatever the host's byte order.

#include "DeviceDocument.h"
#include "GenTLModuleLoader.h"

#include <cstdint>

namespace GenTLTools
{

// An IntReg's value, sign-extended when the register is signed.
GenTL::GC_ERROR ReadIntegerRegister(const GenTLApi& api, GenTL::PORT_HANDLE port, const FeatureRegister& reg,
                                    int64_t& value);
// The value's low bytes, as many as the register is long.
GenTL::GC_ERROR WriteIntegerRegister(const GenTLApi& api, GenTL::PORT_HANDLE port, const FeatureRegister& reg,
                                     int64_t value);
// A FloatReg's value, single or double precision by its length.
GenTL::GC_ERROR ReadFloatRegister(const GenTLApi& api, GenTL::PORT_HANDLE port, const FeatureRegister& reg,
                                  double& value);
GenTL::GC_ERROR WriteFloatRegister(const GenTLApi& api, GenTL::PORT_HANDLE port, const FeatureRegister& reg,
                                   double value);

} // namespace GenTLTools

#endif
