// Maintenance commands: the stored configuration, reset and the factory defaults.
#include "TzaSimTestSupport.h"

using namespace tzasim_test;

namespace {

// Checks what a reset brings back: the stored configuration if there is one, otherwise the factory
// values given to configure. The tests change settings and registers, store or restore them, and
// read them back after TZAsendReset. Storing and restoring leave the running values alone; the
// reset is what loads them.
uint32_t integration(TZA_Handle h) {
  uint32_t v = 0;
  EXPECT_EQ(TZAgetIntegrationTime(h, &v), TZA_StatusOk);
  return v;
}

uint32_t reg(TZA_Handle h, uint32_t address) {
  uint32_t v = 0;
  EXPECT_EQ(TZAreadRegister(h, address, &v, nullptr), TZA_StatusOk);
  return v;
}

void setReg(TZA_Handle h, uint32_t address, uint32_t v) {
  ASSERT_EQ(TZAwriteRegister(h, address, &v, nullptr), TZA_StatusOk);
}

}  // namespace

TEST(TzaSimMaintenance, ResetLoadsTheStoredConfigurationElseTheFactoryOne) {
  configure("bus=usb,type=0x0201,integration=1000");
  Handle h = openCamera();
  ASSERT_EQ(TZAsetIntegrationTime(h, 500), TZA_StatusOk);
  // 0x200 is a plain storage register. It shows that a reset covers the register file as well as
  // the named settings.
  setReg(h, 0x200, 42);
  ASSERT_EQ(TZAsendReset(h), TZA_StatusOk);
  EXPECT_EQ(integration(h), 1000u) << "nothing stored: factory values";
  EXPECT_EQ(reg(h, 0x200), 0u);

  ASSERT_EQ(TZAsetIntegrationTime(h, 500), TZA_StatusOk);
  setReg(h, 0x200, 42);
  ASSERT_EQ(TZAwriteCurrentConfigToNvm(h), TZA_StatusOk);
  // Changed after storing, so the reset has to return the stored 500 and neither this 700 nor the
  // factory 1000.
  ASSERT_EQ(TZAsetIntegrationTime(h, 700), TZA_StatusOk);
  ASSERT_EQ(TZAsendReset(h), TZA_StatusOk);
  EXPECT_EQ(integration(h), 500u) << "the stored values";
  EXPECT_EQ(reg(h, 0x200), 42u);

  ASSERT_EQ(TZArestoreDefaultConfig(h), TZA_StatusOk);
  EXPECT_EQ(integration(h), 500u) << "takes effect at the next reset";
  ASSERT_EQ(TZAsendReset(h), TZA_StatusOk);
  EXPECT_EQ(integration(h), 1000u);
  EXPECT_EQ(reg(h, 0x200), 0u);
}

TEST(TzaSimMaintenance, ResetRestartsTheSensorAndDropsAPendingTrigger) {
  configure("bus=usb,type=0x0101,unpaced=1");
  Handle h = openCamera();
  Frame f;
  for (int i = 0; i < 10; ++i) ASSERT_EQ(fetch(h, f), TZA_StatusOk);
  // Ten unpaced frames starting from 0 or later end at 9 or more, so the 0 seen after the reset
  // can only come from a restart.
  EXPECT_GE(f->frameCounter, 9u);
  setReg(h, TZA_REG_CONTROL, TZA_REG_CONTROL_TRIGGER);  // single-frame, trigger pending
  // Stored while the trigger is still pending, so the stored control value could bring the trigger
  // back if the reset did not drop it.
  ASSERT_EQ(TZAwriteCurrentConfigToNvm(h), TZA_StatusOk);
  ASSERT_EQ(TZAsendReset(h), TZA_StatusOk);
  EXPECT_EQ(reg(h, TZA_REG_CONTROL), 0u) << "single-frame mode kept, trigger gone";
  setReg(h, TZA_REG_CONTROL, TZA_REG_CONTROL_CONTINUOUS);
  ASSERT_EQ(fetch(h, f), TZA_StatusOk);
  EXPECT_EQ(f->frameCounter, 0u);
  // Sensors keep their readings through a reset.
  ASSERT_EQ(TzaSimSetRegister(0, TZA_REG_TEMP_SENSOR, 5000), TZA_StatusOk);
  ASSERT_EQ(TZAsendReset(h), TZA_StatusOk);
  EXPECT_EQ(reg(h, TZA_REG_TEMP_SENSOR), 5000u);
}
