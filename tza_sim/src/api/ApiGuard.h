// The C boundary of every operation: an armed test failure answers first, no C++
// exception gets out, and handle-based operations find their session (a handle that
// is closed or unknown is TZA_StatusInvalidParameter).
#pragma once

#include <memory>
#include <new>

#include "FaultInjector.h"
#include "Session.h"
#include "World.h"

namespace tzasim {

template <class F>
TZA_Status guarded(Op op, F&& body) noexcept {
  try {
    if (auto injected = FaultInjector::instance().take(op)) return *injected;
    return body();
  } catch (const std::bad_alloc&) {
    return TZA_StatusOutOfMemory;
  } catch (...) {
    return TZA_StatusInternalError;
  }
}

enum class Access { Info, Control };

// Operations that touch the camera need a handle opened with TZA_AccessControl; a
// probing handle (TZA_AccessInfo) only reads the device information.
template <class F>
TZA_Status withSession(Op op, TZA_Handle handle, Access access, F&& body) noexcept {
  return guarded(op, [&]() -> TZA_Status {
    std::shared_ptr<Session> s = World::instance().session(handle);
    if (!s) return TZA_StatusInvalidParameter;
    if (access == Access::Control && !s->canControl()) return TZA_StatusAccessDenied;
    return body(*s);
  });
}

}  // namespace tzasim
