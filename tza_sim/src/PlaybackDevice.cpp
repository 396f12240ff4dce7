#include "PlaybackDevice.h"

#include <algorithm>
#include <cmath>

#include "FrameBuilder.h"
#include "Session.h"
#include "StreamFormat.h"

namespace tzasim {

// A nonzero status from either step is passed on, and out is assigned only on success.
TZA_Status PlaybackDevice::open(const std::string& fileName, bool unpaced, std::shared_ptr<PlaybackDevice>& out) {
  std::unique_ptr<ByteSource> source;
  if (TZA_Status s = FileSource::open(fileName, source)) return s;
  std::unique_ptr<StreamReader> reader;
  if (TZA_Status s = StreamReader::open(std::move(source), reader)) return s;
  out.reset(new PlaybackDevice(std::move(reader), fileName, unpaced));
  return TZA_StatusOk;
}

PlaybackDevice::PlaybackDevice(std::unique_ptr<StreamReader> reader, std::string fileName, bool unpaced)
    : reader_(std::move(reader)),
      fileName_(std::move(fileName)),
      settings_(reader_->device().settings),
      unpaced_(unpaced) {
  for (const auto& [address, value] : reader_->device().registers) registers_.store(address, value);
  clock_.restart(Clock::now(), settings_.frameRate);
}

// Takes no lock: it reads only the file name and the recorded device, which do not change after
// opening.
DeviceInfoData PlaybackDevice::info() const {
  const RecordedDevice& d = reader_->device();
  DeviceInfoData info;
  info.deviceType = d.deviceType;
  info.interfaceKind = TZA_InterfaceStreamFile;
  info.model = d.model;
  info.serialNumber = d.serialNumber;
  info.firmware = d.firmware;
  info.streamFileName = fileName_;
  return info;
}

bool PlaybackDevice::isConnected(const Session& s) const { return !s.closed.load(); }

TZA_Status PlaybackDevice::attach(Session&) { return TZA_StatusOk; }

void PlaybackDevice::detach(const Session&) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Wakes getFrame calls so that they look at their session's closed flag again instead of
  // sleeping until the timeout.
  changed_.notify_all();
}

TZA_Status PlaybackDevice::getFrame(const Session& s, uint32_t timeoutMs, TZA_Frame*& frame) {
  const uint64_t count = reader_->frameCount();
  uint64_t index = 0;
  uint32_t counterOffset = 0;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      if (s.closed.load()) return TZA_StatusInvalidParameter;
      // Wrapping happens here rather than after the last frame, so the position reads as the frame
      // count until the next request. Without looping, that request fails at once instead of
      // waiting for its timeout.
      if (position_ >= count) {
        if (!loop_ || count == 0) return TZA_StatusNotAvailable;  // end of the recording
        position_ = 0;
        ++loops_;
      }
      const Clock::time_point now = Clock::now();
      Clock::time_point wake = deadline;
      bool ready = false;
      // A step delivers one frame even while playback is paused, and is used up by it.
      if (stepPending_) {
        clock_.claimNow(now);
        stepPending_ = false;
        ready = true;
      } else if (continuous_) {
        FrameClock::Claim c = unpaced_ ? clock_.claimNow(now) : clock_.claimNext(now);
        // If the frame is not due yet, the sleep ends at its due time or at the deadline,
        // whichever is earlier. While paused, only the deadline or a notification ends it.
        ready = c.ready;
        wake = std::min(wake, c.due);
      }
      if (ready) {
        // Claiming the index under the lock gives concurrent callers different frames. The
        // position has moved on even if the read below fails.
        index = position_++;
        // Counters go on rising when the file starts over.
        counterOffset = static_cast<uint32_t>(loops_ * (uint64_t{reader_->maxFrameCounter()} + 1));
        break;
      }
      // Tested after the attempt to claim, so a timeout of 0 still returns a frame that is ready.
      if (now >= deadline) return TZA_StatusTimeout;
      changed_.wait_until(lock, wake);
    }
  }
  // Done without the lock, so file access does not hold up the setters.
  RecordedFrame recorded;
  if (TZA_Status st = reader_->readFrame(index, recorded)) return st;
  frame = buildRecordedFrame(recorded, counterOffset);
  return TZA_StatusOk;
}

TZA_Status PlaybackDevice::getSetting(const Session&, Setting which, SettingValue& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  value = readSetting(settings_, which);
  return TZA_StatusOk;
}

TZA_Status PlaybackDevice::setSetting(const Session&, Setting which, SettingValue value) {
  if (which != Setting::FrameRate) return TZA_StatusNotAvailable;  // the frames are already recorded
  // NaN fails the finite test; zero is refused along with negative rates.
  if (!std::isfinite(value.f) || value.f <= 0.0f || value.f > kMaxStreamFrameRate) return TZA_StatusOutOfRange;
  std::lock_guard<std::mutex> lock(mutex_);
  settings_.frameRate = value.f;
  clock_.setRate(Clock::now(), value.f);
  // Waiters computed their wake-up time from the old rate and have to do so again.
  changed_.notify_all();
  return TZA_StatusOk;
}

TZA_Status PlaybackDevice::getSelection(const Session&, int32_t* codes, uint32_t& count) {
  std::lock_guard<std::mutex> lock(mutex_);
  const ChannelSelection& sel = settings_.selection;
  const uint32_t capacity = count;
  if (capacity > 0 && codes == nullptr) return TZA_StatusInvalidBuffer;
  // Reports the needed size even when the buffer is too small: with 3 codes selected, a call with
  // count 0 fails but leaves count at 3.
  count = sel.count;
  if (capacity < sel.count) return TZA_StatusInvalidBuffer;
  std::copy(sel.codes.begin(), sel.codes.begin() + sel.count, codes);
  return TZA_StatusOk;
}

TZA_Status PlaybackDevice::setSelection(const Session&, const int32_t*, uint32_t) { return TZA_StatusNotAvailable; }

TZA_Status PlaybackDevice::getLibParam(const Session&, int32_t id, float& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  switch (id) {
    case TZA_LibParamPlaybackContinuous: value = continuous_ ? 1.0f : 0.0f; return TZA_StatusOk;
    case TZA_LibParamPlaybackLoop: value = loop_ ? 1.0f : 0.0f; return TZA_StatusOk;
    case TZA_LibParamPlaybackSingleStep: value = stepPending_ ? 1.0f : 0.0f; return TZA_StatusOk;
    case TZA_LibParamPlaybackPosition: value = static_cast<float>(position_); return TZA_StatusOk;
    case TZA_LibParamPlaybackFrameCount: value = static_cast<float>(reader_->frameCount()); return TZA_StatusOk;
    case TZA_LibParamUnpaced: value = unpaced_ ? 1.0f : 0.0f; return TZA_StatusOk;
    default: return TZA_StatusInvalidId;
  }
}

TZA_Status PlaybackDevice::setLibParam(const Session&, int32_t id, float value) {
  std::lock_guard<std::mutex> lock(mutex_);
  const bool on = value != 0.0f;
  switch (id) {
    case TZA_LibParamPlaybackContinuous:
      // Re-times the clock only when a pause ends; switching on again while playing leaves the
      // schedule alone.
      if (on && !continuous_) clock_.setRate(Clock::now(), settings_.frameRate);
      continuous_ = on;
      break;
    case TZA_LibParamPlaybackLoop: loop_ = on; break;
    // A flag, not a counter: two steps set before a frame is fetched yield one frame, and 0
    // cancels a pending step.
    case TZA_LibParamPlaybackSingleStep: stepPending_ = on; break;
    case TZA_LibParamPlaybackPosition:
      // With no frames recorded, every position is refused. A fraction is cut off below, so 2.7
      // selects frame 2.
      if (!std::isfinite(value) || value < 0.0f || value >= static_cast<float>(reader_->frameCount()))
        return TZA_StatusOutOfRange;
      position_ = static_cast<uint64_t>(value);
      break;
    case TZA_LibParamPlaybackFrameCount: return TZA_StatusAccessDenied;
    case TZA_LibParamUnpaced: unpaced_ = on; break;
    default: return TZA_StatusInvalidId;
  }
  changed_.notify_all();
  return TZA_StatusOk;
}

TZA_Status PlaybackDevice::readRegisters(const Session&, uint32_t address, uint32_t* values, uint32_t& count) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint32_t wanted = count;
  // count doubles as the loop index, so on failure it tells how many registers were read: 4
  // registers from address 4094 stop with count 2.
  for (count = 0; count < wanted; ++count)
    if (TZA_Status st = registers_.read(address + count, values[count])) return st;
  return TZA_StatusOk;
}

TZA_Status PlaybackDevice::writeRegisters(const Session&, uint32_t address, const uint32_t* values, uint32_t& count) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint32_t wanted = count;
  // Stops at the first refused register; the count registers before it keep their new values.
  for (count = 0; count < wanted; ++count)
    if (TZA_Status st = registers_.write(address + count, values[count])) return st;
  return TZA_StatusOk;
}

// Rewinds playback only: rate, registers, pause and loop modes stay as set. Clearing loops_ makes
// the counter offset start from 0 again.
TZA_Status PlaybackDevice::reset(const Session&) {
  std::lock_guard<std::mutex> lock(mutex_);
  position_ = 0;
  loops_ = 0;
  stepPending_ = false;
  clock_.restart(Clock::now(), settings_.frameRate);
  changed_.notify_all();
  return TZA_StatusOk;
}

TZA_Status PlaybackDevice::writeNvm(const Session&) { return TZA_StatusNotAvailable; }
TZA_Status PlaybackDevice::restoreDefaults(const Session&) { return TZA_StatusNotAvailable; }

TZA_Status PlaybackDevice::describe(const Session&, RecordedDevice& out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Copies the recorded description first, then replaces the parts that may have changed since
  // opening.
  out = reader_->device();
  out.settings = settings_;
  out.registers = registers_.nonZero();
  return TZA_StatusOk;
}

}  // namespace tzasim
