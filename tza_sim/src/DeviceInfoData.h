// A device-information record before it is laid out for the caller.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tzasim {

struct DeviceInfoData {
  uint32_t deviceType = 0;
  uint32_t interfaceKind = 0;
  std::optional<std::string> model;
  uint32_t serialNumber = 0;
  std::array<uint32_t, 3> firmware{};
  std::array<uint8_t, 6> macAddress{};
  std::optional<std::array<uint8_t, 4>> ipAddress;
  std::optional<std::array<uint8_t, 4>> hostAddress;
  uint16_t controlPort = 0;
  uint16_t dataPort = 0;
  uint16_t eventPort = 0;
  std::optional<std::string> streamFileName;
};

}  // namespace tzasim
