// Builds the frames TZAgetFrame hands out: synthetic ones from a camera's settings
// and the scene, and replayed ones from a stream file.
#pragma once

#include <cstdint>

#include "Settings.h"
#include "StreamFormat.h"
#include "TzaCamLib.h"

namespace tzasim {

struct DeviceModel;

struct SyntheticFrameRequest {
  const DeviceModel* model = nullptr;
  CameraSettings settings;
  uint32_t powerOnMode = 0;
  uint64_t tick = 0;
  uint64_t timestampUs = 0;
  uint32_t seed = 0;
  uint32_t malformations = 0;  // TzaSimMalformation bits
};

// Both throw std::bad_alloc when memory runs out; nothing is left allocated then.
TZA_Frame* buildSyntheticFrame(const SyntheticFrameRequest& request);
TZA_Frame* buildRecordedFrame(const RecordedFrame& recorded, uint32_t counterOffset);

}  // namespace tzasim
