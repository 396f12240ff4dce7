/*
 * Keeps one status and a countdown per operation; take uses up one call and returns the status
 * until the countdown ends. The atomic counter lets take skip the mutex when no slot is armed.
 */
#include "FaultInjector.h"

namespace tzasim {

FaultInjector& FaultInjector::instance() {
  static FaultInjector* injector = new FaultInjector;
  return *injector;
}

void FaultInjector::arm(Op op, TZA_Status status, uint32_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  Slot& s = slots_[static_cast<size_t>(op)];
  // armed_ counts slots, not calls: arming 3 calls and then 5 for the same operation leaves it at
  // 1.
  if (s.remaining == 0 && count > 0) armed_.fetch_add(1);
  if (s.remaining > 0 && count == 0) armed_.fetch_sub(1);
  s.status = status;
  s.remaining = count;
}

void FaultInjector::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  slots_.fill(Slot{});
  armed_.store(0);
}

std::optional<TZA_Status> FaultInjector::take(Op op) {
  if (armed_.load(std::memory_order_acquire) == 0) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  Slot& s = slots_[static_cast<size_t>(op)];
  if (s.remaining == 0) return std::nullopt;
  if (--s.remaining == 0) armed_.fetch_sub(1);
  return s.status;
}

}  // namespace tzasim
