// A stream file played back as a camera. Each handle plays on its own: position,
// pause and single step are library parameters (3 continuous, 4 loop, 5 single step,
// 6 position, 7 frame count). Settings read back as recorded; those that shaped the
// recorded frames cannot be changed. The frame rate paces the playback.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Device.h"
#include "FrameClock.h"
#include "RegisterFile.h"
#include "StreamReader.h"

namespace tzasim {

class PlaybackDevice final : public Device {
 public:
  static TZA_Status open(const std::string& fileName, bool unpaced, std::shared_ptr<PlaybackDevice>& out);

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
  PlaybackDevice(std::unique_ptr<StreamReader> reader, std::string fileName, bool unpaced);

  const std::unique_ptr<StreamReader> reader_;  // immutable after open; reads are thread-safe
  const std::string fileName_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  CameraSettings settings_;
  RegisterFile registers_;
  FrameClock clock_;
  bool continuous_ = true;
  bool loop_ = true;
  bool stepPending_ = false;
  bool unpaced_;
  uint64_t position_ = 0;  // next frame index
  uint64_t loops_ = 0;     // completed passes through the file
};

}  // namespace tzasim
