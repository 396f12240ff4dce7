// The settings a camera keeps besides its registers, and the rules for accepting new
// values. A stream file stores them as they were when it was recorded.
#pragma once

#include <array>
#include <cstdint>

#include "TzaCamLib.h"

namespace tzasim {

struct DeviceModel;

struct ChannelSelection {
  std::array<int32_t, TZA_CHANNEL_SELECTION_MAX> codes{};
  uint32_t count = 0;

  bool contains(int32_t code) const {
    for (uint32_t i = 0; i < count; ++i)
      if (codes[i] == code) return true;
    return false;
  }
};

struct CameraSettings {
  float frameRate = 30.0f;
  uint32_t integrationUs = 1000;
  uint32_t modulationHz = 24000000;
  float globalOffsetMm = 0.0f;
  uint32_t frameMode = TZA_FrameModeDistAmp;
  ChannelSelection selection;
};

// Which setting an operation reads or writes; values travel as SettingValue, in the
// member that matches the setting's type.
enum class Setting { FrameMode, FrameRate, IntegrationTime, ModulationFrequency, GlobalOffset };

struct SettingValue {
  uint32_t u = 0;
  float f = 0.0f;
};

constexpr uint32_t kMinIntegrationUs = 1;
constexpr uint32_t kMaxIntegrationUs = 4000;
constexpr uint32_t kMinModulationHz = 5000000;
constexpr uint32_t kMaxModulationHz = 100000000;
constexpr float kMaxGlobalOffsetMm = 10000.0f;

SettingValue readSetting(const CameraSettings& s, Setting which);

// Checks a new value against the device's limits and stores it; the settings stay
// unchanged when the answer is not TZA_StatusOk.
TZA_Status writeSetting(CameraSettings& s, const DeviceModel& model, Setting which, SettingValue value);

TZA_Status validateSelection(const int32_t* codes, uint32_t count);

}  // namespace tzasim
