// The sensors behind each device type: what a camera of that type can send and how
// fast. Frame sizes follow from here, so the producer's payload estimate and the
// frames the simulated cameras send agree.
#pragma once

#include <cstdint>

namespace tzasim {

struct DeviceModel {
  uint32_t type;
  const char* model;
  uint16_t tofWidth;
  uint16_t tofHeight;
  uint16_t colorWidth;
  uint16_t colorHeight;
  uint32_t colorFormat;     // TZA_DataFormat of the colour channel
  uint32_t colorPixelSize;  // bytes per colour pixel
  float maxFrameRate;
  uint32_t defaultFrameMode;

  bool hasTof() const { return tofWidth != 0 && tofHeight != 0; }
  bool hasColor() const { return colorWidth != 0 && colorHeight != 0; }
};

// Null for a type the catalogue does not know.
const DeviceModel* findDeviceModel(uint32_t type);

}  // namespace tzasim
