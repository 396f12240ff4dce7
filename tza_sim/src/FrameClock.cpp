/*
 * Turns steady-clock time into numbered frame claims. A tick's time is the anchor time plus whole
 * periods, and a successful claim moves next_ past the tick it hands out, so no number goes out
 * twice until restart. There is no locking here: callers must serialise the calls.
 */
#include "FrameClock.h"

#include <algorithm>

namespace tzasim {
namespace {

FrameClock::Clock::duration periodOf(float fps) {
  // The clamp keeps period_ above zero, which claimLatest divides by: 0 fps becomes a period of
  // 100 s.
  const double seconds = 1.0 / std::clamp<double>(fps, 0.01, 100000.0);
  return std::chrono::duration_cast<FrameClock::Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

void FrameClock::restart(Clock::time_point now, float fps) {
  period_ = periodOf(fps);
  next_ = 0;
  anchor(now, 0);
}

void FrameClock::setRate(Clock::time_point now, float fps) {
  period_ = periodOf(fps);
  anchor(now + period_, next_);
}

FrameClock::Clock::time_point FrameClock::timeOf(uint64_t tick) const {
  return anchorTime_ + period_ * static_cast<int64_t>(tick - anchorTick_);
}

FrameClock::Claim FrameClock::claimLatest(Clock::time_point now) {
  Claim c;
  if (now < anchorTime_ || timeOf(next_) > now) {
    c.due = timeOf(next_);
    return c;
  }
  // With a 33 ms period, anchor tick 0 and next_ 1, a call at 100 ms gets tick 3; ticks 1 and 2
  // are skipped.
  const uint64_t elapsed = static_cast<uint64_t>((now - anchorTime_) / period_);
  c.tick = std::max(next_, anchorTick_ + elapsed);
  c.due = timeOf(c.tick);
  c.ready = true;
  next_ = c.tick + 1;
  return c;
}

FrameClock::Claim FrameClock::claimNext(Clock::time_point now) {
  Claim c;
  c.due = timeOf(next_);
  if (c.due > now) return c;
  // After a pause or a slow reader, play on from now rather than in a burst.
  if (now - c.due > period_) anchor(now, next_);
  c.tick = next_++;
  c.ready = true;
  return c;
}

FrameClock::Claim FrameClock::claimNow(Clock::time_point now) {
  Claim c;
  c.tick = next_++;
  c.due = now;
  c.ready = true;
  anchor(now + period_, next_);
  return c;
}

}  // namespace tzasim
