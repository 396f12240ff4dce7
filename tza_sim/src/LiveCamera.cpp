#include "LiveCamera.h"

#include <algorithm>

#include "DeviceCatalogue.h"
#include "FrameBuilder.h"
#include "FrameScript.h"
#include "Malformations.h"
#include "Session.h"
#include "TzaSimControl.h"

namespace tzasim {
namespace {

constexpr uint32_t kRegisterMapVersion = 1;
constexpr uint32_t kControlKeptByConfig = ~TZA_REG_CONTROL_TRIGGER;  // a pending trigger is not configuration

RegisterFile factoryRegisters(const CameraDescription& desc) {
  RegisterFile r;
  r.store(TZA_REG_MAP_VERSION, kRegisterMapVersion);
  r.store(TZA_REG_CONTROL, desc.continuous ? TZA_REG_CONTROL_CONTINUOUS : 0);
  r.store(TZA_REG_TEMP_SENSOR, desc.tempSensor);
  r.store(TZA_REG_TEMP_MAINBOARD, desc.tempMainboard);
  r.store(TZA_REG_TEMP_ILLUMINATION, desc.tempIllumination);
  r.store(TZA_REG_DEVICE_TYPE, desc.deviceType);
  r.store(TZA_REG_SERIAL, desc.serial);
  r.store(TZA_REG_VERSION_MAJOR, desc.deviceVersion[0]);
  // The second version part goes in the low byte and the third in the next: 3 and 2 give 0x0203.
  r.store(TZA_REG_VERSION_MINOR_PATCH, desc.deviceVersion[1] | (desc.deviceVersion[2] << 8));
  return r;
}

}  // namespace

// The device type must be in the catalogue, since the lookup result is dereferenced. factory_
// copies settings_ and registers_, so it has to stay declared after them in the class.
LiveCamera::LiveCamera(const CameraDescription& desc)
    : desc_(desc),
      model_(*findDeviceModel(desc.deviceType)),
      powerOn_(Clock::now()),
      settings_(desc.settings),
      registers_(factoryRegisters(desc)),
      factory_{settings_, registers_},
      unpaced_(desc.unpaced) {
  clock_.restart(powerOn_, settings_.frameRate);
}

bool LiveCamera::pluggedIn() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return plugged_;
}

// Only the change from plugged to unplugged raises the epoch. A handle attached at epoch 0 without
// reconnect therefore stays lost after an unplug and replug, because the epoch is now 1, while a
// reconnecting handle works again.
void LiveCamera::setPluggedIn(bool plugged) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (plugged_ && !plugged) ++linkEpoch_;
  plugged_ = plugged;
  changed_.notify_all();
}

// Call it after pushing the script. getFrame holds the mutex from its look at the queue until it
// sleeps, so taking the mutex here means the notification cannot fall between the two and be
// missed.
void LiveCamera::wakeFrameWaiters() {
  std::lock_guard<std::mutex> lock(mutex_);
  changed_.notify_all();
}

void LiveCamera::setMalformations(uint32_t mask) {
  std::lock_guard<std::mutex> lock(mutex_);
  malformations_ = mask;
}

uint32_t LiveCamera::malformations() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return malformations_;
}

void LiveCamera::setUnpaced(bool unpaced) {
  std::lock_guard<std::mutex> lock(mutex_);
  unpaced_ = unpaced;
  changed_.notify_all();
}

void LiveCamera::storeRegister(uint32_t address, uint32_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The modulo also catches addresses that wrap round to the control register. Unlike
  // writeControl, this leaves the clock alone, so setting the continuous bit here can release a
  // tick that is already overdue.
  if (address % TZA_REGISTER_COUNT == TZA_REG_CONTROL) trigger_.controlWritten(0, value);  // a set bit triggers anew
  registers_.store(address, value);
  changed_.notify_all();
}

void LiveCamera::setTriggerClearDelay(std::chrono::milliseconds delay) {
  std::lock_guard<std::mutex> lock(mutex_);
  trigger_.setClearDelay(delay);
}

// No timer clears the trigger bit; the control register is brought up to date when someone looks.
// getFrame, readRegisters and writeRegisters call this before they use it.
void LiveCamera::settleTrigger(Clock::time_point now) {
  registers_.store(TZA_REG_CONTROL, trigger_.settle(registers_.value(TZA_REG_CONTROL), now));
}

DeviceInfoData LiveCamera::discoveryInfo(const IPv4& hostAddress) const {
  DeviceInfoData d;
  d.deviceType = desc_.deviceType;
  d.interfaceKind = desc_.interfaceKind;
  d.model = desc_.model;
  d.serialNumber = desc_.serial;
  d.firmware = desc_.firmware;
  // Locally administered addresses, derived from the serial number.
  d.macAddress = {0x02,
                  0x54,
                  0x5A,
                  static_cast<uint8_t>(desc_.serial >> 16),
                  static_cast<uint8_t>(desc_.serial >> 8),
                  static_cast<uint8_t>(desc_.serial)};
  d.ipAddress = desc_.address;
  d.hostAddress = hostAddress;
  d.controlPort = desc_.controlPort;
  d.dataPort = desc_.dataPort;
  d.eventPort = desc_.eventPort;
  return d;
}

DeviceInfoData LiveCamera::info() const { return discoveryInfo(desc_.hostAddress); }

// Callers test the result as a condition, which relies on TZA_StatusOk being zero. A closed handle
// is reported as such even when the camera is also unplugged.
TZA_Status LiveCamera::linkStatus(const Session& s) const {
  if (s.closed.load()) return TZA_StatusInvalidParameter;
  if (!plugged_) return TZA_StatusIoError;
  if (!s.reconnect && s.linkEpoch.load() != linkEpoch_) return TZA_StatusIoError;  // lost for good
  return TZA_StatusOk;
}

bool LiveCamera::isConnected(const Session& s) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return linkStatus(s) == TZA_StatusOk;
}

TZA_Status LiveCamera::attach(Session& s) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!plugged_) return TZA_StatusNotAvailable;
  // Handles without control attach freely; a second one with control is refused before its epoch
  // is stamped. Unplugging does not free the slot, only detach does.
  if (s.canControl()) {
    if (controller_ != 0) return TZA_StatusResourceInUse;
    controller_ = s.id;
  }
  s.linkEpoch.store(linkEpoch_);
  return TZA_StatusOk;
}

void LiveCamera::detach(const Session& s) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (controller_ == s.id) controller_ = 0;
  // Lets a getFrame still waiting on this handle run linkStatus again and leave, provided closed
  // was set before.
  changed_.notify_all();
}

// Counts from power-on, so timestamps run on through a reset although the tick number starts again
// at 0. A time before powerOn_ would wrap to a huge value.
uint64_t LiveCamera::micros(Clock::time_point t) const {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(t - powerOn_).count());
}

TZA_Status LiveCamera::getFrame(const Session& s, uint32_t timeoutMs, TZA_Frame*& frame) {
  SyntheticFrameRequest request;
  ScriptedFrame scripted;
  bool isScripted = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Fixed once, so that early wake-ups do not lengthen the wait.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    FrameClock::Claim claim;
    // Each pass checks everything afresh, which makes spurious wake-ups harmless. With a timeout
    // of 0 one full pass still runs, so a frame that is ready is delivered.
    for (;;) {
      if (TZA_Status st = linkStatus(s)) return st;
      const Clock::time_point now = Clock::now();
      // Scripts come before trigger and clock, so a scripted frame uses up neither a pending
      // trigger nor a tick.
      if (FrameScripts::instance().pop(this, scripted)) {
        isScripted = true;
        request.timestampUs = micros(now);
        break;
      }
      Clock::time_point wake = deadline;
      settleTrigger(now);
      const uint32_t control = registers_.value(TZA_REG_CONTROL);
      if (control & TZA_REG_CONTROL_CONTINUOUS) {
        claim = unpaced_ ? clock_.claimNow(now) : clock_.claimLatest(now);
        if (claim.ready) break;
        // Sleeps until the tick or the deadline, whichever is first. With the tick due in 33 ms, a
        // 100 ms timeout wakes at 33 ms and claims it; a 20 ms timeout returns TZA_StatusTimeout
        // and leaves the tick for the next call.
        wake = std::min(wake, claim.due);
      } else if (trigger_.wantsFrame(control)) {
        claim = clock_.claimNow(now);
        registers_.store(TZA_REG_CONTROL, trigger_.frameDelivered(control, now));  // the triggered frame goes out
        break;
      }
      if (now >= deadline) return TZA_StatusTimeout;
      changed_.wait_until(lock, wake);
    }
    if (isScripted) {
      lock.unlock();
      frame = buildScriptedFrame(scripted, request.timestampUs);
      return TZA_StatusOk;
    }
    request.model = &model_;
    // A copy, so that a setting changed during rendering cannot mix into this frame.
    request.settings = settings_;
    request.powerOnMode = factory_.settings.frameMode;
    request.tick = claim.tick;
    // The time the tick was due, not the time of delivery: a late caller sees the older timestamp.
    request.timestampUs = micros(claim.due);
    request.seed = desc_.serial;
    request.malformations = malformations_;
  }
  // The scene is rendered without the lock: settings and registers stay usable while
  // a large frame is built.
  frame = buildSyntheticFrame(request);
  return TZA_StatusOk;
}

TZA_Status LiveCamera::getSetting(const Session& s, Setting which, SettingValue& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (TZA_Status st = linkStatus(s)) return st;
  value = readSetting(settings_, which);
  return TZA_StatusOk;
}

TZA_Status LiveCamera::setSetting(const Session& s, Setting which, SettingValue value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (TZA_Status st = linkStatus(s)) return st;
  if (TZA_Status st = writeSetting(settings_, model_, which, value)) return st;
  // A waiter sleeps until the old due time, so it must be woken. If that was 10 s away and the
  // rate becomes 20 fps, the next tick is due in 50 ms. A rejected value has returned before this
  // point and leaves the clock alone.
  if (which == Setting::FrameRate) {
    clock_.setRate(Clock::now(), settings_.frameRate);
    changed_.notify_all();
  }
  return TZA_StatusOk;
}

// count is the capacity on entry and the number of stored codes on return. With 3 codes and room
// for 2, it becomes 3, the status is TZA_StatusInvalidBuffer and codes is not written; a capacity
// of 0 with null codes thus asks for the size.
TZA_Status LiveCamera::getSelection(const Session& s, int32_t* codes, uint32_t& count) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (TZA_Status st = linkStatus(s)) return st;
  const ChannelSelection& sel = settings_.selection;
  const uint32_t capacity = count;
  if (capacity > 0 && codes == nullptr) return TZA_StatusInvalidBuffer;
  if (malformations_ & TzaSimMalformSelectionCount) {
    // A faulty camera: claims more entries than the list can hold.
    for (uint32_t i = 0; i < std::min<uint32_t>(capacity, TZA_CHANNEL_SELECTION_MAX); ++i) codes[i] = sel.codes[i];
    count = kBadSelectionCount;
    return TZA_StatusOk;
  }
  count = sel.count;
  if (capacity < sel.count) return TZA_StatusInvalidBuffer;
  std::copy(sel.codes.begin(), sel.codes.begin() + sel.count, codes);
  return TZA_StatusOk;
}

TZA_Status LiveCamera::setSelection(const Session& s, const int32_t* codes, uint32_t count) {
  // Needs no camera state, so it runs before the lock; a bad list gets its own error even when the
  // link is down.
  if (TZA_Status st = validateSelection(codes, count)) return st;
  std::lock_guard<std::mutex> lock(mutex_);
  if (TZA_Status st = linkStatus(s)) return st;
  ChannelSelection sel;
  std::copy(codes, codes + count, sel.codes.begin());
  sel.count = count;
  settings_.selection = sel;
  return TZA_StatusOk;
}

TZA_Status LiveCamera::getLibParam(const Session& s, int32_t id, float& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (TZA_Status st = linkStatus(s)) return st;
  switch (id) {
    case TZA_LibParamUnpaced: value = unpaced_ ? 1.0f : 0.0f; return TZA_StatusOk;
    case TZA_LibParamPlaybackContinuous:
    case TZA_LibParamPlaybackLoop:
    case TZA_LibParamPlaybackSingleStep:
    case TZA_LibParamPlaybackPosition:
    case TZA_LibParamPlaybackFrameCount: return TZA_StatusNotAvailable;  // stream files only
    default: return TZA_StatusInvalidId;
  }
}

TZA_Status LiveCamera::setLibParam(const Session& s, int32_t id, float value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (TZA_Status st = linkStatus(s)) return st;
  switch (id) {
    case TZA_LibParamUnpaced:
      unpaced_ = value != 0.0f;
      // A waiter may be asleep until the next paced tick, which no longer matters once pacing is
      // off.
      changed_.notify_all();
      return TZA_StatusOk;
    case TZA_LibParamPlaybackContinuous:
    case TZA_LibParamPlaybackLoop:
    case TZA_LibParamPlaybackSingleStep:
    case TZA_LibParamPlaybackPosition:
    case TZA_LibParamPlaybackFrameCount: return TZA_StatusNotAvailable;
    default: return TZA_StatusInvalidId;
  }
}

TZA_Status LiveCamera::readRegisters(const Session& s, uint32_t address, uint32_t* values, uint32_t& count) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (TZA_Status st = linkStatus(s)) {
    count = 0;
    return st;
  }
  settleTrigger(Clock::now());
  const uint32_t wanted = count;
  // count doubles as the loop index, so after a failure it holds the registers read so far: if the
  // third of 4 fails, it is 2.
  for (count = 0; count < wanted; ++count)
    if (TZA_Status st = registers_.read(address + count, values[count])) return st;
  return TZA_StatusOk;
}

// Expects a settled control register, since the old value decides which bits are newly set.
void LiveCamera::writeControl(uint32_t value, Clock::time_point now) {
  const uint32_t before = registers_.value(TZA_REG_CONTROL);
  trigger_.controlWritten(before, value);
  registers_.store(TZA_REG_CONTROL, value);
  // While streaming was off, the clock's ticks fell behind. Without the new anchor, 10 s of idling
  // at 30 fps would make claimLatest hand out a frame at once and jump about 300 numbers; setRate
  // keeps next_ and moves it one period ahead.
  if (!(before & TZA_REG_CONTROL_CONTINUOUS) && (value & TZA_REG_CONTROL_CONTINUOUS))
    clock_.setRate(now, settings_.frameRate);  // streaming starts one period from now
  changed_.notify_all();
}

TZA_Status LiveCamera::writeRegisters(const Session& s, uint32_t address, const uint32_t* values, uint32_t& count) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (TZA_Status st = linkStatus(s)) {
    count = 0;
    return st;
  }
  const uint32_t wanted = count;
  const Clock::time_point now = Clock::now();
  settleTrigger(now);
  // Registers written before a failure stay written, and count tells how many. The control
  // register takes its own path because its bits act on trigger and clock.
  for (count = 0; count < wanted; ++count) {
    const uint32_t a = address + count;
    if (a == TZA_REG_CONTROL) {
      writeControl(values[count], now);
      continue;
    }
    if (TZA_Status st = registers_.write(a, values[count])) return st;
  }
  return TZA_StatusOk;
}

// Replaces settings, writable registers and clock, but not the link epoch, the control slot,
// pacing or malformations, so open handles stay attached through a reset.
void LiveCamera::load(const Config& config, Clock::time_point now) {
  settings_ = config.settings;
  for (uint32_t a = 0; a < TZA_REGISTER_COUNT; ++a)
    if (!RegisterFile::isReadOnly(a)) registers_.store(a, config.registers.value(a));  // sensors keep their readings
  const uint32_t control = registers_.value(TZA_REG_CONTROL);
  // The current value is passed as the old one, so no bit counts as newly set and loading a
  // configuration starts no trigger.
  trigger_.controlWritten(control, control & kControlKeptByConfig);
  registers_.store(TZA_REG_CONTROL, control & kControlKeptByConfig);
  clock_.restart(now, settings_.frameRate);  // the sensor counts from 0 after a restart
  changed_.notify_all();
}

TZA_Status LiveCamera::reset(const Session& s) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (TZA_Status st = linkStatus(s)) return st;
  // The stored configuration wins over the factory one when writeNvm has saved it.
  load(nvm_ ? *nvm_ : factory_, Clock::now());
  return TZA_StatusOk;
}

TZA_Status LiveCamera::writeNvm(const Session& s) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (TZA_Status st = linkStatus(s)) return st;
  nvm_ = Config{settings_, registers_};
  return TZA_StatusOk;
}

TZA_Status LiveCamera::restoreDefaults(const Session& s) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (TZA_Status st = linkStatus(s)) return st;
  // Only discards the store. The running settings stay as they are until the next reset, which
  // then loads factory_.
  nvm_.reset();
  return TZA_StatusOk;
}

TZA_Status LiveCamera::describe(const Session& s, RecordedDevice& out) const {
  // One lock covers settings and registers, so the recorded state belongs to a single moment.
  std::lock_guard<std::mutex> lock(mutex_);
  if (TZA_Status st = linkStatus(s)) return st;
  out.deviceType = desc_.deviceType;
  out.serialNumber = desc_.serial;
  out.firmware = desc_.firmware;
  out.settings = settings_;
  out.model = desc_.model;
  out.registers = registers_.nonZero();
  return TZA_StatusOk;
}

}  // namespace tzasim
