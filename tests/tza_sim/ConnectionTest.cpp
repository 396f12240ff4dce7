// Opening and closing cameras: handles, control and probing access, device records.
#include "TzaSimTestSupport.h"

using namespace tzasim_test;

// Follows a handle from TZAopen to TZAclose and checks what the library answers before, during and
// after. Each test loads a camera set with configure, because that also ends handles left open
// earlier. Full access admits one handle per camera, while info access can be opened beside it but
// reaches only the device record. Closed handles are refused through a kept copy, since TZAclose
// nulls the caller's variable.
TEST(TzaSimConnection, OpenCloseAndStaleHandles) {
  configure(kSmallCameras);
  TZA_Config c = cameraConfig(&kNetAddress);
  TZA_Handle h = nullptr;
  ASSERT_EQ(TZAopen(&c, &h), TZA_StatusOk);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(TZAisConnected(h), 1);
  EXPECT_EQ(live().handles, 1u);

  TZA_Handle stale = h;
  ASSERT_EQ(TZAclose(&h), TZA_StatusOk);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(TZAclose(&stale), TZA_StatusInvalidParameter);
  EXPECT_EQ(TZAisConnected(stale), 0);
  uint32_t mode;
  EXPECT_EQ(TZAgetFrameMode(stale, &mode), TZA_StatusInvalidParameter);

  // A new handle never equals an old one, even for the same camera.
  ASSERT_EQ(TZAopen(&c, &h), TZA_StatusOk);
  EXPECT_NE(h, stale);
  EXPECT_EQ(TZAgetFrameMode(stale, &mode), TZA_StatusInvalidParameter);
  TZAclose(&h);
  EXPECT_EQ(live().handles, 0u);
}

TEST(TzaSimConnection, OneControllingHandlePerCameraProbesBeside) {
  configure(kSmallCameras);
  Handle first = openCamera(&kNetAddress);
  TZA_Config c = cameraConfig(&kNetAddress);
  TZA_Handle second = nullptr;
  // The camera already has its controlling handle, so a second full open is refused.
  EXPECT_EQ(TZAopen(&c, &second), TZA_StatusResourceInUse);

  c.accessMode = TZA_AccessInfo;
  Handle probe;
  ASSERT_EQ(TZAopen(&c, probe.out()), TZA_StatusOk);
  TZA_DeviceInfo* info = nullptr;
  ASSERT_EQ(TZAgetDeviceInfo(probe, &info), TZA_StatusOk);
  EXPECT_EQ(info->serialNumber, 22u);
  TZAfreeDeviceInfo(info);
  Frame f;
  EXPECT_EQ(fetch(probe, f, 0), TZA_StatusAccessDenied);
  uint32_t mode;
  EXPECT_EQ(TZAgetFrameMode(probe, &mode), TZA_StatusAccessDenied);

  // Control is free again once the controlling handle closes.
  first = Handle();
  // c still asks for info access, which would succeed even while control is taken. Only a full
  // open proves that control was released.
  c.accessMode = TZA_AccessFull;
  Handle again;
  EXPECT_EQ(TZAopen(&c, again.out()), TZA_StatusOk);
}

TEST(TzaSimConnection, DeviceInfoOfAnOpenCamera) {
  configure(kSmallCameras);
  Handle usb = openCamera();
  TZA_DeviceInfo* info = nullptr;
  ASSERT_EQ(TZAgetDeviceInfo(usb, &info), TZA_StatusOk);
  EXPECT_EQ(info->deviceType, TZA_DeviceTypeS8);
  EXPECT_STREQ(info->model, "TZA-S8");
  EXPECT_EQ(info->serialNumber, 11u);
  ASSERT_EQ(info->ipAddressLength, 4u);
  EXPECT_EQ(std::memcmp(info->ipAddress, kUsbAddress.data(), 4), 0);
  EXPECT_EQ(info->streamFileName, nullptr);
  // The record belongs to the caller until it is freed, so its fields are read before this call.
  EXPECT_EQ(TZAfreeDeviceInfo(info), TZA_StatusOk);
  EXPECT_EQ(TZAgetDeviceInfo(usb, nullptr), TZA_StatusInvalidParameter);
}

TEST(TzaSimConnection, ReconfiguringEndsEveryHandle) {
  configure(kSmallCameras);
  TZA_Handle h = nullptr;
  TZA_Config c = cameraConfig();
  ASSERT_EQ(TZAopen(&c, &h), TZA_StatusOk);
  // Loading the same cameras again is enough to end h; the camera set need not differ.
  configure(kSmallCameras);
  EXPECT_EQ(TZAisConnected(h), 0);
  EXPECT_EQ(TZAclose(&h), TZA_StatusInvalidParameter);
  // The count is zero although no close succeeded: the reconfiguration itself released the handle.
  EXPECT_EQ(live().handles, 0u);
}

TEST(TzaSimConnection, VersionOfTheLibrary) {
  // Starting at 9 makes the later check for 0 prove that the library wrote the value.
  uint32_t major = 0, minor = 0, nonFunctional = 9;
  char text[16], build[64];
  ASSERT_EQ(TZAgetVersion(&major, &minor, &nonFunctional, text, sizeof text, build, sizeof build), TZA_StatusOk);
  EXPECT_EQ(major, 3u);
  EXPECT_EQ(minor, 2u);
  EXPECT_EQ(nonFunctional, 0u);
  EXPECT_STREQ(text, "3.2.0");
  // Outputs the caller does not want may be null, with a size of 0 for the texts.
  EXPECT_EQ(TZAgetVersion(&major, nullptr, nullptr, nullptr, 0, nullptr, 0), TZA_StatusOk);
  char small[3];
  // "3.2.0" needs five characters and a terminating zero, six bytes in all, and the buffer has
  // three.
  EXPECT_EQ(TZAgetVersion(nullptr, nullptr, nullptr, small, sizeof small, nullptr, 0), TZA_StatusInvalidBuffer);
}
