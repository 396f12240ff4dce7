#ifndef GENTL_PRODUCERS_LYR_DEVICE_TAG_LYR_H
#define GENTL_PRODUCERS_LYR_DEVICE_TAG_LYR_H

// The identity of one camera or stream file, built from the camera library's device
// information. The unique ID is the model text and "-" (or "0x", the device type in hex
// and " #"), the serial number padded to six digits, and for a stream file its name in
// parentheses: "M-000042", "0x2a #000123 (a.vlkstream)".

#include "GenTLModule.h"
#include "TzaCamLib.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace GenTLCore
{
namespace Lyr
{

class DeviceTagLYR : public DeviceTag
{
public:
    // The longest ID the device-ID registers can hold with their terminating NUL.
    static constexpr size_t MAX_ID_LENGTH = 127;

    // What the camera wrapper needs to open the device; a rediscovery may change it.
    struct Description_
    {
        uint16_t device_type = 0;
        std::string model_text;
        uint32_t serial_number = 0;
        std::array<uint8_t, 4> ipv4_address{};
        uint16_t first_port = 0;
        uint16_t second_port = 0;
        std::array<uint8_t, 4> second_address{};
        uint16_t third_port = 0;
        std::string stream_file_name; // empty for cameras
    };

    // Reads the record; it is not kept.
    explicit DeviceTagLYR(const TZA_DeviceInfo& info);
    ~DeviceTagLYR() override = default;

    Description_ GetDescription() const;
    std::string GetFirmwareText() const { return firmware_text; }

    std::string GetUniqueString() const override { return unique_id; }
    bool IsSameDevice(const DeviceTag* other) const override;
    std::string GetVendor() const override;
    std::string GetModel() const override;
    std::string GetVersion() const override;
    std::string GetSerialNumber() const override { return unique_id; }
    bool SupportsUserID() const override { return false; }
    std::string GetUserID() const override { return {}; }
    std::string GetManufacturerInfo() const override;
    int32_t GetTLSpecVersionMajor() const override { return 0; }
    int32_t GetTLSpecVersionMinor() const override { return 0; }
    bool IsMisconfigured() const override { return false; }
    bool IsControlReady() const override { return true; }
    bool IsMonitorReady() const override { return true; }
    // Takes over the fresh tag's description; keeps the unique ID and the firmware text.
    void UpdateTag(const DeviceTag* fresh) override;
    // No rule exists for the one offered key ("RGB"): nothing matches, so such an open
    // ends as one for an ID that no device has.
    bool VerifyAlternativeID(const std::string& key, const std::string& value) const override;

    // The unique ID a record gives, shortened to MAX_ID_LENGTH when it would not fit.
    static std::string BuildUniqueID(const TZA_DeviceInfo& info);

private:
    const std::string firmware_text;
    const std::string unique_id;
    // The remote device and the wrapper read the description outside the Interface lock
    // that rediscovery holds while it updates it.
    mutable std::mutex mutex;
    Description_ description; // under `mutex`
};

} // namespace Lyr
} // namespace GenTLCore

#endif
