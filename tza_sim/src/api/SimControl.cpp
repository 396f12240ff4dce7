// The test-control interface (TzaSimControl.h).
#include <algorithm>
#include <chrono>
#include <new>
#include <string>

#include "CallLog.h"
#include "FaultInjector.h"
#include "FrameScript.h"
#include "ObjectRegistry.h"
#include "TzaSimControl.h"
#include "World.h"

using namespace tzasim;

namespace {

// Lets a test steer the simulated cameras: configure them, inject failures, change their state,
// script frames, and read back object counts and the call log. The state sits in shared instances
// such as World and FaultInjector, not behind a handle, so a change is seen by all users of the
// library in the process. Functions that return a status do their work inside control, and those
// that take a camera index reach it through forCameras. Configure before arming faults or
// scripting frames, since a successful configure clears both.
constexpr uint32_t kMaxTriggerClearDelayMs = 60000;

// Turns anything body throws into a status, so callers never see an exception. As the function is
// noexcept, one that escaped would end the process.
template <class F>
TZA_Status control(F&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return TZA_StatusOutOfMemory;
  } catch (...) {
    return TZA_StatusInternalError;
  }
}

// Applies action to each camera that World returns for the index, and reports an invalid parameter
// if there are none. Should action throw partway, the cameras already handled keep their change.
template <class F>
TZA_Status forCameras(int32_t camera, F&& action) noexcept {
  return control([&] {
    auto cams = World::instance().cameras(camera);
    if (cams.empty()) return TZA_StatusInvalidParameter;
    for (auto& c : cams) action(*c);
    return TZA_StatusOk;
  });
}

}  // namespace

TZA_Status TzaSimConfigure(const char* cameras, const char* networks) {
  return control([&] {
    TZA_Status s = World::instance().configure(cameras, networks);
    // Faults and scripted frames are dropped only once the new setup is accepted; after a failed
    // configure they stay in place.
    if (s == TZA_StatusOk) {
      FaultInjector::instance().clear();
      FrameScripts::instance().clear();
    }
    return s;
  });
}

uint32_t TzaSimCameraCount(void) { return World::instance().cameraCount(); }

TZA_Status TzaSimFailNextCalls(const char* operation, TZA_Status status, uint32_t count) {
  return control([&] {
    if (!operation) return TZA_StatusInvalidParameter;
    auto op = opFromName(operation);
    // An unknown operation name ends here, before anything is armed.
    if (!op) return TZA_StatusInvalidParameter;
    FaultInjector::instance().arm(*op, status, count);
    return TZA_StatusOk;
  });
}

TZA_Status TzaSimSetConnected(int32_t camera, int connected) {
  return forCameras(camera, [&](LiveCamera& c) { c.setPluggedIn(connected != 0); });
}

TZA_Status TzaSimSetMalformations(int32_t camera, uint32_t mask) {
  return forCameras(camera, [&](LiveCamera& c) { c.setMalformations(mask); });
}

TZA_Status TzaSimSetRegister(int32_t camera, uint32_t address, uint32_t value) {
  // Addresses run from 0 to TZA_REGISTER_COUNT - 1, and a bad one is refused before any camera is
  // touched.
  if (address >= TZA_REGISTER_COUNT) return TZA_StatusInvalidParameter;
  return forCameras(camera, [&](LiveCamera& c) { c.storeRegister(address, value); });
}

TZA_Status TzaSimSetTriggerClearDelay(int32_t camera, uint32_t milliseconds) {
  if (milliseconds > kMaxTriggerClearDelayMs) return TZA_StatusInvalidParameter;
  return forCameras(camera, [&](LiveCamera& c) { c.setTriggerClearDelay(std::chrono::milliseconds(milliseconds)); });
}

TZA_Status TzaSimSetUnpaced(int unpaced) {
  return control([&] {
    World::instance().setUnpaced(unpaced != 0);
    return TZA_StatusOk;
  });
}

TZA_Status TzaSimGetLiveObjects(TzaSimLiveObjects* live) {
  return control([&] {
    if (!live) return TZA_StatusInvalidParameter;
    // These four counts are taken together, but the handle and discovery counts are asked for
    // separately. While other threads are working, the fields may not all describe the same
    // moment.
    const LiveCounts c = ObjectRegistry::instance().counts();
    live->handles = World::instance().handleCount();
    live->discoveries = World::instance().discoveryCount();
    live->frames = c.frames;
    live->channels = c.channels;
    live->deviceInfos = c.deviceInfos;
    live->addressLists = c.addressLists;
    return TZA_StatusOk;
  });
}

TZA_Status TzaSimScriptFrame(int32_t camera, uint32_t frameCounter, const TzaSimScriptChannel* channels,
                             uint32_t count) {
  // A count of 0 is allowed, and only then may channels be null.
  if (count > 255 || (count != 0 && !channels)) return TZA_StatusInvalidParameter;
  return forCameras(camera, [&](LiveCamera& c) {
    // The script is queued before the waiters are woken, so a woken thread can find it. In the
    // other order it could look too early and go back to waiting.
    FrameScripts::instance().push(&c, frameCounter, channels, count);
    c.wakeFrameWaiters();
  });
}

TZA_Status TzaSimGetScriptedFrameStamp(int32_t camera, uint32_t frameCounter, uint64_t* steadyNanoseconds) {
  return control([&] {
    if (camera < 0 || !steadyNanoseconds) return TZA_StatusInvalidParameter;
    auto cams = World::instance().cameras(camera);
    if (cams.empty()) return TZA_StatusInvalidParameter;
    return FrameScripts::instance().stampOf(cams.front().get(), frameCounter, *steadyNanoseconds)
               ? TZA_StatusOk
               : TZA_StatusNotAvailable;
  });
}

TZA_Status TzaSimGetCallLog(char* text, size_t* size) {
  return control([&] {
    if (!size) return TZA_StatusInvalidParameter;
    // Works on its own copy, so the size and the text returned agree even if calls are logged
    // meanwhile.
    const std::string log = CallLog::instance().text();
    const size_t needed = log.size() + 1;
    // A null text asks for the size only, terminator included: a log of 10 characters gives 11.
    // The log can grow before the second call, which then fails with the new size in *size, so
    // callers should be ready to retry.
    if (!text) {
      *size = needed;
      return TZA_StatusOk;
    }
    if (*size < needed) {
      *size = needed;
      return TZA_StatusInvalidBuffer;
    }
    std::copy(log.begin(), log.end(), text);
    text[log.size()] = '\0';
    *size = needed;
    return TZA_StatusOk;
  });
}

TZA_Status TzaSimClearCallLog(void) {
  return control([&] {
    CallLog::instance().clear();
    return TZA_StatusOk;
  });
}
