// Settings read back what was written, within the limits of the device type.
#include <cmath>
#include <limits>

#include "TzaSimTestSupport.h"

using namespace tzasim_test;

// Gives each test an open handle on a single camera whose limits the cases below rely on, such as
// 60 frames per second as the highest rate.
class TzaSimSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    configure("bus=usb,type=0x0201");  // TZA-Q160, at most 60 fps, no colour
    h_ = openCamera();
  }
  Handle h_;
};

TEST_F(TzaSimSettings, DefaultsOfACamera) {
  // The starting values all differ from the expected defaults, for example offset 1 against 0 and
  // mode 99, so a getter that reports success without writing is caught.
  float fps = 0, offset = 1;
  uint32_t integration = 0, modulation = 0, mode = 99;
  ASSERT_EQ(TZAgetFrameRate(h_, &fps), TZA_StatusOk);
  ASSERT_EQ(TZAgetIntegrationTime(h_, &integration), TZA_StatusOk);
  ASSERT_EQ(TZAgetModulationFrequency(h_, &modulation), TZA_StatusOk);
  ASSERT_EQ(TZAgetGlobalOffset(h_, &offset), TZA_StatusOk);
  ASSERT_EQ(TZAgetFrameMode(h_, &mode), TZA_StatusOk);
  EXPECT_EQ(fps, 30.0f);
  EXPECT_EQ(integration, 1000u);
  EXPECT_EQ(modulation, 24000000u);
  EXPECT_EQ(offset, 0.0f);
  EXPECT_EQ(mode, TZA_FrameModeDistAmp);
  EXPECT_EQ(TZAgetFrameRate(h_, nullptr), TZA_StatusInvalidParameter);
}

// One table drives settings of different types by passing every value as a float. The integers
// used convert exactly: 30000000 lies above 2^24 but is 128 times 234375, so it still fits a
// float's 24-bit significand and EXPECT_EQ can compare it directly.
TEST_F(TzaSimSettings, WrittenValuesReadBackAndRefusedOnesLeaveTheOldValue) {
  struct Case {
    const char* what;
    TZA_Status (*set)(TZA_Handle, float);
    float (*get)(TZA_Handle);
    float value;
    TZA_Status expected;
  };
  // clang-format off
  auto fps = [](TZA_Handle h) { float v = 0; TZAgetFrameRate(h, &v); return v; };
  // These lambdas capture nothing, so they convert to the plain function pointers in Case and can
  // stand beside library functions such as TZAsetFrameRate.
  auto offset = [](TZA_Handle h) { float v = 0; TZAgetGlobalOffset(h, &v); return v; };
  auto integration = [](TZA_Handle h) { uint32_t v = 0; TZAgetIntegrationTime(h, &v); return float(v); };
  auto modulation = [](TZA_Handle h) { uint32_t v = 0; TZAgetModulationFrequency(h, &v); return float(v); };
  auto mode = [](TZA_Handle h) { uint32_t v = 0; TZAgetFrameMode(h, &v); return float(v); };
  // clang-format on
  auto setIntegration = [](TZA_Handle h, float v) { return TZAsetIntegrationTime(h, uint32_t(v)); };
  auto setModulation = [](TZA_Handle h, float v) { return TZAsetModulationFrequency(h, uint32_t(v)); };
  auto setMode = [](TZA_Handle h, float v) { return TZAsetFrameMode(h, uint32_t(v)); };
  // Comparisons such as less-than and greater-than are false for NaN, so a check that merely looks
  // for values below the minimum or above the maximum would let it through.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"frame rate", TZAsetFrameRate, fps, 12.5f, TZA_StatusOk},
      {"frame rate at the device's limit", TZAsetFrameRate, fps, 60.0f, TZA_StatusOk},
      {"frame rate above it", TZAsetFrameRate, fps, 61.0f, TZA_StatusOutOfRange},
      {"frame rate zero", TZAsetFrameRate, fps, 0.0f, TZA_StatusOutOfRange},
      {"frame rate NaN", TZAsetFrameRate, fps, nan, TZA_StatusOutOfRange},
      {"integration time", setIntegration, integration, 250, TZA_StatusOk},
      {"integration time zero", setIntegration, integration, 0, TZA_StatusOutOfRange},
      {"integration time too long", setIntegration, integration, 4001, TZA_StatusOutOfRange},
      {"modulation frequency", setModulation, modulation, 30000000, TZA_StatusOk},
      {"modulation frequency too low", setModulation, modulation, 1000, TZA_StatusOutOfRange},
      {"global offset", TZAsetGlobalOffset, offset, -42.5f, TZA_StatusOk},
      {"global offset far off", TZAsetGlobalOffset, offset, 20000.0f, TZA_StatusOutOfRange},
      {"frame mode", setMode, mode, TZA_FrameModeXYZ, TZA_StatusOk},
      {"frame mode that does not exist", setMode, mode, 8, TZA_StatusInvalidParameter},
      {"frame mode with colour on a camera without it", setMode, mode, TZA_FrameModeDistColor, TZA_StatusOk},
      {"channel-selection frame mode", setMode, mode, TZA_FrameModeChannelSelection, TZA_StatusOk},
  };
  // The cases share one handle and their order matters, because a refused write must leave what
  // the last accepted one stored. Frame rate 61 is refused and 60 from the row before must remain;
  // integration time 4001 is refused and 250 must remain.
  for (const Case& k : cases) {
    const float before = k.get(h_);
    EXPECT_EQ(k.set(h_, k.value), k.expected) << k.what;
    if (k.expected == TZA_StatusOk)
      EXPECT_EQ(k.get(h_), k.value) << k.what;
    else
      EXPECT_EQ(k.get(h_), before) << k.what;
  }
}

// A mode is refused when the device has none of its channels. Having some is enough: this
// colour-only camera takes the distance and colour mode, and so does the camera without colour in
// the table above.
TEST(TzaSimSettingsOfDevices, ModesWithoutAnyChannelOfTheDeviceAreRefused) {
  configure("bus=usb,type=0x0601");  // colour only
  Handle h = openCamera();
  EXPECT_EQ(TZAsetFrameMode(h, TZA_FrameModeDistAmp), TZA_StatusNotAvailable);
  EXPECT_EQ(TZAsetFrameMode(h, TZA_FrameModeDistColor), TZA_StatusOk);
  float fps = 0;
  ASSERT_EQ(TZAgetFrameRate(h, &fps), TZA_StatusOk);
  // The other camera starts at 30 frames per second, which would be beyond this one, so the
  // default has to respect the device's limit.
  EXPECT_EQ(fps, 5.0f) << "its sensor's limit";
}

TEST_F(TzaSimSettings, ChannelSelectionIsAListOfUpToEightCodes) {
  int32_t codes[TZA_CHANNEL_SELECTION_MAX] = {};
  // Goes in as the capacity of codes and comes back as the number of entries.
  uint32_t count = TZA_CHANNEL_SELECTION_MAX;
  ASSERT_EQ(TZAgetChannelSelection(h_, codes, &count), TZA_StatusOk);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(codes[0], TZA_ChannelSelectDistance);
  EXPECT_EQ(codes[1], TZA_ChannelSelectAmplitude);

  // The codes are deliberately out of numeric order, with 0 in the middle, so the read-back shows
  // that the order is kept and that 0 is an ordinary entry and not an end mark.
  const int32_t full[8] = {1, 2, 3, 4, 5, 0, 9, 13};
  ASSERT_EQ(TZAsetChannelSelection(h_, full, 8), TZA_StatusOk);
  // The previous call left 2 here. Without resetting it, the buffer would count as too small for
  // eight entries.
  count = 8;
  ASSERT_EQ(TZAgetChannelSelection(h_, codes, &count), TZA_StatusOk);
  EXPECT_EQ(count, 8u);
  EXPECT_EQ(std::vector<int32_t>(codes, codes + 8), std::vector<int32_t>(full, full + 8));

  const int32_t nine[9] = {1, 2, 3, 4, 5, 6, 9, 10, 11};
  EXPECT_EQ(TZAsetChannelSelection(h_, nine, 9), TZA_StatusInvalidParameter);
  // Code 13 was accepted above and 14 is not. The valid first entry does not save the list.
  const int32_t bad[2] = {1, 14};
  EXPECT_EQ(TZAsetChannelSelection(h_, bad, 2), TZA_StatusInvalidParameter);
  const int32_t negative[1] = {-1};
  EXPECT_EQ(TZAsetChannelSelection(h_, negative, 1), TZA_StatusInvalidParameter);
  EXPECT_EQ(TZAsetChannelSelection(h_, nullptr, 3), TZA_StatusInvalidParameter);

  count = 4;  // too small for the 8 entries
  EXPECT_EQ(TZAgetChannelSelection(h_, codes, &count), TZA_StatusInvalidBuffer);
  EXPECT_EQ(count, 8u) << "tells the size it needs";
  EXPECT_EQ(TZAgetChannelSelection(h_, codes, nullptr), TZA_StatusInvalidParameter);
}

// Three refusals are told apart: a known parameter with a bad value is out of range, a known one
// that does not apply to a live camera is not available, and an unknown number is an invalid id.
TEST_F(TzaSimSettings, LibraryParameters) {
  float v = -1;
  ASSERT_EQ(TZAsetLibParam(h_, TZA_LibParamLogLevel, 2.0f), TZA_StatusOk);
  ASSERT_EQ(TZAgetLibParam(h_, TZA_LibParamLogLevel, &v), TZA_StatusOk);
  EXPECT_EQ(v, 2.0f);
  EXPECT_EQ(TZAsetLibParam(h_, TZA_LibParamLogLevel, 9.0f), TZA_StatusOutOfRange);
  ASSERT_EQ(TZAsetLibParam(h_, TZA_LibParamUnpaced, 1.0f), TZA_StatusOk);
  ASSERT_EQ(TZAgetLibParam(h_, TZA_LibParamUnpaced, &v), TZA_StatusOk);
  EXPECT_EQ(v, 1.0f);
  // Playback parameters belong to stream files.
  EXPECT_EQ(TZAsetLibParam(h_, TZA_LibParamPlaybackContinuous, 1.0f), TZA_StatusNotAvailable);
  EXPECT_EQ(TZAgetLibParam(h_, TZA_LibParamPlaybackSingleStep, &v), TZA_StatusNotAvailable);
  EXPECT_EQ(TZAsetLibParam(h_, 12345, 1.0f), TZA_StatusInvalidId);
  EXPECT_EQ(TZAgetLibParam(h_, 12345, &v), TZA_StatusInvalidId);
  EXPECT_EQ(TZAgetLibParam(h_, TZA_LibParamUnpaced, nullptr), TZA_StatusInvalidParameter);
}

// The first handle is closed at the end of its scope, so the value must be kept by the simulated
// camera and not by the handle. No call to store settings in the camera is needed, and 777 cannot
// be mistaken for the default of 1000.
TEST(TzaSimSettingsPersistence, SettingsStayWithTheCameraAcrossReopen) {
  configure("bus=usb,type=0x0201");
  {
    Handle h = openCamera();
    ASSERT_EQ(TZAsetIntegrationTime(h, 777), TZA_StatusOk);
  }
  Handle h = openCamera();
  uint32_t integration = 0;
  ASSERT_EQ(TZAgetIntegrationTime(h, &integration), TZA_StatusOk);
  EXPECT_EQ(integration, 777u);
}
