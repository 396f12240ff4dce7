// A single-frame camera that clears its trigger bit some time after the triggered frame
// went out (TzaSimSetTriggerClearDelay): what a producer that triggers again meanwhile sees.
#include <chrono>

#include "TzaSimTestSupport.h"
#include "Watchdog.h"

using namespace tzasim_test;

namespace {

// Longer than any test runs: the bit stays set for the whole test.
constexpr uint32_t kForever = 60000;

}  // namespace

TEST(TzaSimTriggerClearDelay, TheBitStaysSetAfterItsFrameWithoutAskingForAnother) {
  configure("bus=usb,type=0x0101,continuous=0;bus=usb,type=0x0101,continuous=0,ip=169.254.8.2");
  ASSERT_EQ(TzaSimSetTriggerClearDelay(0, kForever), TZA_StatusOk);
  Handle h = openCamera(&kUsbAddress);
  writeControl(h, TZA_REG_CONTROL_TRIGGER);
  Frame f;
  ASSERT_EQ(fetch(h, f), TZA_StatusOk);
  EXPECT_EQ(readControl(h), TZA_REG_CONTROL_TRIGGER) << "still pending after its frame went out";
  EXPECT_EQ(fetch(h, f, 30), TZA_StatusTimeout) << "one frame per trigger";

  writeControl(h, readControl(h));
  EXPECT_EQ(fetch(h, f, 30), TZA_StatusTimeout) << "the bit written back as read is no new trigger";

  // Clearing the bit ends the wait; setting it again is a new trigger.
  writeControl(h, 0);
  writeControl(h, TZA_REG_CONTROL_TRIGGER);
  ASSERT_EQ(fetch(h, f), TZA_StatusOk);
  EXPECT_EQ(readControl(h), TZA_REG_CONTROL_TRIGGER);

  // A reset drops the pending trigger, and the next one brings a frame again.
  ASSERT_EQ(TZAsendReset(h), TZA_StatusOk);
  EXPECT_EQ(readControl(h), 0u);
  writeControl(h, TZA_REG_CONTROL_TRIGGER);
  ASSERT_EQ(fetch(h, f), TZA_StatusOk);

  // The other camera clears its bit at once, as before.
  const std::array<uint8_t, 4> second{169, 254, 8, 2};
  Handle other = openCamera(&second);
  writeControl(other, TZA_REG_CONTROL_TRIGGER);
  ASSERT_EQ(fetch(other, f), TZA_StatusOk);
  EXPECT_EQ(readControl(other), 0u);
}

TEST(TzaSimTriggerClearDelay, TheBitClearsOnceTheDelayPassed) {
  TestSupport::Watchdog watchdog;
  configure("bus=usb,type=0x0101,continuous=0");
  ASSERT_EQ(TzaSimSetTriggerClearDelay(0, 20), TZA_StatusOk);
  Handle h = openCamera();
  for (int round = 0; round < 2; ++round) {
    writeControl(h, TZA_REG_CONTROL_TRIGGER);
    Frame f;
    ASSERT_EQ(fetch(h, f), TZA_StatusOk);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return readControl(h) == 0; })) << "round " << round;
  }
}

TEST(TzaSimTriggerClearDelay, RefusesUnknownCamerasAndEndlessDelaysAndResetsWithTheWorld) {
  configure("bus=usb,type=0x0101,continuous=0");
  EXPECT_EQ(TzaSimSetTriggerClearDelay(1, 10), TZA_StatusInvalidParameter);
  EXPECT_EQ(TzaSimSetTriggerClearDelay(0, kForever + 1), TZA_StatusInvalidParameter);
  ASSERT_EQ(TzaSimSetTriggerClearDelay(-1, kForever), TZA_StatusOk);

  configure("bus=usb,type=0x0101,continuous=0");
  Handle h = openCamera();
  writeControl(h, TZA_REG_CONTROL_TRIGGER);
  Frame f;
  ASSERT_EQ(fetch(h, f), TZA_StatusOk);
  EXPECT_EQ(readControl(h), 0u) << "a new world clears at once";
}
