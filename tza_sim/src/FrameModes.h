// Which channels a frame carries: the fixed channel sets of the frame modes, or the
// channel-selection list in TZA_FrameModeChannelSelection, limited to what the
// device's sensors can deliver.
#pragma once

#include <cstdint>
#include <vector>

#include "Settings.h"

namespace tzasim {

struct DeviceModel;

enum class ChannelKind : uint8_t { Distance, Amplitude, X, Y, Z, Confidence, PixelFlags, Raw, Color, Overlay };

struct PlannedChannel {
  ChannelKind kind;
  uint8_t lens;  // 1 = ToF lens, 2 = first colour lens
};

bool isKnownFrameMode(uint32_t mode);

// False when a frame of this mode would carry nothing on this device. The channel
// selection mode always counts as usable: its channels may be chosen afterwards.
bool modeHasChannels(uint32_t mode, const ChannelSelection& selection, const DeviceModel& model);

// The channels in the order the camera sends them. `powerOnMode` stands in for
// TZA_FrameModeCurrentConfig.
std::vector<PlannedChannel> planChannels(uint32_t mode, const ChannelSelection& selection, const DeviceModel& model,
                                         uint32_t powerOnMode);

}  // namespace tzasim
