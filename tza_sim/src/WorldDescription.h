// The description of the simulated world: which cameras exist and which local
// networks the host has. Read from TZASIM_CAMERAS and TZASIM_NETWORKS (grammar in
// README.md) or handed to TzaSimConfigure.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Settings.h"

namespace tzasim {

using IPv4 = std::array<uint8_t, 4>;

struct NetworkDescription {
  IPv4 local{};
  uint8_t prefixLength = 24;

  uint32_t mask() const;
  IPv4 broadcast() const;
  bool contains(const IPv4& address) const;
};

struct CameraDescription {
  uint32_t interfaceKind = 0;  // TZA_InterfaceUsb or TZA_InterfaceNetwork
  uint32_t deviceType = 0;
  std::optional<std::string> model;
  uint32_t serial = 0;
  std::array<uint32_t, 3> firmware{1, 4, 2};
  std::array<uint32_t, 3> deviceVersion{2, 3, 1};
  IPv4 address{};
  IPv4 hostAddress{};  // USB cameras: the host side of their link
  uint16_t controlPort = 10001;
  uint16_t dataPort = 10002;
  uint16_t eventPort = 10003;
  CameraSettings settings;
  bool continuous = true;
  bool unpaced = false;
  uint32_t discoveryDelayMs = 200;
  uint32_t tempSensor = 4250;
  uint32_t tempMainboard = 3800;
  uint32_t tempIllumination = 4575;
};

struct WorldDescription {
  std::vector<CameraDescription> cameras;
  std::vector<NetworkDescription> networks;
};

constexpr const char* kDefaultCameras = "bus=usb,type=0x0201;bus=net,type=0x0302";
constexpr const char* kDefaultNetworks = "192.168.1.10/24";

// Parses both descriptions; on failure `error` says what is wrong and `out` is
// unspecified. Networks are parsed first: network cameras take their default
// address from the first network.
bool parseWorldDescription(const std::string& cameras, const std::string& networks, bool unpacedDefault,
                           WorldDescription& out, std::string& error);

bool parseIPv4(const std::string& text, IPv4& out);

}  // namespace tzasim
