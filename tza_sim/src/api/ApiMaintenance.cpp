// Maintenance commands.
#include "ApiGuard.h"
#include "TzaCamLib.h"

using namespace tzasim;

TZA_Status TZAsendReset(TZA_Handle handle) {
  return withSession(Op::SendReset, handle, Access::Control, [](Session& s) { return s.device->reset(s); });
}

TZA_Status TZAwriteCurrentConfigToNvm(TZA_Handle handle) {
  return withSession(Op::WriteCurrentConfigToNvm, handle, Access::Control,
                     [](Session& s) { return s.device->writeNvm(s); });
}

TZA_Status TZArestoreDefaultConfig(TZA_Handle handle) {
  return withSession(Op::RestoreDefaultConfig, handle, Access::Control,
                     [](Session& s) { return s.device->restoreDefaults(s); });
}
