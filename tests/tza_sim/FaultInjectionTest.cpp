// Test control: injected failures, unplugged cameras and malformed camera data.
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "TzaSimTestSupport.h"

using namespace tzasim_test;

// Uses the simulator's test controls to make library calls fail, cameras vanish and data arrive
// malformed, then checks what a caller sees. Injected failures are armed per operation name and
// used up call by call. Unplugging acts on a camera, so handles already open on it notice, and
// whether they recover depends on the reconnect setting they were opened with. Malformations are a
// bit mask per camera that shapes later results while the calls still report success. Nearly all
// tests end or interleave with a normal call, to show that the fault is limited.
TEST(TzaSimFaultInjection, ArmedFailuresAnswerInsteadOfTheOperation) {
  configure(kSmallCameras);
  Handle h = openCamera();
  // Pairs an operation's name with a call to it, so one loop can treat operations with different
  // parameters alike.
  struct Case {
    const char* operation;
    std::function<TZA_Status()> call;
  };
  uint32_t u = 0;
  float f = 0;
  // clang-format off
  const Case cases[] = {
      {"TZAgetFrame", [&] { Frame fr; return fetch(h, fr); }},
      {"TZAsetIntegrationTime", [&] { return TZAsetIntegrationTime(h, 300); }},
      {"TZAgetFrameRate", [&] { return TZAgetFrameRate(h, &f); }},
      {"TZAreadRegister", [&] { return TZAreadRegister(h, TZA_REG_CONTROL, &u, nullptr); }},
      {"TZAsetLibParam", [&] { return TZAsetLibParam(h, TZA_LibParamLogLevel, 0.0f); }},
      {"TZAsendReset", [&] { return TZAsendReset(h); }},
      {"TZAgetVersion", [&] { return TZAgetVersion(&u, nullptr, nullptr, nullptr, 0, nullptr, 0); }},
      {"TZAinitConfig", [&] { TZA_Config c; return TZAinitConfig(&c); }},
  };
  // clang-format on
  const TZA_Status statuses[] = {TZA_StatusTimeout, TZA_StatusIoError, static_cast<TZA_Status>(7),
                                 TZA_StatusOutOfRange};
  for (const Case& k : cases) {
    for (TZA_Status s : statuses) {
      // Armed for two calls: the first and second return s, the third runs normally. That leaves
      // nothing armed for the next status.
      ASSERT_EQ(TzaSimFailNextCalls(k.operation, s, 2), TZA_StatusOk);
      EXPECT_EQ(k.call(), s) << k.operation;
      EXPECT_EQ(k.call(), s) << k.operation;
      EXPECT_EQ(k.call(), TZA_StatusOk) << k.operation << ": only the next two calls";
    }
  }
  EXPECT_EQ(TzaSimFailNextCalls("TZAnoSuchCall", TZA_StatusIoError, 1), TZA_StatusInvalidParameter);
  EXPECT_EQ(TzaSimFailNextCalls(nullptr, TZA_StatusIoError, 1), TZA_StatusInvalidParameter);
}

TEST(TzaSimFaultInjection, AnInjectedFailureHasNoEffect) {
  configure(kSmallCameras);
  Handle h = openCamera();
  ASSERT_EQ(TzaSimFailNextCalls("TZAsetIntegrationTime", TZA_StatusIoError, 1), TZA_StatusOk);
  EXPECT_EQ(TZAsetIntegrationTime(h, 300), TZA_StatusIoError);
  uint32_t v = 0;
  ASSERT_EQ(TZAgetIntegrationTime(h, &v), TZA_StatusOk);
  // Still 1000 rather than 300: the failed call did not reach the camera's setting.
  EXPECT_EQ(v, 1000u);

  ASSERT_EQ(TzaSimFailNextCalls("TZAopen", TZA_StatusTimeout, 1), TZA_StatusOk);
  TZA_Config c = cameraConfig(&kNetAddress);
  TZA_Handle other = nullptr;
  EXPECT_EQ(TZAopen(&c, &other), TZA_StatusTimeout);
  EXPECT_EQ(other, nullptr);
  // The one live handle is h; the failed open created none.
  EXPECT_EQ(live().handles, 1u);

  // TZAisConnected answers only with 0 or 1 here, so the injected status itself cannot be seen.
  ASSERT_EQ(TzaSimFailNextCalls("TZAisConnected", TZA_StatusIoError, 1), TZA_StatusOk);
  EXPECT_EQ(TZAisConnected(h), 0) << "an armed failure looks like a lost connection";
  EXPECT_EQ(TZAisConnected(h), 1);

  // Cancelled before it fires.
  ASSERT_EQ(TzaSimFailNextCalls("TZAsendReset", TZA_StatusIoError, 3), TZA_StatusOk);
  // Arming the same operation again replaces the earlier count, so 0 cancels all three pending
  // failures.
  ASSERT_EQ(TzaSimFailNextCalls("TZAsendReset", TZA_StatusIoError, 0), TZA_StatusOk);
  EXPECT_EQ(TZAsendReset(h), TZA_StatusOk);
}

TEST(TzaSimUnplugged, OperationsFailUntilTheCameraIsBack) {
  configure(kSmallCameras);
  Handle resuming = openCamera();  // opened with reconnect = 1
  TZA_Config c = cameraConfig(&kNetAddress);
  c.reconnect = 0;
  Handle lost;
  ASSERT_EQ(TZAopen(&c, lost.out()), TZA_StatusOk);

  // Index -1 addresses all cameras, so both handles lose theirs.
  ASSERT_EQ(TzaSimSetConnected(-1, 0), TZA_StatusOk);
  for (TZA_Handle h : {resuming.get(), lost.get()}) {
    EXPECT_EQ(TZAisConnected(h), 0);
    Frame f;
    EXPECT_EQ(fetch(h, f, 0), TZA_StatusIoError);
    uint32_t v;
    EXPECT_EQ(TZAreadRegister(h, TZA_REG_CONTROL, &v, nullptr), TZA_StatusIoError);
  }
  TZA_Handle again = nullptr;
  // The USB camera is still held by resuming, yet the answer is that it is not available, not that
  // it is in use: an unplugged camera cannot be asked.
  c.address = kUsbAddress.data();
  EXPECT_EQ(TZAopen(&c, &again), TZA_StatusNotAvailable) << "nobody answers";

  ASSERT_EQ(TzaSimSetConnected(-1, 1), TZA_StatusOk);
  EXPECT_EQ(TZAisConnected(resuming), 1);
  Frame f;
  EXPECT_EQ(fetch(resuming, f), TZA_StatusOk);
  EXPECT_EQ(TZAisConnected(lost), 0) << "without reconnect the handle stays lost";
  EXPECT_EQ(fetch(lost, f, 0), TZA_StatusIoError);
  // The set has no camera with index 5.
  EXPECT_EQ(TzaSimSetConnected(5, 0), TZA_StatusInvalidParameter);
}

TEST(TzaSimUnplugged, AWaitingFetchLearnsAtOnce) {
  // Without continuous capture no frame arrives by itself, so the fetch below really waits.
  configure("bus=usb,type=0x0101,continuous=0");
  Handle h = openCamera();
  auto waiting = std::async(std::launch::async, [&] {
    Frame f;
    return fetch(h, f, 20000);
  });
  // Gives the other thread time to enter its wait before the camera is unplugged.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(TzaSimSetConnected(0, 0), TZA_StatusOk);
  // The 5 second limit is well below the fetch's own 20 seconds, so a ready result means that the
  // unplugging ended the wait and not the timeout.
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(waiting.get(), TZA_StatusIoError);
}

TEST(TzaSimMalformedData, FramesBentTheWayAFaultyCameraWould) {
  configure("bus=usb,type=0x0101,unpaced=1");  // 8 x 8, distance and amplitude
  Handle h = openCamera();
  struct Case {
    uint32_t mask;
    std::function<void(const TZA_Frame&)> check;
  };
  const Case cases[] = {
      {TzaSimMalformShortData,
       [](const TZA_Frame& f) {
         ASSERT_EQ(f.channelCount, 2);
         EXPECT_EQ(f.channels[0]->dataLength, 64u);  // half of 8 x 8 x 2
         EXPECT_EQ(f.channels[1]->dataLength, 128u);
       }},
      {TzaSimMalformZeroSizedChannel,
       [](const TZA_Frame& f) {
         ASSERT_EQ(f.channelCount, 4);
         EXPECT_EQ(f.channels[2]->width + f.channels[2]->height, 0);
         EXPECT_EQ(f.channels[3]->width, 0);
         EXPECT_EQ(f.channels[3]->height, 5);
         EXPECT_EQ(f.channels[3]->data, nullptr);
         EXPECT_EQ(f.channels[3]->dataLength, 0u);
       }},
      {TzaSimMalformUnknownChannelId,
       [](const TZA_Frame& f) {
         EXPECT_EQ(channelIds(&f),
                   (std::vector<uint32_t>{TZA_ChannelIdDistance, TZA_ChannelIdAmplitude, 0x40, 0x2000}));
       }},
      {TzaSimMalformManyChannels, [](const TZA_Frame& f) { EXPECT_EQ(f.channelCount, 40); }},
      {TzaSimMalformColorLength,
       [](const TZA_Frame& f) {
         const TZA_Channel* c = findChannel(&f, TZA_ChannelIdColor);
         ASSERT_NE(c, nullptr);
         EXPECT_EQ(c->dataFormat, TZA_DataFormatYuv444);
         EXPECT_NE(c->dataLength % 3, 0u);
       }},
      {TzaSimMalformEmptyFrame, [](const TZA_Frame& f) { EXPECT_EQ(f.channelCount, 0); }},
      {TzaSimMalformShortData | TzaSimMalformUnknownChannelId,
       [](const TZA_Frame& f) {
         EXPECT_EQ(f.channelCount, 4);
         EXPECT_EQ(f.channels[0]->dataLength, 64u);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mask);
    ASSERT_EQ(TzaSimSetMalformations(0, k.mask), TZA_StatusOk);
    Frame f;
    ASSERT_EQ(fetch(h, f), TZA_StatusOk);
    k.check(*f.get());
  }
  ASSERT_EQ(TzaSimSetMalformations(0, TzaSimMalformNone), TZA_StatusOk);
  Frame f;
  ASSERT_EQ(fetch(h, f), TZA_StatusOk);
  EXPECT_EQ(f->channelCount, 2);
  EXPECT_EQ(f->channels[0]->dataLength, 128u);
}

TEST(TzaSimMalformedData, ColourLengthOfARealColourChannel) {
  configure("bus=usb,type=0x0302,unpaced=1,mode=6");
  // Set before the camera is opened: the mask belongs to the camera, not to a handle.
  ASSERT_EQ(TzaSimSetMalformations(0, TzaSimMalformColorLength), TZA_StatusOk);
  Handle h = openCamera();
  Frame f;
  ASSERT_EQ(fetch(h, f), TZA_StatusOk);
  ASSERT_EQ(f->channelCount, 3);
  // One byte short of a full image: 1920 x 1080 x 3 = 6,220,800, less 1.
  EXPECT_EQ(findChannel(f.get(), TZA_ChannelIdColor)->dataLength, 1920u * 1080u * 3u - 1u);
}

TEST(TzaSimMalformedData, CountsAboveWhatTheCallerCanHold) {
  configure(kSmallCameras);
  ASSERT_EQ(TzaSimSetMalformations(-1, TzaSimMalformDiscoveryCount | TzaSimMalformSelectionCount), TZA_StatusOk);
  TZA_DiscoveryConfig d;
  TZAinitDiscoveryConfig(&d);
  d.interfaceKind = TZA_InterfaceUsb;
  TZA_DiscoveryHandle dh = nullptr;
  ASSERT_EQ(TZAstartDiscoveryEx(&d, &dh), TZA_StatusOk);
  TZA_DeviceInfo* records[256] = {};
  uint16_t count = 256;
  ASSERT_EQ(TZAstopDiscoveryEx(&dh, records, &count), TZA_StatusOk);
  EXPECT_EQ(count, 300) << "more than the array holds";
  EXPECT_NE(records[0], nullptr);
  EXPECT_EQ(records[1], nullptr) << "only the one real record was written";
  // Frees the single real record by hand, because a loop up to count would run past the 256 slots.
  TZAfreeDeviceInfo(records[0]);

  Handle h = openCamera();
  // One slot more than the capacity passed in n; the marker in it shows whether the library writes
  // too far.
  int32_t codes[TZA_CHANNEL_SELECTION_MAX + 1] = {};
  codes[TZA_CHANNEL_SELECTION_MAX] = 0x5A5A;
  uint32_t n = TZA_CHANNEL_SELECTION_MAX;
  ASSERT_EQ(TZAgetChannelSelection(h, codes, &n), TZA_StatusOk);
  // The reported count is inflated, so a caller must limit it to its own capacity before reading
  // codes.
  EXPECT_GT(n, 8u);
  EXPECT_EQ(codes[TZA_CHANNEL_SELECTION_MAX], 0x5A5A) << "nothing written past the capacity";
}
