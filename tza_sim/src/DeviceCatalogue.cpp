/*
 * Holds the constant table of camera models and finds a row by its device type.
 */
#include "DeviceCatalogue.h"

#include "TzaCamLib.h"

namespace tzasim {
namespace {

// Values are matched to the DeviceModel fields by position, so a new field there shifts the
// columns here. A 0 x 0 size means the sensor is absent: TZA-C26 has no depth sensor, so its
// default mode must include colour or its frames would have no channels.
constexpr DeviceModel kCatalogue[] = {
    {TZA_DeviceTypeS8, "TZA-S8", 8, 8, 0, 0, 0, 0, 100.0f, TZA_FrameModeDistAmp},
    {TZA_DeviceTypeQ160, "TZA-Q160", 160, 120, 0, 0, 0, 0, 60.0f, TZA_FrameModeDistAmp},
    {TZA_DeviceTypeQ320, "TZA-Q320", 320, 240, 0, 0, 0, 0, 50.0f, TZA_FrameModeDistAmp},
    {TZA_DeviceTypeQ320C, "TZA-Q320C", 320, 240, 1920, 1080, TZA_DataFormatYuv444, 3, 30.0f, TZA_FrameModeDistAmp},
    {TZA_DeviceTypeW352, "TZA-W352", 352, 287, 0, 0, 0, 0, 45.0f, TZA_FrameModeDistAmp},
    {TZA_DeviceTypeV640, "TZA-V640", 640, 480, 0, 0, 0, 0, 30.0f, TZA_FrameModeDistAmp},
    {TZA_DeviceTypeV640C, "TZA-V640C", 640, 480, 1920, 1080, TZA_DataFormatYuv444, 3, 30.0f, TZA_FrameModeDistAmp},
    {TZA_DeviceTypeC26, "TZA-C26", 0, 0, 6240, 4192, TZA_DataFormatYuv422, 2, 5.0f, TZA_FrameModeDistAmpColor},
    {TZA_DeviceTypePrototype, "TZA-PROTO", 224, 172, 0, 0, 0, 0, 30.0f, TZA_FrameModeDistAmp},
};

}  // namespace

// The result points into the static table: it stays valid for good and must not be freed.
const DeviceModel* findDeviceModel(uint32_t type) {
  for (const DeviceModel& m : kCatalogue)
    if (m.type == type) return &m;
  return nullptr;
}

}  // namespace tzasim
