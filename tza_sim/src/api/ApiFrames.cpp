// Fetching frames and giving them back.
#include "ApiGuard.h"
#include "CallLog.h"
#include "Log.h"
#include "ObjectRegistry.h"
#include "TzaCamLib.h"

using namespace tzasim;

TZA_Status TZAgetFrame(TZA_Handle handle, TZA_Frame** frame, uint32_t timeoutMs) {
  logCall(Op::GetFrame, [&] { return handleField(handle) + " timeout=" + std::to_string(timeoutMs); });
  return withSession(Op::GetFrame, handle, Access::Control, [&](Session& s) {
    if (!frame) return TZA_StatusInvalidParameter;
    TZA_Frame* f = nullptr;
    TZA_Status status = s.device->getFrame(s, timeoutMs, f);
    if (status != TZA_StatusOk) {
      logLine(kLogDebug, s.logLevel.load(), "TZAgetFrame: status %d", status);
      return status;
    }
    s.recorder.record(*f);  // before the caller may edit the frame
    logLine(kLogDebug, s.logLevel.load(), "TZAgetFrame: frame %u with %u channels", f->frameCounter, f->channelCount);
    *frame = f;
    return TZA_StatusOk;
  });
}

TZA_Status TZAfreeFrame(TZA_Frame** frame) {
  logCall(Op::FreeFrame);
  return guarded(Op::FreeFrame, [&] {
    // An already cleared pointer is refused, so a second call through the same variable returns
    // TZA_StatusInvalidParameter.
    if (!frame || !*frame) return TZA_StatusInvalidParameter;
    TZA_Status s = ObjectRegistry::instance().freeFrame(*frame);
    if (s == TZA_StatusOk) *frame = nullptr;
    return s;
  });
}

TZA_Status TZAfreeChannel(TZA_Channel** channel) {
  logCall(Op::FreeChannel);
  return guarded(Op::FreeChannel, [&] {
    if (!channel || !*channel) return TZA_StatusInvalidParameter;
    TZA_Status s = ObjectRegistry::instance().freeChannel(*channel);
    // As in TZAfreeFrame, the pointer is cleared only when the registry accepted it; otherwise the
    // caller keeps its value.
    if (s == TZA_StatusOk) *channel = nullptr;
    return s;
  });
}
