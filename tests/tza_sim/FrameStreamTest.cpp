// The frame stream: pacing, triggered frames, channel sets of the frame modes and
// the synthetic scene's content.
#include <algorithm>
#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "TzaSimTestSupport.h"

using namespace tzasim_test;

// Measures the simulated camera through its frames: when they arrive, which channels they carry
// and what the pixels hold. Each test sets up the simulated cameras with configure before it opens
// one, then changes settings, registers or the channel selection and looks at the next frame
// fetched. The frame counter serves as the clock, since it shows whether frames were skipped or
// held back. Tests that are not about timing run unpaced, so that no fetch has to sit out a frame
// period. Two tests leave a fetch waiting in a second thread while the main thread triggers a
// frame or closes the handle.
TEST(TzaSimFrameStream, PacedFramesFollowTheFrameRate) {
  configure("bus=usb,type=0x0101,fps=0.1");
  Handle h = openCamera();
  Frame f;
  ASSERT_EQ(fetch(h, f), TZA_StatusOk);  // the sensor has been running since power-on
  const uint32_t first = f->frameCounter;
  EXPECT_EQ(fetch(h, f, 50), TZA_StatusTimeout) << "the next frame is ten seconds away";

  // The frame period drops from ten seconds to 10 ms. The new rate has to apply to the frame
  // already being waited for, not just to the one after it.
  ASSERT_EQ(TZAsetFrameRate(h, 100.0f), TZA_StatusOk);
  uint32_t last = first;
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(fetch(h, f), TZA_StatusOk);
    // Greater is enough here: with a frame every 10 ms, a busy machine may miss one between two
    // fetches, so last + 1 would be too strict.
    EXPECT_GT(f->frameCounter, last);
    last = f->frameCounter;
  }
  // A reader that falls behind gets the newest frame; the counter shows the gap.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(fetch(h, f), TZA_StatusOk);
  // 100 ms at 100 fps is about ten frames, of which the test demands five. With last at 12, the
  // counter must have reached 17 or more.
  EXPECT_GE(f->frameCounter, last + 5);
}

TEST(TzaSimFrameStream, UnpacedFramesComeAtOnceWithoutGaps) {
  configure("bus=usb,type=0x0101,fps=1");
  // Pacing is switched off before the camera is opened, so the very first fetch can already do
  // without a timeout.
  ASSERT_EQ(TzaSimSetUnpaced(1), TZA_StatusOk);
  Handle h = openCamera();
  Frame f;
  // A timeout of 0 leaves no time to wait, so success means the frame was ready at the call,
  // although fps=1 would space frames a second apart.
  ASSERT_EQ(fetch(h, f, 0), TZA_StatusOk);
  const uint32_t first = f->frameCounter;
  for (uint32_t i = 1; i <= 50; ++i) {
    ASSERT_EQ(fetch(h, f, 0), TZA_StatusOk);
    // Unpaced, a frame is made for each fetch and none is skipped: if first is 7, the last round
    // must see 57.
    EXPECT_EQ(f->frameCounter, first + i);
  }
  // The switch was set through TzaSimSetUnpaced, not through this handle, yet the handle's library
  // parameter has to report it.
  float unpaced = 0;
  ASSERT_EQ(TZAgetLibParam(h, TZA_LibParamUnpaced, &unpaced), TZA_StatusOk);
  EXPECT_EQ(unpaced, 1.0f);
}

TEST(TzaSimFrameStream, SingleFrameModeDeliversOneFramePerTrigger) {
  configure("bus=usb,type=0x0101,continuous=0");
  Handle h = openCamera();
  Frame f;
  EXPECT_EQ(fetch(h, f, 30), TZA_StatusTimeout);
  // Read, then write back with the trigger bit added: writing the bit alone would clear every
  // other control bit.
  writeControl(h, readControl(h) | TZA_REG_CONTROL_TRIGGER);
  ASSERT_EQ(fetch(h, f), TZA_StatusOk);
  EXPECT_EQ(readControl(h) & TZA_REG_CONTROL_TRIGGER, 0u) << "cleared once the frame went out";
  EXPECT_EQ(fetch(h, f, 30), TZA_StatusTimeout);

  // A fetch already waiting is woken by the trigger.
  auto waiting = std::async(std::launch::async, [&] {
    // The thread fetches into its own frame, so it shares nothing but the handle with the main
    // thread.
    Frame g;
    return fetch(h, g, 10000);
  });
  // Gives the thread time to get into its fetch. If it is later than that, the trigger stays
  // pending and the fetch still succeeds, so a slow machine does not fail the test.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  writeControl(h, readControl(h) | TZA_REG_CONTROL_TRIGGER);
  // Five seconds is less than the fetch's own limit of ten, so a result by then comes from the
  // trigger and not from a timeout.
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(waiting.get(), TZA_StatusOk);

  // Back to continuous: frames flow without triggers.
  writeControl(h, TZA_REG_CONTROL_CONTINUOUS);
  EXPECT_EQ(fetch(h, f), TZA_StatusOk);
}

TEST(TzaSimFrameStream, ClosingTheHandleEndsAWaitingFetch) {
  configure("bus=usb,type=0x0101,continuous=0");
  TZA_Config c = cameraConfig();
  TZA_Handle h = nullptr;
  ASSERT_EQ(TZAopen(&c, &h), TZA_StatusOk);
  // The handle is captured by value because TZAclose is given the address of h; a reference would
  // have both threads use the same variable.
  auto waiting = std::async(std::launch::async, [h] {
    TZA_Frame* f = nullptr;
    return TZAgetFrame(h, &f, 20000);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(TZAclose(&h), TZA_StatusOk);
  // The fetch may wait 20 seconds, so an end within five shows that the close woke it. It then
  // reports an invalid parameter rather than a timeout, which lets a reader tell the two apart.
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(waiting.get(), TZA_StatusInvalidParameter);
}

TEST(TzaSimFrameStream, ChannelsOfEachFrameMode) {
  configure("bus=usb,type=0x0302,unpaced=1");  // TZA-Q320C: 320 x 240 ToF, 1920 x 1080 colour
  Handle h = openCamera();
  // These have to be constant expressions, as they also serve as case labels in the switch below.
  constexpr uint32_t D = TZA_ChannelIdDistance, A = TZA_ChannelIdAmplitude, X = TZA_ChannelIdX, Y = TZA_ChannelIdY,
                     Z = TZA_ChannelIdZ, C = TZA_ChannelIdConfidence, K = TZA_ChannelIdColor, R = TZA_ChannelIdRaw,
                     F = TZA_ChannelIdPixelFlags;
  // clang-format off
  const struct {
    uint32_t mode;
    std::vector<uint32_t> ids;
  } cases[] = {
      {TZA_FrameModeCurrentConfig, {D, A}}, {TZA_FrameModeDistAmp, {D, A}},
      {TZA_FrameModeZAmp, {Z, A}},          {TZA_FrameModeDistAmpFlags, {D, A, F}},
      {TZA_FrameModeXYZ, {X, Y, Z}},        {TZA_FrameModeXYZAmp, {X, Y, Z, A}},
      {TZA_FrameModeDistAmpColor, {D, A, K}}, {TZA_FrameModeXYZAmpFlags, {X, Y, Z, A, F}},
      {TZA_FrameModeIntensities, {R}},      {TZA_FrameModeDistColor, {D, K}},
      {TZA_FrameModeDistAmpBalance, {D, A, R}}, {TZA_FrameModeXYZColor, {X, Y, Z, K}},
      {TZA_FrameModeDist, {D}},             {TZA_FrameModeDistConfExt, {D, C}},
      {TZA_FrameModeAmp, {A}},              {TZA_FrameModeXYZConfColor, {X, Y, Z, C, K}},
      {TZA_FrameModeXYZAmpColorOverlay, {X, Y, Z, A, K, K}}, {TZA_FrameModeDistAmpConf, {D, A, C}},
  };
  // clang-format on
  for (const auto& k : cases) {
    // Every row runs through the same checks, so a failure message needs the mode to show which
    // row it came from.
    SCOPED_TRACE(k.mode);
    ASSERT_EQ(TZAsetFrameMode(h, k.mode), TZA_StatusOk);
    Frame f;
    // The first frame after the mode change must already follow the new mode; no frame of the old
    // one may come in between.
    ASSERT_EQ(fetch(h, f), TZA_StatusOk);
    EXPECT_EQ(f->frameMode, k.mode);
    // Comparing whole lists checks order, repeats and surplus channels at once, not just presence.
    EXPECT_EQ(channelIds(f.get()), k.ids);
    for (uint8_t i = 0; i < f->channelCount; ++i) {
      const TZA_Channel& c = *f->channels[i];
      // The starting values describe the ToF sensor and lens 1. The colour case replaces size and
      // lens, the others only set format and pixel size.
      uint32_t format = 0, pixelSize = 0, width = 320, height = 240, lens = 1;
      // clang-format off
      switch (c.id) {
        case D: case A: case R: case F: format = TZA_DataFormatUInt16, pixelSize = 2; break;
        case X: case Y: case Z: format = TZA_DataFormatSInt16, pixelSize = 2; break;
        case C: format = TZA_DataFormatUInt8, pixelSize = 1; break;
        case K: format = TZA_DataFormatYuv444, pixelSize = 3, width = 1920, height = 1080, lens = 2; break;
      }
      // clang-format on
      EXPECT_EQ(c.dataFormat, format) << c.id;
      EXPECT_EQ(c.pixelSize, pixelSize) << c.id;
      EXPECT_EQ(c.width, width) << c.id;
      EXPECT_EQ(c.height, height) << c.id;
      EXPECT_EQ(c.lensIndex, lens) << c.id;
      // Rows are packed without padding: distance takes 320 x 240 x 2 = 153600 bytes, colour 1920
      // x 1080 x 3 = 6220800.
      EXPECT_EQ(c.dataLength, width * height * pixelSize) << c.id;
      EXPECT_NE(c.data, nullptr);
    }
  }
  // The overlay comes before the colour image it belongs to: the flagged one is the image.
  ASSERT_EQ(TZAsetFrameMode(h, TZA_FrameModeXYZAmpColorOverlay), TZA_StatusOk);
  Frame f;
  ASSERT_EQ(fetch(h, f), TZA_StatusOk);
  // Both channels have the same id, format and size, so bit 0 of the flags is what tells a reader
  // which one is the image.
  EXPECT_EQ(findChannel(f.get(), K, 0)->flags & 1, 0u);
  EXPECT_EQ(findChannel(f.get(), K, 1)->flags & 1, 1u);
}

TEST(TzaSimFrameStream, ChannelSelectionModeSendsTheSelectedChannels) {
  configure("bus=usb,type=0x0302,unpaced=1");
  Handle h = openCamera();
  const int32_t codes[] = {TZA_ChannelSelectZ,        TZA_ChannelSelectColor0,    TZA_ChannelSelectDistance,
                           TZA_ChannelSelectOverlay0, TZA_ChannelSelectHeightMap, TZA_ChannelSelectColor1};
  ASSERT_EQ(TZAsetChannelSelection(h, codes, 6), TZA_StatusOk);
  ASSERT_EQ(TZAsetFrameMode(h, TZA_FrameModeChannelSelection), TZA_StatusOk);
  Frame f;
  ASSERT_EQ(fetch(h, f), TZA_StatusOk);
  // In the camera's order; channels no sensor of this camera has are left out.
  EXPECT_EQ(channelIds(f.get()),
            (std::vector<uint32_t>{TZA_ChannelIdDistance, TZA_ChannelIdZ, TZA_ChannelIdColor, TZA_ChannelIdColor}));
  EXPECT_EQ(f->channels[2]->flags & 1, 1u);
  EXPECT_EQ(f->channels[3]->flags & 1, 0u);

  ASSERT_EQ(TZAsetChannelSelection(h, nullptr, 0), TZA_StatusOk);
  ASSERT_EQ(fetch(h, f), TZA_StatusOk);
  EXPECT_EQ(f->channelCount, 0) << "nothing selected, nothing sent";
}

TEST(TzaSimFrameStream, ColourOnlyCameraSendsNoToFChannels) {
  configure("bus=usb,type=0x0601,unpaced=1");  // TZA-C26: 6240 x 4192, two bytes per pixel
  Handle h = openCamera();
  Frame f;
  ASSERT_EQ(fetch(h, f), TZA_StatusOk);
  // Stops the test if the list differs, since the lines below read channel 0 without checking that
  // it exists. No mode was set, so this is what the camera sends by default.
  ASSERT_EQ(channelIds(f.get()), std::vector<uint32_t>{TZA_ChannelIdColor});
  EXPECT_EQ(f->channels[0]->dataFormat, TZA_DataFormatYuv422);
  EXPECT_EQ(f->channels[0]->dataLength, 6240u * 4192u * 2u);
}

TEST(TzaSimFrameStream, SceneCarriesEverySpecialValueAndMoves) {
  configure("bus=usb,type=0x0201,unpaced=1");  // 160 x 120
  Handle h = openCamera();
  // The mode is switched before the selection is made, the other way round from the selection test
  // above; both orders have to work.
  ASSERT_EQ(TZAsetFrameMode(h, TZA_FrameModeChannelSelection), TZA_StatusOk);
  const int32_t codes[] = {TZA_ChannelSelectDistance, TZA_ChannelSelectAmplitude, TZA_ChannelSelectX,
                           TZA_ChannelSelectY, TZA_ChannelSelectZ};
  ASSERT_EQ(TZAsetChannelSelection(h, codes, 5), TZA_StatusOk);
  Frame f;
  ASSERT_EQ(fetch(h, f), TZA_StatusOk);
  const auto dist = samples<uint16_t>(findChannel(f.get(), TZA_ChannelIdDistance));
  const auto z = samples<int16_t>(findChannel(f.get(), TZA_ChannelIdZ));
  const auto x = samples<int16_t>(findChannel(f.get(), TZA_ChannelIdX));
  // Must stop the test on a mismatch: the loop at the end uses this size to index z as well.
  ASSERT_EQ(dist.size(), 160u * 120u);
  const std::set<uint16_t> d(dist.begin(), dist.end());
  // Values 0 to 9 in the distance channel are codes, not distances. One frame must hold each of
  // them, so that a reader's handling of all ten is exercised by any single frame.
  for (uint16_t code = 0; code <= 9; ++code) EXPECT_TRUE(d.count(code)) << "pixel code " << code;
  EXPECT_TRUE(d.count(0xFFFF)) << "saturated pixels";
  // More than half of the 19200 pixels must be plain distances, so the special values stay the
  // exception.
  EXPECT_GT(std::count_if(dist.begin(), dist.end(), [](uint16_t v) { return v > 1000 && v < 5000; }), 10000);
  const std::set<int16_t> zs(z.begin(), z.end());
  // The signed channels keep their ten codes at the bottom of the range, where they cannot be
  // mistaken for small coordinates.
  for (int code = -32768; code <= -32759; ++code) EXPECT_TRUE(zs.count(static_cast<int16_t>(code))) << code;
  EXPECT_TRUE(zs.count(32767));
  EXPECT_LT(*std::min_element(x.begin(), x.end()), -100) << "X is signed";
  // The same pixel in Z and distance: valid pixels agree on what they see.
  for (size_t i = 0; i < dist.size(); ++i) {
    if (dist[i] > 9 && dist[i] != 0xFFFF) {
      EXPECT_GT(z[i], 0);
      // Z is the part of the distance along the optical axis, so it can equal the distance but not
      // exceed it: a pixel at 3000 allows Z from 1 to 3000.
      EXPECT_LE(z[i], dist[i]);
    }
  }
  Frame next;
  ASSERT_EQ(fetch(h, next), TZA_StatusOk);
  EXPECT_NE(samples<uint16_t>(findChannel(next.get(), TZA_ChannelIdDistance)), dist) << "the scene moves";
}

TEST(TzaSimFrameStream, SceneReactsToTheSettings) {
  configure("bus=usb,type=0x0201,unpaced=1");
  Handle h = openCamera();
  // Every call fetches a new frame, so the samples reflect the setting made just before. ASSERT
  // macros cannot be used in a lambda that returns a value, hence EXPECT.
  auto grab = [&](uint32_t id) {
    Frame f;
    EXPECT_EQ(fetch(h, f), TZA_StatusOk);
    return samples<uint16_t>(findChannel(f.get(), id));
  };
  auto mean = [](const std::vector<uint16_t>& v) {
    double s = 0;
    for (uint16_t a : v) s += a;
    return s / v.size();
  };
  ASSERT_EQ(TZAsetIntegrationTime(h, 200), TZA_StatusOk);
  const double dim = mean(grab(TZA_ChannelIdAmplitude));
  ASSERT_EQ(TZAsetIntegrationTime(h, 2000), TZA_StatusOk);
  // Ten times the exposure must raise the mean more than threefold: a dim mean of 100 calls for
  // over 300.
  EXPECT_GT(mean(grab(TZA_ChannelIdAmplitude)), 3 * dim) << "longer exposure, brighter";

  // A corner of the wall that neither the ball nor the dark patch ever covers.
  const size_t corner = 2 * 160 + 158;
  const uint16_t before = grab(TZA_ChannelIdDistance)[corner];
  ASSERT_EQ(TZAsetGlobalOffset(h, 100.0f), TZA_StatusOk);
  // The offset is added to the measured distance: a corner read as 3000 must now lie between 2994
  // + 100 and 3006 + 100.
  EXPECT_NEAR(grab(TZA_ChannelIdDistance)[corner], before + 100, 6);

  // At 60 MHz the unambiguous range (2.5 m) ends in front of the wall.
  ASSERT_EQ(TZAsetModulationFrequency(h, 60000000), TZA_StatusOk);
  // Light goes there and back, so the range is c / (2 f). At the default 24 MHz that is about 6.2
  // m and the wall is inside it; beyond the range the pixel carries a code in place of a distance.
  EXPECT_EQ(grab(TZA_ChannelIdDistance)[corner], TZA_PixelCodeAmbiguous);
}

TEST(TzaSimFrameStream, ScriptedFramesAreStampedWhenTheyBecomeAvailable) {
  configure("bus=usb,type=0x0101,continuous=0;bus=usb,type=0x0101,continuous=0");
  const auto steadyNs = [] {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  };
  const uint16_t samples[4] = {1, 2, 3, 4};
  TzaSimScriptChannel channel{};
  channel.id = TZA_ChannelIdDistance;
  channel.width = 2;
  channel.height = 2;
  channel.dataFormat = TZA_DataFormatUInt16;
  channel.samples = samples;
  channel.sampleBytes = channel.dataLength = sizeof samples;

  uint64_t stamps[2] = {};
  for (uint64_t& stamp : stamps) {
    const uint64_t before = steadyNs();
    ASSERT_EQ(TzaSimScriptFrame(0, 7, &channel, 1), TZA_StatusOk);
    const uint64_t after = steadyNs();
    ASSERT_EQ(TzaSimGetScriptedFrameStamp(0, 7, &stamp), TZA_StatusOk);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
  }
  EXPECT_GT(stamps[1], stamps[0]) << "the newest frame with the counter";
  uint64_t stamp = 0;
  EXPECT_EQ(TzaSimGetScriptedFrameStamp(0, 8, &stamp), TZA_StatusNotAvailable);
  EXPECT_EQ(TzaSimGetScriptedFrameStamp(1, 7, &stamp), TZA_StatusNotAvailable) << "stamps are per camera";
  EXPECT_EQ(TzaSimGetScriptedFrameStamp(-1, 7, &stamp), TZA_StatusInvalidParameter);
  EXPECT_EQ(TzaSimGetScriptedFrameStamp(2, 7, &stamp), TZA_StatusInvalidParameter);
  EXPECT_EQ(TzaSimGetScriptedFrameStamp(0, 7, nullptr), TZA_StatusInvalidParameter);

  configure("bus=usb,type=0x0101,continuous=0");
  EXPECT_EQ(TzaSimGetScriptedFrameStamp(0, 7, &stamp), TZA_StatusNotAvailable) << "a new world forgets them";
}
