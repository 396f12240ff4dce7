// Initialisers of the records callers fill in.
#include <cstring>

#include "ApiGuard.h"
#include "CallLog.h"
#include "TzaCamLib.h"

using namespace tzasim;

namespace {
constexpr uint16_t kDefaultCallbackPort = 11004;
}

TZA_Status TZAinitConfig(TZA_Config* config) {
  // Runs outside guarded, so it happens even when an armed failure answers in place of the body.
  logCall(Op::InitConfig);
  return guarded(Op::InitConfig, [&] {
    if (!config) return TZA_StatusInvalidParameter;
    // Must come before the assignments: it clears every field, and those not set below stay zero.
    std::memset(config, 0, sizeof *config);
    config->recordSize = sizeof *config;
    config->deviceKind = TZA_DeviceKindCamera;
    config->accessMode = TZA_AccessFull;
    config->layoutRevision = 1;
    return TZA_StatusOk;
  });
}

TZA_Status TZAinitDiscoveryConfig(TZA_DiscoveryConfig* config) {
  logCall(Op::InitDiscoveryConfig);
  return guarded(Op::InitDiscoveryConfig, [&] {
    if (!config) return TZA_StatusInvalidParameter;
    // Zeroing first leaves the caller with defined values in the fields that get no default here.
    std::memset(config, 0, sizeof *config);
    config->interfaceKind = TZA_InterfaceNetwork;
    config->recordSize = sizeof *config;
    // Only a starting value; the caller may change it before passing the record to
    // TZAstartDiscoveryEx.
    config->callbackPort = kDefaultCallbackPort;
    return TZA_StatusOk;
  });
}

TZA_Status TZAinitGrabbingConfig(TZA_GrabbingConfig* config) {
  logCall(Op::InitGrabbingConfig);
  return guarded(Op::InitGrabbingConfig, [&] {
    if (!config) return TZA_StatusInvalidParameter;
    std::memset(config, 0, sizeof *config);
    config->recordSize = sizeof *config;
    // Apart from its size the record has no defaults here; all other fields stay zero.
    return TZA_StatusOk;
  });
}
