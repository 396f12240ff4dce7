// The register file of a camera.
#include "TzaSimTestSupport.h"

using namespace tzasim_test;

namespace {

// Reads and writes the camera's registers through an open handle and checks values, access rights
// and block transfers. Values given to configure must appear in the registers. The simulator can
// set registers that a handle may only read, which is how a test changes a temperature. For a
// block, count goes in as the number wanted and comes back as the number done, and what was done
// before a failure stays counted.
uint32_t readReg(TZA_Handle h, uint32_t address) {
  uint32_t v = 0xDEAD;
  EXPECT_EQ(TZAreadRegister(h, address, &v, nullptr), TZA_StatusOk) << address;
  return v;
}

}  // namespace

TEST(TzaSimRegisters, RegistersTheProducerReads) {
  configure("bus=usb,type=0x0201,serial=4711,version=2.3.1,temps=4250/3800/4575");
  Handle h = openCamera();
  EXPECT_EQ(readReg(h, TZA_REG_CONTROL), TZA_REG_CONTROL_CONTINUOUS);
  EXPECT_EQ(readReg(h, TZA_REG_TEMP_SENSOR), 4250u);
  EXPECT_EQ(readReg(h, TZA_REG_TEMP_MAINBOARD), 3800u);
  EXPECT_EQ(readReg(h, TZA_REG_TEMP_ILLUMINATION), 4575u);
  EXPECT_EQ(readReg(h, TZA_REG_VERSION_MAJOR), 2u);
  // Version 2.3.1 gives minor 3 in the low byte and patch 1 above it: 1 * 256 + 3 = 0x0103.
  EXPECT_EQ(readReg(h, TZA_REG_VERSION_MINOR_PATCH), 0x0103u) << "minor in bits 0-7, patch in 8-15";
  EXPECT_EQ(readReg(h, TZA_REG_DEVICE_TYPE), TZA_DeviceTypeQ160);
  EXPECT_EQ(readReg(h, TZA_REG_SERIAL), 4711u);

  // Set from the simulator's side for camera 0, while the handle is open; the next read must show
  // it without reopening.
  ASSERT_EQ(TzaSimSetRegister(0, TZA_REG_TEMP_SENSOR, 6110), TZA_StatusOk);
  EXPECT_EQ(readReg(h, TZA_REG_TEMP_SENSOR), 6110u);
}

TEST(TzaSimRegisters, WritesReadBackExceptReadOnlyAndOutOfRange) {
  configure("bus=usb,type=0x0201");
  Handle h = openCamera();
  // 0x0FFF is the last register and 0x1000 the first address past the end. Read-only registers
  // refuse with another status than addresses that do not exist.
  const struct {
    uint32_t address;
    TZA_Status expected;
  } cases[] = {
      {0x0002, TZA_StatusOk},
      {0x0FFF, TZA_StatusOk},
      {TZA_REG_CONTROL, TZA_StatusOk},
      {TZA_REG_MAP_VERSION, TZA_StatusAccessDenied},
      {TZA_REG_TEMP_SENSOR, TZA_StatusAccessDenied},
      {TZA_REG_TEMP_MAINBOARD, TZA_StatusAccessDenied},
      {TZA_REG_TEMP_ILLUMINATION, TZA_StatusAccessDenied},
      {TZA_REG_VERSION_MAJOR, TZA_StatusAccessDenied},
      {TZA_REG_VERSION_MINOR_PATCH, TZA_StatusAccessDenied},
      {0x1000, TZA_StatusInvalidParameter},
      {0xFFFFFFFF, TZA_StatusInvalidParameter},
  };
  for (const auto& k : cases) {
    uint32_t before = 0;
    // The status is ignored on purpose: for an address out of range this read fails too, which is
    // checked further down.
    TZAreadRegister(h, k.address, &before, nullptr);
    const uint32_t value = 0x11;
    EXPECT_EQ(TZAwriteRegister(h, k.address, &value, nullptr), k.expected) << std::hex << k.address;
    uint32_t after = 0;
    const TZA_Status read = TZAreadRegister(h, k.address, &after, nullptr);
    if (k.expected == TZA_StatusInvalidParameter) {
      EXPECT_EQ(read, TZA_StatusInvalidParameter);
    } else {
      // A refused write must leave the old value in place, not just report an error.
      EXPECT_EQ(after, k.expected == TZA_StatusOk ? value : before) << std::hex << k.address;
    }
  }
  EXPECT_EQ(TZAreadRegister(h, 2, nullptr, nullptr), TZA_StatusInvalidParameter);
}

TEST(TzaSimRegisters, BlockAccessStopsAtTheFirstFailure) {
  configure("bus=usb,type=0x0201");
  Handle h = openCamera();
  const uint32_t values[4] = {7, 8, 9, 10};
  // Null in place of a count means a single register, as in the tests above; here the count asks
  // for four.
  uint32_t count = 4;
  ASSERT_EQ(TZAwriteRegister(h, 0x100, values, &count), TZA_StatusOk);
  EXPECT_EQ(count, 4u);
  uint32_t back[4] = {};
  count = 4;
  ASSERT_EQ(TZAreadRegister(h, 0x100, back, &count), TZA_StatusOk);
  EXPECT_EQ(std::vector<uint32_t>(back, back + 4), std::vector<uint32_t>(values, values + 4));

  count = 4;  // 0x0FFE, 0x0FFF, then past the end
  EXPECT_EQ(TZAreadRegister(h, 0x0FFE, back, &count), TZA_StatusInvalidParameter);
  EXPECT_EQ(count, 2u);
  count = 3;  // 26 is storage, 27 (illumination temperature) is read-only
  EXPECT_EQ(TZAwriteRegister(h, 26, values, &count), TZA_StatusAccessDenied);
  // Only the first of the three was written: register 26 takes it, 27 refuses, and nothing after
  // 27 is tried.
  EXPECT_EQ(count, 1u);
}
