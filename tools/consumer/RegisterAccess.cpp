#include "RegisterAccess.h"

#include <cstring>

using namespace GenTL;

namespace GenTLTools
{
namespace
{
// The register's bytes as an unsigned number; a port that answers fewer bytes than asked
// for has not read the register.
GC_ERROR ReadBits(const GenTLApi& api, PORT_HANDLE port, const FeatureRegister& reg, uint64_t& bits)
{
    uint8_t bytes[8] = {};
    if (reg.length == 0 || reg.length > sizeof bytes)
        return GC_ERR_INVALID_PARAMETER;
    size_t size = reg.length;
    if (const GC_ERROR err = api.GCReadPort(port, reg.address, bytes, &size); err != GC_ERR_SUCCESS)
        return err;
    if (size != reg.length)
        return GC_ERR_IO;
    bits = 0;
    for (size_t i = reg.length; i-- > 0;)
        bits = bits << 8 | bytes[i];
    return GC_ERR_SUCCESS;
}

GC_ERROR WriteBits(const GenTLApi& api, PORT_HANDLE port, const FeatureRegister& reg, uint64_t bits)
{
    uint8_t bytes[8] = {};
    if (reg.length == 0 || reg.length > sizeof bytes)
        return GC_ERR_INVALID_PARAMETER;
    for (size_t i = 0; i < reg.length; ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    size_t size = reg.length;
    if (const GC_ERROR err = api.GCWritePort(port, reg.address, bytes, &size); err != GC_ERR_SUCCESS)
        return err;
    return size == reg.length ? GC_ERR_SUCCESS : GC_ERR_IO;
}
} // namespace

GC_ERROR ReadIntegerRegister(const GenTLApi& api, PORT_HANDLE port, const FeatureRegister& reg, int64_t& value)
{
    uint64_t bits = 0;
    if (const GC_ERROR err = ReadBits(api, port, reg, bits); err != GC_ERR_SUCCESS)
        return err;
    const unsigned unused = 64 - 8 * static_cast<unsigned>(reg.length);
    if (reg.is_signed && unused > 0 && (bits >> (63 - unused)) & 1)
        bits |= ~uint64_t(0) << (64 - unused);
    value = static_cast<int64_t>(bits);
    return GC_ERR_SUCCESS;
}

GC_ERROR WriteIntegerRegister(const GenTLApi& api, PORT_HANDLE port, const FeatureRegister& reg, int64_t value)
{
    return WriteBits(api, port, reg, static_cast<uint64_t>(value));
}

GC_ERROR ReadFloatRegister(const GenTLApi& api, PORT_HANDLE port, const FeatureRegister& reg, double& value)
{
    uint64_t bits = 0;
    if (const GC_ERROR err = ReadBits(api, port, reg, bits); err != GC_ERR_SUCCESS)
        return err;
    if (reg.length == sizeof(float))
    {
        const uint32_t narrow = static_cast<uint32_t>(bits);
        float single = 0.0f;
        std::memcpy(&single, &narrow, sizeof single);
        value = single;
        return GC_ERR_SUCCESS;
    }
    if (reg.length != sizeof(double))
        return GC_ERR_INVALID_PARAMETER;
    std::memcpy(&value, &bits, sizeof value);
    return GC_ERR_SUCCESS;
}

GC_ERROR WriteFloatRegister(const GenTLApi& api, PORT_HANDLE port, const FeatureRegister& reg, double value)
{
    if (reg.length == sizeof(float))
    {
        const float single = static_cast<float>(value);
        uint32_t narrow = 0;
        std::memcpy(&narrow, &single, sizeof narrow);
        return WriteBits(api, port, reg, narrow);
    }
    if (reg.length != sizeof(double))
        return GC_ERR_INVALID_PARAMETER;
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return WriteBits(api, port, reg, bits);
}

} // namespace GenTLTools
