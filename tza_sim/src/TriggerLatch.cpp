/*
 * Decides when the trigger bit asks for a frame and when it reads clear again, returning control
 * values for the caller to store.
 */
#include "TriggerLatch.h"

#include "TzaCamLib.h"

namespace tzasim {

bool TriggerLatch::wantsFrame(uint32_t control) const { return (control & TZA_REG_CONTROL_TRIGGER) && !served_; }

uint32_t TriggerLatch::frameDelivered(uint32_t control, Clock::time_point now) {
  if (delay_.count() == 0) return control & ~TZA_REG_CONTROL_TRIGGER;
  served_ = true;
  clearAt_ = now + delay_;
  return control;
}

uint32_t TriggerLatch::settle(uint32_t control, Clock::time_point now) {
  // With a delay of 50 ms, the bit still reads set at 49 ms and is cleared at 50.
  if (!served_ || now < clearAt_) return control;
  served_ = false;
  return control & ~TZA_REG_CONTROL_TRIGGER;
}

void TriggerLatch::controlWritten(uint32_t before, uint32_t after) {
  if (!(before & TZA_REG_CONTROL_TRIGGER) || !(after & TZA_REG_CONTROL_TRIGGER)) served_ = false;
}

}  // namespace tzasim
