/*
 * Reads and changes one camera setting at a time and decides which new values are accepted. Both
 * directions carry the value in the same two-member struct, and the setting decides which member
 * counts. A write checks the value before its single assignment, so a refused value leaves the
 * settings as they were.
 */
#include "Settings.h"

#include <cmath>

#include "DeviceCatalogue.h"
#include "FrameModes.h"

namespace tzasim {

// The member that does not belong to the setting stays 0, so a caller has to pick u or f by the
// setting it asked for.
SettingValue readSetting(const CameraSettings& s, Setting which) {
  SettingValue v;
  switch (which) {
    case Setting::FrameMode: v.u = s.frameMode; break;
    case Setting::FrameRate: v.f = s.frameRate; break;
    case Setting::IntegrationTime: v.u = s.integrationUs; break;
    case Setting::ModulationFrequency: v.u = s.modulationHz; break;
    case Setting::GlobalOffset: v.f = s.globalOffsetMm; break;
  }
  return v;
}

TZA_Status writeSetting(CameraSettings& s, const DeviceModel& model, Setting which, SettingValue v) {
  switch (which) {
    case Setting::FrameMode:
      if (!isKnownFrameMode(v.u)) return TZA_StatusInvalidParameter;
      // The answer depends on the channel selection stored at this moment, so a selection the mode
      // needs must be in place before the mode is written.
      if (!modeHasChannels(v.u, s.selection, model)) return TZA_StatusNotAvailable;
      s.frameMode = v.u;
      return TZA_StatusOk;
    case Setting::FrameRate:
      // NaN compares false with both bounds and would pass them, hence the separate finiteness
      // test.
      if (!std::isfinite(v.f) || v.f <= 0.0f || v.f > model.maxFrameRate) return TZA_StatusOutOfRange;
      s.frameRate = v.f;
      return TZA_StatusOk;
    case Setting::IntegrationTime:
      if (v.u < kMinIntegrationUs || v.u > kMaxIntegrationUs) return TZA_StatusOutOfRange;
      s.integrationUs = v.u;
      return TZA_StatusOk;
    case Setting::ModulationFrequency:
      if (v.u < kMinModulationHz || v.u > kMaxModulationHz) return TZA_StatusOutOfRange;
      s.modulationHz = v.u;
      return TZA_StatusOk;
    case Setting::GlobalOffset:
      if (!std::isfinite(v.f) || std::fabs(v.f) > kMaxGlobalOffsetMm) return TZA_StatusOutOfRange;
      s.globalOffsetMm = v.f;
      return TZA_StatusOk;
  }
  return TZA_StatusInvalidParameter;
}

TZA_Status validateSelection(const int32_t* codes, uint32_t count) {
  if (count > TZA_CHANNEL_SELECTION_MAX) return TZA_StatusInvalidParameter;
  if (count > 0 && codes == nullptr) return TZA_StatusInvalidParameter;
  // A plain range test: repeated codes are accepted, and an empty selection passes even with a
  // null pointer.
  for (uint32_t i = 0; i < count; ++i)
    if (codes[i] < TZA_ChannelSelectNone || codes[i] > TZA_ChannelSelectAmplitude8bit)
      return TZA_StatusInvalidParameter;
  return TZA_StatusOk;
}

}  // namespace tzasim
