#include "Operation.h"

namespace tzasim {
namespace {

// clang-format off
constexpr const char* kNames[] = {
    "TZAinitConfig", "TZAinitDiscoveryConfig", "TZAinitGrabbingConfig",
    "TZAstartDiscoveryEx", "TZAstopDiscoveryEx", "TZAgetNetworkBroadcastAddrs", "TZAfreeNetworkBroadcastAddrs",
    "TZAgetDeviceInfo", "TZAfreeDeviceInfo",
    "TZAopen", "TZAclose", "TZAisConnected",
    "TZAgetFrame", "TZAfreeFrame", "TZAfreeChannel",
    "TZAgetFrameMode", "TZAsetFrameMode", "TZAgetFrameRate", "TZAsetFrameRate",
    "TZAgetIntegrationTime", "TZAsetIntegrationTime", "TZAgetModulationFrequency", "TZAsetModulationFrequency",
    "TZAgetGlobalOffset", "TZAsetGlobalOffset", "TZAgetChannelSelection", "TZAsetChannelSelection",
    "TZAgetLibParam", "TZAsetLibParam", "TZAreadRegister", "TZAwriteRegister",
    "TZAsendReset", "TZAwriteCurrentConfigToNvm", "TZArestoreDefaultConfig",
    "TZAstartGrabbing", "TZAgetVersion",
};
// clang-format on
static_assert(sizeof kNames / sizeof kNames[0] == static_cast<size_t>(Op::Count), "one name per operation");

}  // namespace

// op must be a real operation; Op::Count is one past the last name.
const char* opName(Op op) { return kNames[static_cast<size_t>(op)]; }

// The match is exact and case-sensitive: "TZAgetFrame" gives Op::GetFrame, an unknown name gives
// nullopt.
std::optional<Op> opFromName(const std::string& name) {
  for (size_t i = 0; i < static_cast<size_t>(Op::Count); ++i)
    if (name == kNames[i]) return static_cast<Op>(i);
  return std::nullopt;
}

}  // namespace tzasim
