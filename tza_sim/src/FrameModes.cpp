/*
 * Turns a frame mode into the ordered list of channels a given model sends. Fixed modes come from
 * one table and selected channels from another; both paths drop the kinds the model has no sensor
 * for. The checks for a known mode and for a mode with channels use the same tables, so they agree
 * with the plan. Nothing here changes after start-up, so calls need no lock.
 */
#include "FrameModes.h"

#include <initializer_list>

#include "DeviceCatalogue.h"

namespace tzasim {
namespace {

using K = ChannelKind;

// The initializer_list only refers to its elements. For the rows of kModes that array lives as
// long as the table, which keeps the pointers from findMode usable.
struct ModeRow {
  uint32_t mode;
  std::initializer_list<ChannelKind> kinds;
};

// Channels in the order of the mode's name. The overlay mode sends the overlay before
// the colour image: the camera does not order its colour channels, the receiver does.
const ModeRow kModes[] = {
    {TZA_FrameModeDistAmp, {K::Distance, K::Amplitude}},
    {TZA_FrameModeZAmp, {K::Z, K::Amplitude}},
    {TZA_FrameModeDistAmpFlags, {K::Distance, K::Amplitude, K::PixelFlags}},
    {TZA_FrameModeXYZ, {K::X, K::Y, K::Z}},
    {TZA_FrameModeXYZAmp, {K::X, K::Y, K::Z, K::Amplitude}},
    {TZA_FrameModeDistAmpColor, {K::Distance, K::Amplitude, K::Color}},
    {TZA_FrameModeXYZAmpFlags, {K::X, K::Y, K::Z, K::Amplitude, K::PixelFlags}},
    {TZA_FrameModeIntensities, {K::Raw}},
    {TZA_FrameModeDistColor, {K::Distance, K::Color}},
    {TZA_FrameModeDistAmpBalance, {K::Distance, K::Amplitude, K::Raw}},
    {TZA_FrameModeXYZColor, {K::X, K::Y, K::Z, K::Color}},
    {TZA_FrameModeDist, {K::Distance}},
    {TZA_FrameModeDistConfExt, {K::Distance, K::Confidence}},
    {TZA_FrameModeAmp, {K::Amplitude}},
    {TZA_FrameModeXYZConfColor, {K::X, K::Y, K::Z, K::Confidence, K::Color}},
    {TZA_FrameModeXYZAmpColorOverlay, {K::X, K::Y, K::Z, K::Amplitude, K::Overlay, K::Color}},
    {TZA_FrameModeDistAmpConf, {K::Distance, K::Amplitude, K::Confidence}},
};

// The current-configuration and channel-selection modes have no row and give null here, so callers
// handle them first.
const ModeRow* findMode(uint32_t mode) {
  for (const ModeRow& row : kModes)
    if (row.mode == mode) return &row;
  return nullptr;
}

bool isColorKind(ChannelKind k) { return k == K::Color || k == K::Overlay; }

// Everything that is not colour or overlay, including confidence, pixel flags and raw, counts as
// coming from the depth sensor.
bool deviceSends(ChannelKind k, const DeviceModel& model) { return isColorKind(k) ? model.hasColor() : model.hasTof(); }

// Selection codes in the order the camera sends selected channels; codes of channels
// no simulated sensor has (height map, deviation, second colour lens, 8-bit
// amplitude) select nothing.
struct SelectRow {
  int32_t code;
  ChannelKind kind;
};
// clang-format off
const SelectRow kSelectOrder[] = {
    {TZA_ChannelSelectDistance, K::Distance}, {TZA_ChannelSelectAmplitude, K::Amplitude},
    {TZA_ChannelSelectX, K::X},               {TZA_ChannelSelectY, K::Y},
    {TZA_ChannelSelectZ, K::Z},               {TZA_ChannelSelectConfidence, K::Confidence},
    {TZA_ChannelSelectColor0, K::Color},      {TZA_ChannelSelectOverlay0, K::Overlay},
};
// clang-format on

void add(std::vector<PlannedChannel>& out, ChannelKind k, const DeviceModel& model) {
  // A kind the model cannot send is skipped without an error, so a plan can be shorter than its
  // table row, or empty.
  if (deviceSends(k, model)) out.push_back({k, static_cast<uint8_t>(isColorKind(k) ? 2 : 1)});
}

}  // namespace

bool isKnownFrameMode(uint32_t mode) {
  return mode == TZA_FrameModeCurrentConfig || mode == TZA_FrameModeChannelSelection || findMode(mode) != nullptr;
}

// The two modes that depend on other settings are accepted without planning, even if the selection
// is empty. For the rest the plan decides: TZA-C26 fails with TZA_FrameModeDistAmp but passes with
// TZA_FrameModeDistAmpColor, which leaves it the colour channel. An unknown mode gives false.
bool modeHasChannels(uint32_t mode, const ChannelSelection& selection, const DeviceModel& model) {
  if (mode == TZA_FrameModeChannelSelection) return true;
  if (mode == TZA_FrameModeCurrentConfig) return true;
  return !planChannels(mode, selection, model, mode).empty();
}

std::vector<PlannedChannel> planChannels(uint32_t mode, const ChannelSelection& selection, const DeviceModel& model,
                                         uint32_t powerOnMode) {
  std::vector<PlannedChannel> out;
  if (mode == TZA_FrameModeCurrentConfig) {
    // Resolved before the selection test below, so a power-on mode of channel selection still
    // takes that branch. If the power-on mode is itself the current configuration, the model's
    // default applies.
    mode = (powerOnMode == TZA_FrameModeCurrentConfig) ? model.defaultFrameMode : powerOnMode;
    if (mode == TZA_FrameModeCurrentConfig) return out;
  }
  if (mode == TZA_FrameModeChannelSelection) {
    // Walking the table rather than the selection fixes the channel order and adds each kind at
    // most once, however the codes were given.
    for (const SelectRow& row : kSelectOrder)
      if (selection.contains(row.code)) add(out, row.kind, model);
    return out;
  }
  // An unknown mode ends with an empty list. For TZA-W352, which has no colour sensor,
  // TZA_FrameModeXYZAmpColorOverlay yields X, Y, Z and amplitude.
  if (const ModeRow* row = findMode(mode))
    for (ChannelKind k : row->kinds) add(out, k, model);
  return out;
}

}  // namespace tzasim
