// Opening and closing cameras and stream files.
#include "ApiGuard.h"
#include "CallLog.h"
#include "Log.h"
#include "TzaCamLib.h"

using namespace tzasim;

TZA_Status TZAopen(const TZA_Config* config, TZA_Handle* handle) {
  logCall(Op::Open, [&] { return describeOpen(config); });
  return guarded(Op::Open, [&] {
    if (!config || !handle) return TZA_StatusInvalidParameter;
    TZA_Status s = World::instance().open(*config, *handle);
    // Any nonzero status is logged as an error. The file name is printed only for stream files and
    // only when present, since a null pointer must not reach %s.
    logLine(s ? kLogError : kLogInfo, 0, "TZAopen kind %u%s%s: status %d", config->deviceKind,
            config->fileName && config->deviceKind == TZA_DeviceKindStreamFile ? " " : "",
            config->fileName && config->deviceKind == TZA_DeviceKindStreamFile ? config->fileName : "", s);
    return s;
  });
}

TZA_Status TZAclose(TZA_Handle* handle) {
  logCall(Op::Close, [&] { return handle ? handleField(*handle) : std::string("handle=null"); });
  return guarded(Op::Close, [&] {
    if (!handle) return TZA_StatusInvalidParameter;
    TZA_Status s = World::instance().close(*handle);
    // Cleared only on success, so after a failed close the caller still holds the handle value.
    if (s == TZA_StatusOk) *handle = nullptr;
    return s;
  });
}

uint8_t TZAisConnected(TZA_Handle handle) {
  logCall(Op::IsConnected, [&] { return handleField(handle); });
  // An armed failure makes the camera look disconnected.
  uint8_t connected = 0;
  // The status is dropped on purpose of the return type: an armed failure, an exception or an
  // unknown handle all leave `connected` at 0. The shared pointer keeps the session alive during
  // the query.
  guarded(Op::IsConnected, [&] {
    std::shared_ptr<Session> s = World::instance().session(handle);
    connected = s && s->device->isConnected(*s) ? 1 : 0;
    return TZA_StatusOk;
  });
  return connected;
}
