// Recording into stream files.
#include "ApiGuard.h"
#include "CallLog.h"
#include "Log.h"
#include "TzaCamLib.h"

using namespace tzasim;

// Starts or stops writing a session's stream to a file through the session's recorder. A null
// config means stop. Otherwise the config is checked, the device describes itself, and that
// description goes to the recorder together with the file name and frame limit.
TZA_Status TZAstartGrabbing(TZA_Handle handle, const TZA_GrabbingConfig* config) {
  logCall(Op::StartGrabbing, [&] { return handleField(handle) + " " + describeGrabbing(config); });
  return withSession(Op::StartGrabbing, handle, Access::Control, [&](Session& s) {
    if (!config) return s.recorder.stop();
    // The size must match exactly and is tested first, so a caller built with a different struct
    // layout is refused before fileName is read.
    if (config->recordSize != sizeof(TZA_GrabbingConfig) || !config->fileName || !*config->fileName)
      return TZA_StatusInvalidParameter;
    RecordedDevice device;
    if (TZA_Status st = s.device->describe(s, device)) return st;
    TZA_Status st = s.recorder.start(config->fileName, config->maxFrames, device);
    logLine(st ? kLogError : kLogInfo, s.logLevel.load(), "recording to %s: status %d", config->fileName, st);
    return st;
  });
}
