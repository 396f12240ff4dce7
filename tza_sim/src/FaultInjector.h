// Failures armed by tests: the next calls of an operation answer a given status.
// The check is one atomic load while nothing is armed, so it stays out of the
// frame path's cost.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "Operation.h"
#include "TzaCamLib.h"

namespace tzasim {

class FaultInjector {
 public:
  static FaultInjector& instance();

  void arm(Op op, TZA_Status status, uint32_t count);
  void clear();
  // The status to answer instead of running the operation, if one is armed.
  std::optional<TZA_Status> take(Op op);

 private:
  struct Slot {
    TZA_Status status = TZA_StatusOk;
    uint32_t remaining = 0;
  };
  std::mutex mutex_;
  std::array<Slot, static_cast<size_t>(Op::Count)> slots_{};
  std::atomic<uint32_t> armed_{0};  // slots with calls remaining
};

}  // namespace tzasim
