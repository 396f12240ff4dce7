// Maintenance commands.
#include "ApiGuard.h"
#include "CallLog.h"
#include "TzaCamLib.h"

using namespace tzasim;

TZA_Status TZAsendReset(TZA_Handle handle) {
  logCall(Op::SendReset, [&] { return handleField(handle); });
  // Needs a control handle; a probing one gets TZA_StatusAccessDenied before the camera is
  // touched. The camera's own status is passed on.
  return withSession(Op::SendReset, handle, Access::Control, [](Session& s) { return s.device->reset(s); });
}

TZA_Status TZAwriteCurrentConfigToNvm(TZA_Handle handle) {
  logCall(Op::WriteCurrentConfigToNvm, [&] { return handleField(handle); });
  // An armed failure returns before the session lookup, so the camera's writeNvm is then not
  // called.
  return withSession(Op::WriteCurrentConfigToNvm, handle, Access::Control,
                     [](Session& s) { return s.device->writeNvm(s); });
}

TZA_Status TZArestoreDefaultConfig(TZA_Handle handle) {
  logCall(Op::RestoreDefaultConfig, [&] { return handleField(handle); });
  // The session goes along with the call because the camera object is reached through it and
  // receives it as the caller's identity.
  return withSession(Op::RestoreDefaultConfig, handle, Access::Control,
                     [](Session& s) { return s.device->restoreDefaults(s); });
}
