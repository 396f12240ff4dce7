// When the next frame is due. Frames are numbered ticks at a fixed rate from an
// anchor; changing the rate moves the anchor so that the numbering goes on.
//
// A camera's sensor runs whether or not anyone fetches: a late caller gets the
// newest frame and the counter shows the gap (claimLatest). A stream file is played
// frame by frame without gaps (claimNext).
#pragma once

#include <chrono>
#include <cstdint>

namespace tzasim {

class FrameClock {
 public:
  using Clock = std::chrono::steady_clock;

  struct Claim {
    bool ready = false;
    uint64_t tick = 0;
    Clock::time_point due;  // when ready: the tick's time; else when to look again
  };

  // Tick 0 is due at `now`.
  void restart(Clock::time_point now, float framesPerSecond);
  // The next tick is due one new period after `now`.
  void setRate(Clock::time_point now, float framesPerSecond);

  Claim claimLatest(Clock::time_point now);
  Claim claimNext(Clock::time_point now);
  // The next tick at once (triggered or unpaced frames); paced frames go on from now.
  Claim claimNow(Clock::time_point now);

 private:
  Clock::time_point timeOf(uint64_t tick) const;
  void anchor(Clock::time_point at, uint64_t tick) {
    anchorTime_ = at;
    anchorTick_ = tick;
  }

  Clock::duration period_ = std::chrono::milliseconds(33);
  Clock::time_point anchorTime_{};
  uint64_t anchorTick_ = 0;
  uint64_t next_ = 0;  // first tick not handed out yet
};

}  // namespace tzasim
