// The producer calls the library from its acquisition thread and from consumer
// threads at once, without a lock of its own. Run under ThreadSanitizer this is the
// check that the library is safe that way.
#include <atomic>
#include <chrono>
#include <thread>

#include "TzaSimTestSupport.h"

using namespace tzasim_test;

// Drives one library from several threads and then checks the live-object counters for leaks. In
// the first test a thread fetches, edits and frees frames while four others change settings,
// access registers, start recordings, and run discovery beside a second camera; they share one
// handle and a stop flag. The second test closes a handle while another thread is still using it.
// In both, the counters are read only after the threads are joined, since a running thread may
// still hold frames or records.
TEST(TzaSimConcurrency, AcquisitionAndControlThreadsShareAHandle) {
  configure("bus=usb,type=0x0201,unpaced=1;bus=net,type=0x0101,delay=0,unpaced=1");
  TempDir dir;
  const std::string path = dir.file("busy.vlkstream");
  Handle h = openCamera();
  std::atomic<bool> stop{false};
  std::atomic<int> frames{0};

  std::thread acquisition([&] {
    while (!stop.load()) {
      TZA_Frame* f = nullptr;
      // A failed fetch leaves no frame to free, so the loop goes back to test the stop flag.
      if (TZAgetFrame(h, &f, 100) != TZA_StatusOk) continue;
      if (f->channelCount > 1) {  // clean up like a receiver: drop the first channel
        TZA_Channel* first = f->channels[0];
        TZAfreeChannel(&first);
        // With three channels, slots 1 and 2 move to 0 and 1 and the count drops to 2.
        // TZAfreeFrame then never meets the channel that was already freed.
        for (uint8_t i = 1; i < f->channelCount; ++i) f->channels[i - 1] = f->channels[i];
        --f->channelCount;
      }
      TZAfreeFrame(&f);
      frames.fetch_add(1);
    }
  });
  std::vector<std::thread> consumers;
  consumers.emplace_back([&] {
    for (uint32_t i = 0; !stop.load(); ++i) {
      TZAsetIntegrationTime(h, 100 + i % 1000);
      TZAsetFrameMode(h, i % 2 ? TZA_FrameModeXYZAmp : TZA_FrameModeDistAmpFlags);
      const int32_t codes[] = {1, 5, 6};
      TZAsetChannelSelection(h, codes, 3);
      TZAsetFrameRate(h, 10.0f + i % 40);
    }
  });
  consumers.emplace_back([&] {
    for (uint32_t i = 0; !stop.load(); ++i) {
      uint32_t v = 0;
      TZAreadRegister(h, TZA_REG_TEMP_SENSOR, &v, nullptr);
      v = TZA_REG_CONTROL_CONTINUOUS | (i % 2 ? TZA_REG_CONTROL_TRIGGER : 0);
      TZAwriteRegister(h, TZA_REG_CONTROL, &v, nullptr);
      float p;
      TZAgetLibParam(h, TZA_LibParamLogLevel, &p);
      (void)TZAisConnected(h);
    }
  });
  consumers.emplace_back([&] {
    TZA_GrabbingConfig g;
    TZAinitGrabbingConfig(&g);
    // fileName only points into path, which stays valid because this thread is joined before the
    // test body ends.
    g.fileName = path.c_str();
    while (!stop.load()) {
      TZAstartGrabbing(h, &g);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      TZAstartGrabbing(h, nullptr);
    }
  });
  consumers.emplace_back([&] {  // discovery and a second camera beside the stream
    while (!stop.load()) {
      TZA_DiscoveryConfig d;
      TZAinitDiscoveryConfig(&d);
      d.interfaceKind = TZA_InterfaceUsb;
      TZA_DiscoveryHandle dh = nullptr;
      if (TZAstartDiscoveryEx(&d, &dh) == TZA_StatusOk) {
        TZA_DeviceInfo* r[256];
        uint16_t n = 256;
        if (TZAstopDiscoveryEx(&dh, r, &n) == TZA_StatusOk)
          for (uint16_t i = 0; i < n; ++i) TZAfreeDeviceInfo(r[i]);
      }
      Handle other = openCamera(&kNetAddress);
      // Declared after the handle, so the frame is destroyed before it. Both end with each pass,
      // which frees the camera for the next controlling open.
      Frame f;
      fetch(other, f, 0);
      // Index 1 is the network camera, the second in the configuration; the streaming USB camera
      // at index 0 stays plugged in.
      TzaSimSetConnected(1, 0);
      TzaSimSetConnected(1, 1);
    }
  });

  // A stalled stream ends the wait after 20 seconds and fails the frame count check instead of
  // hanging the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (frames.load() < 200 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stop.store(true);
  acquisition.join();
  for (auto& t : consumers) t.join();
  EXPECT_GE(frames.load(), 200);
  TZAstartGrabbing(h, nullptr);
  EXPECT_EQ(live().frames, 0u);
  EXPECT_EQ(live().channels, 0u);
  EXPECT_EQ(live().deviceInfos, 0u);
}

TEST(TzaSimConcurrency, CloseWhileOtherThreadsUseTheHandle) {
  configure("bus=usb,type=0x0101,unpaced=1");
  for (int round = 0; round < 20; ++round) {
    TZA_Config c = cameraConfig();
    TZA_Handle h = nullptr;
    ASSERT_EQ(TZAopen(&c, &h), TZA_StatusOk);
    std::atomic<bool> stop{false};
    // The handle is captured by value: TZAclose sets h to null, and the thread must keep using the
    // old value without reading a variable that is being written.
    std::thread user([&, h] {
      while (!stop.load()) {
        TZA_Frame* f = nullptr;
        if (TZAgetFrame(h, &f, 10) == TZA_StatusOk) TZAfreeFrame(&f);
        uint32_t v;
        TZAreadRegister(h, TZA_REG_CONTROL, &v, nullptr);
      }
    });
    // The short pause lets the thread get into its calls, so that the close lands among them; 20
    // rounds vary the timing.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(TZAclose(&h), TZA_StatusOk);
    stop.store(true);
    user.join();
  }
  EXPECT_EQ(live().frames, 0u);
  EXPECT_EQ(live().handles, 0u);
}
