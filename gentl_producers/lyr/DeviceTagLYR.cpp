#include "DeviceTagLYR.h"

#include "CoreAssert.h"
#include "GenTLBranding.h"
#include "TzaBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace GenTLCore
{
namespace Lyr
{
namespace
{
std::string Text(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

// Copies at most four bytes of an address the record gives with its own length.
std::array<uint8_t, 4> Address(const uint8_t* bytes, uint32_t length)
{
    std::array<uint8_t, 4> address{};
    if (bytes != nullptr)
        std::memcpy(address.data(), bytes, std::min<size_t>(length, address.size()));
    return address;
}

std::string FirmwareText(const TZA_DeviceInfo& info)
{
    return "v" + std::to_string(info.firmwareMajor) + "." + std::to_string(info.firmwareMinor) + "." +
           std::to_string(info.firmwareNonFunctional);
}

// A stable 32-bit digest (FNV-1a) of a name, so that a shortened ID stays the same for
// the same name and differs between names that share their beginning.
std::string NameDigest(const std::string& name)
{
    uint32_t hash = 2166136261u;
    for (const char c : name)
    {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    char text[9];
    std::snprintf(text, sizeof text, "%08x", hash);
    return text;
}

// `text` cut to leave `length` characters: its beginning, "~" and the digest of the whole.
std::string Shortened(const std::string& text, size_t length)
{
    const std::string digest = "~" + NameDigest(text);
    if (length <= digest.size())
        return digest.substr(0, length);
    return text.substr(0, length - digest.size()) + digest;
}

DeviceTagLYR::Description_ DescribeRecord(const TZA_DeviceInfo& info)
{
    DeviceTagLYR::Description_ d;
    d.device_type = static_cast<uint16_t>(info.deviceType & 0xFFFF);
    d.model_text = Text(info.model);
    d.serial_number = info.serialNumber;
    if (info.streamFileName != nullptr)
    {
        d.stream_file_name = info.streamFileName;
    }
    else if (info.ipAddress != nullptr)
    {
        d.ipv4_address = Address(info.ipAddress, info.ipAddressLength);
        d.first_port = info.controlPort;
        d.second_port = info.dataPort;
        d.second_address = Address(info.hostAddress, info.hostAddressLength);
        d.third_port = info.eventPort;
    }
    return d;
}
} // namespace

std::string DeviceTagLYR::BuildUniqueID(const TZA_DeviceInfo& info)
{
    std::string head;
    if (info.model != nullptr)
    {
        head = std::string(info.model) + "-";
    }
    else
    {
        char type[16];
        std::snprintf(type, sizeof type, "0x%x #", static_cast<unsigned>(info.deviceType & 0xFFFF));
        head = type;
    }
    std::string serial = std::to_string(static_cast<int32_t>(info.serialNumber));
    TzaBox::padTo(serial, 6, '0');
    head += serial;
    if (info.streamFileName == nullptr)
        return head.size() <= MAX_ID_LENGTH ? head : Shortened(head, MAX_ID_LENGTH);

    // A long file name would make an ID the registers cut, which then opens nothing: the
    // name is shortened instead, the device part kept whenever it fits.
    const std::string name = info.streamFileName;
    const std::string full = head + " (" + name + ")";
    if (full.size() <= MAX_ID_LENGTH)
        return full;
    const size_t frame = head.size() + 3;
    if (frame + 9 <= MAX_ID_LENGTH)
        return head + " (" + Shortened(name, MAX_ID_LENGTH - frame) + ")";
    return Shortened(full, MAX_ID_LENGTH);
}

DeviceTagLYR::DeviceTagLYR(const TZA_DeviceInfo& info)
    : firmware_text(FirmwareText(info)), unique_id(BuildUniqueID(info)), description(DescribeRecord(info))
{
}

DeviceTagLYR::Description_ DeviceTagLYR::GetDescription() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return description;
}

bool DeviceTagLYR::IsSameDevice(const DeviceTag* other) const
{
    const auto* tag = dynamic_cast<const DeviceTagLYR*>(other);
    GENTL_ASSERT_MSG(tag != nullptr, "Comparing devices using invalid device tag");
    return tag->unique_id == unique_id;
}

std::string DeviceTagLYR::GetVendor() const
{
    return GetBranding()->TLVendorName();
}

std::string DeviceTagLYR::GetModel() const
{
    return GetBranding()->TLModelName();
}

std::string DeviceTagLYR::GetVersion() const
{
    return "0.1";
}

std::string DeviceTagLYR::GetManufacturerInfo() const
{
    return "Manufactured by VARNO Systems GmbH";
}

void DeviceTagLYR::UpdateTag(const DeviceTag* fresh)
{
    const auto* tag = dynamic_cast<const DeviceTagLYR*>(fresh);
    GENTL_ASSERT_MSG(tag != nullptr, "Updating device tag using invalid new tag");
    if (tag == this)
        return;
    const Description_ update = tag->GetDescription();
    std::lock_guard<std::mutex> guard(mutex);
    description = update;
}

bool DeviceTagLYR::VerifyAlternativeID(const std::string&, const std::string&) const
{
    return false;
}

} // namespace Lyr
} // namespace GenTLCore
