// The open configuration: initialiser defaults, and configurations TZAopen refuses.
#include <functional>

#include "TzaSimTestSupport.h"

using namespace tzasim_test;

// Each struct is filled with 0xAB before its initialiser runs, so a checked field that the
// initialiser left alone would still hold that pattern and fail. Starting from zeroed memory would
// hide such a gap in the null and zero defaults.
TEST(TzaSimOpenConfig, InitialisersSetDefaultsOverEveryByte) {
  TZA_Config c;
  std::memset(&c, 0xAB, sizeof c);
  ASSERT_EQ(TZAinitConfig(&c), TZA_StatusOk);
  // TZAopen relies on this value: the table below sets recordSize to 0 and gets
  // TZA_StatusInvalidParameter.
  EXPECT_EQ(c.recordSize, sizeof c);
  EXPECT_EQ(c.deviceKind, TZA_DeviceKindCamera);
  EXPECT_EQ(c.accessMode, TZA_AccessFull);
  EXPECT_EQ(c.layoutRevision, 1u);
  EXPECT_EQ(c.address, nullptr);
  EXPECT_EQ(c.fileName, nullptr);
  EXPECT_EQ(c.reconnect, 0);
  EXPECT_EQ(c.reserved141[0], 0);

  TZA_DiscoveryConfig d;
  std::memset(&d, 0xAB, sizeof d);
  ASSERT_EQ(TZAinitDiscoveryConfig(&d), TZA_StatusOk);
  EXPECT_EQ(d.interfaceKind, TZA_InterfaceNetwork);
  EXPECT_EQ(d.callbackPort, 11004);
  EXPECT_EQ(d.localAddress, nullptr);

  TZA_GrabbingConfig g;
  std::memset(&g, 0xAB, sizeof g);
  ASSERT_EQ(TZAinitGrabbingConfig(&g), TZA_StatusOk);
  EXPECT_EQ(g.fileName, nullptr);
  EXPECT_EQ(g.maxFrames, 0u);

  EXPECT_EQ(TZAinitConfig(nullptr), TZA_StatusInvalidParameter);
  EXPECT_EQ(TZAinitDiscoveryConfig(nullptr), TZA_StatusInvalidParameter);
  EXPECT_EQ(TZAinitGrabbingConfig(nullptr), TZA_StatusInvalidParameter);
}

// Every case edits a fresh cameraConfig(), so a refusal can be traced to that one edit and nothing
// carries over from the case before.
TEST(TzaSimOpenConfig, RefusedConfigurations) {
  configure(kSmallCameras);
  // Static storage lets the captureless lambdas below name these arrays, and keeps the pointers
  // they store in the configuration valid during TZAopen.
  static const uint8_t unknownAddress[4] = {10, 9, 8, 7};
  static const uint8_t netAddress[4] = {192, 168, 1, 42};
  struct Case {
    const char* what;
    std::function<void(TZA_Config&)> edit;
    TZA_Status expected;
  };
  const Case cases[] = {
      {"not initialised", [](TZA_Config& c) { c.recordSize = 0; }, TZA_StatusInvalidParameter},
      {"unknown layout revision", [](TZA_Config& c) { c.layoutRevision = 2; }, TZA_StatusInvalidParameter},
      {"no access mode", [](TZA_Config& c) { c.accessMode = 0; }, TZA_StatusInvalidParameter},
      {"unknown access bits", [](TZA_Config& c) { c.accessMode = 0x8; }, TZA_StatusInvalidParameter},
      {"device kind this library does not drive", [](TZA_Config& c) { c.deviceKind = 3; }, TZA_StatusNotImplemented},
      {"stream file without a name", [](TZA_Config& c) { c.deviceKind = TZA_DeviceKindStreamFile; },
       TZA_StatusInvalidParameter},
      {"missing stream file",
       [](TZA_Config& c) {
         c.deviceKind = TZA_DeviceKindStreamFile;
         c.fileName = "/nonexistent/none.vlkstream";
       },
       TZA_StatusNotAvailable},
      {"a directory as stream file",
       [](TZA_Config& c) {
         c.deviceKind = TZA_DeviceKindStreamFile;
         c.fileName = "/tmp";
       },
       TZA_StatusNotAvailable},
      {"address length other than 4",
       [](TZA_Config& c) {
         c.address = netAddress;
         // The control-port case below uses the same address with length 4, so the length is what
         // gets this one refused.
         c.addressLength = 6;
       },
       TZA_StatusInvalidParameter},
      {"no camera at the address",
       [](TZA_Config& c) {
         c.address = unknownAddress;
         c.addressLength = 4;
       },
       TZA_StatusNotAvailable},
      {"camera at the address, other control port",
       [](TZA_Config& c) {
         c.address = netAddress;
         c.addressLength = 4;
         // Address and length are right here. A matching address is not enough when the control
         // port differs.
         c.controlPort = 1;
       },
       TZA_StatusNotAvailable},
  };
  for (const Case& k : cases) {
    TZA_Config c = cameraConfig();
    k.edit(c);
    TZA_Handle h = nullptr;
    EXPECT_EQ(TZAopen(&c, &h), k.expected) << k.what;
    // A refused open must leave the handle null, so callers can test it without looking at the
    // status.
    EXPECT_EQ(h, nullptr) << k.what;
  }
  EXPECT_EQ(TZAopen(nullptr, nullptr), TZA_StatusInvalidParameter);
  // Checked after all refusals, so a handle leaked on any of those error paths would show up here.
  EXPECT_EQ(live().handles, 0u);
}

// With no address set, two USB cameras leave no single choice. A lone network camera does not
// count as a candidate, so that setup reports nothing available instead of opening it.
TEST(TzaSimOpenConfig, OpenWithoutAddressNeedsExactlyOneUsbCamera) {
  configure("bus=usb,type=0x0101;bus=usb,type=0x0101");
  TZA_Config c = cameraConfig();
  TZA_Handle h = nullptr;
  EXPECT_EQ(TZAopen(&c, &h), TZA_StatusAmbiguous);

  configure("bus=net,type=0x0101");
  EXPECT_EQ(TZAopen(&c, &h), TZA_StatusNotAvailable);
}
