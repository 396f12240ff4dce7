// The library's operations by name, for injected failures (TzaSimFailNextCalls).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tzasim {

// clang-format off
enum class Op : size_t {
  InitConfig, InitDiscoveryConfig, InitGrabbingConfig,
  StartDiscovery, StopDiscovery, GetNetworkBroadcastAddrs, FreeNetworkBroadcastAddrs,
  GetDeviceInfo, FreeDeviceInfo,
  Open, Close, IsConnected,
  GetFrame, FreeFrame, FreeChannel,
  GetFrameMode, SetFrameMode, GetFrameRate, SetFrameRate,
  GetIntegrationTime, SetIntegrationTime, GetModulationFrequency, SetModulationFrequency,
  GetGlobalOffset, SetGlobalOffset, GetChannelSelection, SetChannelSelection,
  GetLibParam, SetLibParam, ReadRegister, WriteRegister,
  SendReset, WriteCurrentConfigToNvm, RestoreDefaultConfig,
  StartGrabbing, GetVersion,
  // Not an operation but the number of them, so it has to stay last; it bounds the name search.
  Count
};
// clang-format on

const char* opName(Op op);
std::optional<Op> opFromName(const std::string& name);

}  // namespace tzasim
