// A simulated camera. It lives as long as the simulated world, not as long as a
// handle: its settings, registers and non-volatile store survive close and reopen,
// as they would on a powered camera. Frames come from its sensor clock and the
// synthetic scene.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "Device.h"
#include "FrameClock.h"
#include "RegisterFile.h"
#include "TriggerLatch.h"
#include "WorldDescription.h"

namespace tzasim {

struct DeviceModel;

class LiveCamera final : public Device {
 public:
  explicit LiveCamera(const CameraDescription& desc);

  const CameraDescription& description() const { return desc_; }

  // Test control.
  bool pluggedIn() const;
  void setPluggedIn(bool plugged);
  void setMalformations(uint32_t mask);
  // A frame was scripted for this camera: a waiting TZAgetFrame takes it at once.
  void wakeFrameWaiters();
  uint32_t malformations() const;
  void setUnpaced(bool unpaced);
  void storeRegister(uint32_t address, uint32_t value);
  // How long after the triggered frame went out the camera clears the trigger bit.
  void setTriggerClearDelay(std::chrono::milliseconds delay);

  // The record a discovery returns; `hostAddress` is the host's address on the
  // network the camera answered through.
  DeviceInfoData discoveryInfo(const IPv4& hostAddress) const;

  DeviceInfoData info() const override;
  bool isConnected(const Session& s) const override;
  TZA_Status attach(Session& s) override;
  void detach(const Session& s) override;
  TZA_Status getFrame(const Session& s, uint32_t timeoutMs, TZA_Frame*& frame) override;
  TZA_Status getSetting(const Session& s, Setting which, SettingValue& value) override;
  TZA_Status setSetting(const Session& s, Setting which, SettingValue value) override;
  TZA_Status getSelection(const Session& s, int32_t* codes, uint32_t& count) override;
  TZA_Status setSelection(const Session& s, const int32_t* codes, uint32_t count) override;
  TZA_Status getLibParam(const Session& s, int32_t id, float& value) override;
  TZA_Status setLibParam(const Session& s, int32_t id, float value) override;
  TZA_Status readRegisters(const Session& s, uint32_t address, uint32_t* values, uint32_t& count) override;
  TZA_Status writeRegisters(const Session& s, uint32_t address, const uint32_t* values, uint32_t& count) override;
  TZA_Status reset(const Session& s) override;
  TZA_Status writeNvm(const Session& s) override;
  TZA_Status restoreDefaults(const Session& s) override;
  TZA_Status describe(const Session& s, RecordedDevice& out) const override;

 private:
  using Clock = FrameClock::Clock;
  struct Config {
    CameraSettings settings;
    RegisterFile registers;
  };

  // All below are called with mutex_ held.
  TZA_Status linkStatus(const Session& s) const;
  void load(const Config& config, Clock::time_point now);
  void writeControl(uint32_t value, Clock::time_point now);
  void settleTrigger(Clock::time_point now);
  uint64_t micros(Clock::time_point t) const;

  const CameraDescription desc_;
  const DeviceModel& model_;
  const Clock::time_point powerOn_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;  // frames may have become available, or a handle closed
  CameraSettings settings_;
  RegisterFile registers_;
  Config factory_;
  std::optional<Config> nvm_;
  FrameClock clock_;
  TriggerLatch trigger_;
  bool plugged_ = true;
  uint64_t linkEpoch_ = 0;   // counts unplug events
  uint64_t controller_ = 0;  // session id of the handle with control, 0 = none
  bool unpaced_;
  uint32_t malformations_ = 0;
};

}  // namespace tzasim
