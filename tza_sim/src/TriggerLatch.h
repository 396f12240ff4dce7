// The single-frame trigger of a camera (register 1 bit 4): a set bit asks for one frame,
// and the camera clears it once it delivered that frame, at once or, with a clear delay,
// that long after. Until then the bit reads set although its frame went out, which is
// how a producer that triggers again in that time finds the trigger still pending.
#pragma once

#include <chrono>
#include <cstdint>

namespace tzasim {

class TriggerLatch {
 public:
  using Clock = std::chrono::steady_clock;

  void setClearDelay(std::chrono::milliseconds delay) { delay_ = delay; }

  // Whether the control value asks for a frame that has not gone out yet.
  bool wantsFrame(uint32_t control) const;
  // The triggered frame goes out at `now`: the control value to store.
  uint32_t frameDelivered(uint32_t control, Clock::time_point now);
  // The control value to store at `now`: the bit is cleared once its delay has passed.
  uint32_t settle(uint32_t control, Clock::time_point now);
  // Register 1 changed from `before` to `after` (a write, a reset): a bit that stays set
  // is the same trigger written back; a bit set anew asks for a new frame.
  void controlWritten(uint32_t before, uint32_t after);

 private:
  std::chrono::milliseconds delay_{0};
  bool served_ = false;  // the frame of the set bit went out; the bit clears at clearAt_
  Clock::time_point clearAt_;
};

}  // namespace tzasim
