// Test control of the single-frame trigger (TzaSimSetTriggerClearDelay).
#include <chrono>
#include <new>

#include "TzaSimControl.h"
#include "World.h"

using namespace tzasim;

namespace {
// Hands a trigger clear delay of at most 60000 ms to each camera the index selects. The delay is
// checked before the cameras are looked up, and exceptions are turned into status codes.
constexpr uint32_t kMaxTriggerClearDelayMs = 60000;
}

TZA_Status TzaSimSetTriggerClearDelay(int32_t camera, uint32_t milliseconds) {
  if (milliseconds > kMaxTriggerClearDelayMs) return TZA_StatusInvalidParameter;
  try {
    auto cams = World::instance().cameras(camera);
    // An index that selects no camera is an error, not a silent success.
    if (cams.empty()) return TZA_StatusInvalidParameter;
    for (auto& c : cams) c->setTriggerClearDelay(std::chrono::milliseconds(milliseconds));
    return TZA_StatusOk;
  } catch (const std::bad_alloc&) {
    return TZA_StatusOutOfMemory;
  } catch (...) {
    return TZA_StatusInternalError;
  }
}
