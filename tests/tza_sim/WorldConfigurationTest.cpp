// Which cameras exist: the environment variables read at first use, and
// TzaSimConfigure with the same grammar.
#include <cstdlib>

#include "TzaSimTestSupport.h"

using namespace tzasim_test;

namespace {

// Runs one discovery on the given kind of interface and returns the device types in the order
// reported. A network discovery uses the first broadcast address and its local address; with none
// there is nothing to search, and the result is empty.
std::vector<uint32_t> discoveredTypes(uint32_t kind) {
  TZA_DiscoveryConfig d;
  TZAinitDiscoveryConfig(&d);
  d.interfaceKind = kind;
  std::vector<uint32_t> types;
  TZA_IPv4Addr *bc = nullptr, *lo = nullptr;
  uint32_t n = 0;
  TZAgetNetworkBroadcastAddrs(&bc, &lo, &n);
  if (kind == TZA_InterfaceNetwork) {
    if (n == 0) return types;
    d.broadcastAddress = bc[0].bytes;
    d.broadcastAddressLength = 4;
    d.localAddress = lo[0].bytes;
    d.localAddressLength = 4;
  }
  TZA_DiscoveryHandle h = nullptr;
  EXPECT_EQ(TZAstartDiscoveryEx(&d, &h), TZA_StatusOk);
  // Freed after the start call, because d points into these arrays.
  TZAfreeNetworkBroadcastAddrs(&bc, &lo, n);
  TZA_DeviceInfo* r[256];
  // Goes in as the room in r and comes back as the number of devices, each of which is then freed
  // here.
  uint16_t count = 256;
  EXPECT_EQ(TZAstopDiscoveryEx(&h, r, &count), TZA_StatusOk);
  for (uint16_t i = 0; i < count; ++i) {
    types.push_back(r[i]->deviceType);
    TZAfreeDeviceInfo(r[i]);
  }
  return types;
}

}  // namespace

// The variables must be set before the first call into the library, which is TzaSimCameraCount
// here.
TEST(TzaSimWorld, EnvironmentChoosesTheCamerasAtFirstUse) {
  // Each test runs in a process of its own: the library has not been used yet.
  setenv("TZASIM_CAMERAS", "bus=usb,type=0x0501,delay=0; bus=usb,type=0x7F01,delay=0,mode=13", 1);
  setenv("TZASIM_NETWORKS", "", 1);
  setenv("TZASIM_UNPACED", "1", 1);
  EXPECT_EQ(TzaSimCameraCount(), 2u);
  EXPECT_EQ(discoveredTypes(TZA_InterfaceUsb), (std::vector<uint32_t>{TZA_DeviceTypeV640, TZA_DeviceTypePrototype}));
  EXPECT_TRUE(discoveredTypes(TZA_InterfaceNetwork).empty());
  const std::array<uint8_t, 4> second{169, 254, 8, 2};
  Handle h = openCamera(&second);
  Frame f;
  // A timeout of 0 leaves no time to wait, so this passes only if a frame is ready at once.
  ASSERT_EQ(fetch(h, f, 0), TZA_StatusOk) << "unpaced";
  ASSERT_EQ(f->channelCount, 1) << "mode 13: distance only";
  EXPECT_EQ(f->channels[0]->width, 224);
  EXPECT_EQ(f->channels[0]->height, 172);
}

// The type is one the catalogue lacks. No caller receives a status for the environment, so the
// count of 0 is what shows the refusal.
TEST(TzaSimWorld, BrokenEnvironmentMeansNoCameras) {
  setenv("TZASIM_CAMERAS", "bus=usb,type=0x9999", 1);
  EXPECT_EQ(TzaSimCameraCount(), 0u);
}

TEST(TzaSimWorld, DescriptionsTzaSimConfigureRefuses) {
  // A valid world of two cameras comes first, so that the count of 2 checked after the refusals
  // proves it was left alone.
  configure(kSmallCameras);
  const char* broken[] = {
      "type=0x0101",                   // no bus
      "bus=pci,type=0x0101",           // unknown bus
      "bus=usb,type=0x1234",           // not in the catalogue
      "bus=usb,type=0x0101,colour=1",  // unknown key
      "bus=usb,type=0x0101,fps=101",   // above the sensor's limit
      "bus=usb,type=0x0101,integration=0",
      "bus=usb,type=0x0101,mode=8",  // no such frame mode
      "bus=usb,type=0x0601,mode=1",  // colour camera without ToF
      "bus=usb,type=0x0101,ip=1.2.3",
      "bus=usb,type=0x0101,ports=1/2",
      "bus=usb,type=0x0101,serial=-1",
      "bus=usb,type=0x0101,version=1.256.0",
      "bus=net,type=0x0101,ip=10.0.0.1;bus=net,type=0x0101,ip=10.0.0.1",  // one address, two cameras
      "bus=usb,type=0x0101,continuous=yes",
  };
  // The network is valid in this loop, so a refusal can be blamed on the camera text.
  for (const char* text : broken)
    EXPECT_EQ(TzaSimConfigure(text, "192.168.1.10/24"), TZA_StatusInvalidParameter) << text;
  EXPECT_EQ(TzaSimConfigure("bus=net,type=0x0101", ""), TZA_StatusInvalidParameter) << "network camera, no network";
  // A prefix length ends at 32 and an address byte at 255, so 33 and 300 are each just a range
  // error in otherwise well-formed text.
  EXPECT_EQ(TzaSimConfigure("", "192.168.1.10/33"), TZA_StatusInvalidParameter);
  EXPECT_EQ(TzaSimConfigure("", "192.168.1.300/24"), TZA_StatusInvalidParameter);
  EXPECT_EQ(TzaSimCameraCount(), 2u) << "a refused description changes nothing";
  EXPECT_EQ(TzaSimConfigure("", ""), TZA_StatusOk);
  // From 2 to 0: an accepted description replaces the cameras of the one before it.
  EXPECT_EQ(TzaSimCameraCount(), 0u);
}
