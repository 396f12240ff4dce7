// Discovery: one USB discovery, then one per network returned by
// TZAgetNetworkBroadcastAddrs, each stopped to collect the cameras that answered.
#include <chrono>
#include <string>
#include <thread>

#include "TzaSimTestSupport.h"

using namespace tzasim_test;

namespace {

// Starts discoveries, stops them and checks the camera records they return. The helpers split the
// work: startUsb and startNetwork fill a configuration and start, and stop collects the records
// into a Found, whose destructor gives them back to the library. discoverAll chains these for USB
// and every listed network and returns readable lines, so a test can compare the whole result at
// once. A handle is good for one successful stop, which sets it to null.
struct Found {
  std::vector<TZA_DeviceInfo*> records;
  ~Found() {
    for (TZA_DeviceInfo* r : records) TZAfreeDeviceInfo(r);
  }
};

// A failed start is recorded as a test failure, but the function still returns, then with a null
// handle.
TZA_DiscoveryHandle startUsb() {
  TZA_DiscoveryConfig d;
  TZAinitDiscoveryConfig(&d);
  d.interfaceKind = TZA_InterfaceUsb;
  TZA_DiscoveryHandle h = nullptr;
  EXPECT_EQ(TZAstartDiscoveryEx(&d, &h), TZA_StatusOk);
  return h;
}

// Hands back the status unchecked, so that the tests of refused starts can use it too. The
// configuration points into broadcast and local, which must stay alive during the call.
TZA_Status startNetwork(const TZA_IPv4Addr& broadcast, const TZA_IPv4Addr& local, uint16_t port,
                        TZA_DiscoveryHandle& h) {
  TZA_DiscoveryConfig d;
  TZAinitDiscoveryConfig(&d);
  d.localAddress = local.bytes;
  d.localAddressLength = 4;
  d.broadcastAddress = broadcast.bytes;
  d.broadcastAddressLength = 4;
  d.callbackPort = port;
  return TZAstartDiscoveryEx(&d, &h);
}

// Returns void because ASSERT_EQ can only leave a void function. If it does leave early, the slots
// are still null, and freeing a null record is merely refused.
void stop(TZA_DiscoveryHandle& h, Found& found, uint16_t capacity = 256) {
  found.records.assign(capacity, nullptr);
  // The count goes in as the capacity and comes back as the number of records.
  uint16_t count = capacity;
  ASSERT_EQ(TZAstopDiscoveryEx(&h, found.records.data(), &count), TZA_StatusOk);
  EXPECT_EQ(h, nullptr);
  // Cuts off the unused null slots, so that found holds just the reported records and size() gives
  // their number.
  found.records.resize(count);
}

// Building a std::string from a null pointer is undefined, and a camera can lack a model text.
std::string text(const char* s) { return s ? s : "(null)"; }

std::string address(const uint8_t* a, uint32_t length) {
  if (!a || length != 4) return "(none)";
  return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
}

// USB discovery, then one discovery per network, the way a producer walks them.
std::vector<std::string> discoverAll(uint32_t& networks) {
  std::vector<std::string> seen;
  TZA_DiscoveryHandle usb = startUsb();
  TZA_IPv4Addr *broadcast = nullptr, *local = nullptr;
  EXPECT_EQ(TZAgetNetworkBroadcastAddrs(&broadcast, &local, &networks), TZA_StatusOk);
  std::vector<TZA_DiscoveryHandle> net(networks);
  for (uint32_t k = 0; k < networks; ++k)
    EXPECT_EQ(startNetwork(broadcast[k], local[k], static_cast<uint16_t>(11005 + k), net[k]), TZA_StatusOk);
  EXPECT_EQ(TZAfreeNetworkBroadcastAddrs(&broadcast, &local, networks), TZA_StatusOk);
  EXPECT_EQ(broadcast, nullptr);
  Found found;
  stop(usb, found);
  for (TZA_DeviceInfo* r : found.records) seen.push_back("usb " + text(r->model));
  for (auto& h : net) {
    Found f;
    stop(h, f);
    for (TZA_DeviceInfo* r : f.records)
      seen.push_back("net " + text(r->model) + " " + address(r->ipAddress, r->ipAddressLength));
  }
  return seen;
}

}  // namespace

TEST(TzaSimDiscovery, DefaultWorldHasOneUsbAndOneNetworkCamera) {
  // The default cameras answer 200 ms after a discovery starts.
  TZA_DiscoveryHandle usb = startUsb();
  TZA_IPv4Addr *broadcast = nullptr, *local = nullptr;
  uint32_t n = 0;
  ASSERT_EQ(TZAgetNetworkBroadcastAddrs(&broadcast, &local, &n), TZA_StatusOk);
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(address(broadcast[0].bytes, 4), "192.168.1.255");
  EXPECT_EQ(address(local[0].bytes, 4), "192.168.1.10");
  TZA_DiscoveryHandle net = nullptr;
  ASSERT_EQ(startNetwork(broadcast[0], local[0], 11005, net), TZA_StatusOk);
  TZAfreeNetworkBroadcastAddrs(&broadcast, &local, n);
  // Both discoveries are already running, so one wait serves both and leaves 100 ms beyond the
  // cameras' delay.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  Found u, w;
  stop(usb, u);
  stop(net, w);
  ASSERT_EQ(u.records.size(), 1u);
  ASSERT_EQ(w.records.size(), 1u);
  const TZA_DeviceInfo& a = *u.records[0];
  EXPECT_EQ(a.deviceType, TZA_DeviceTypeQ160);
  EXPECT_EQ(a.interfaceKind, TZA_InterfaceUsb);
  EXPECT_EQ(text(a.model), "TZA-Q160");
  EXPECT_EQ(a.serialNumber, 1001u);
  // Folds the three parts into one number: 1, 4 and 2 give 100 + 40 + 2 = 142.
  EXPECT_EQ(a.firmwareMajor * 100 + a.firmwareMinor * 10 + a.firmwareNonFunctional, 142u);
  EXPECT_EQ(address(a.ipAddress, a.ipAddressLength), "169.254.7.2");
  EXPECT_EQ(address(a.hostAddress, a.hostAddressLength), "169.254.7.1");
  EXPECT_EQ(a.controlPort, 10001);
  EXPECT_EQ(a.dataPort, 10002);
  EXPECT_EQ(a.eventPort, 10003);
  EXPECT_EQ(a.streamFileName, nullptr);

  const TZA_DeviceInfo& b = *w.records[0];
  EXPECT_EQ(b.deviceType, TZA_DeviceTypeQ320C);
  EXPECT_EQ(b.interfaceKind, TZA_InterfaceNetwork);
  EXPECT_EQ(b.serialNumber, 1002u);
  EXPECT_EQ(address(b.ipAddress, b.ipAddressLength), "192.168.1.42");
  // For a network camera the host address is the local address its discovery was started with.
  EXPECT_EQ(address(b.hostAddress, b.hostAddressLength), "192.168.1.10");
}

TEST(TzaSimDiscovery, CamerasAnswerOnlyAfterTheirDelayAndOnlyWhenPluggedIn) {
  // The first camera would answer after a minute, the second at once, and the third, index 2, is
  // unplugged below. Only the second can be found.
  configure("bus=usb,type=0x0101,delay=60000;bus=usb,type=0x0201,delay=0;bus=usb,type=0x0301,delay=0");
  ASSERT_EQ(TzaSimSetConnected(2, 0), TZA_StatusOk);
  TZA_DiscoveryHandle h = startUsb();
  Found f;
  stop(h, f);
  ASSERT_EQ(f.records.size(), 1u);
  EXPECT_EQ(f.records[0]->deviceType, TZA_DeviceTypeQ160);
}

TEST(TzaSimDiscovery, EachNetworkFindsItsOwnCameras) {
  configure(
      "bus=usb,type=0x0101,delay=0;bus=net,type=0x0101,delay=0,ip=10.0.0.7,model=A;"
      "bus=net,type=0x0101,delay=0,ip=192.168.1.50,model=B;bus=net,type=0x0101,delay=0,ip=172.16.0.1,model=C",
      "192.168.1.10/24;10.0.0.5/8");
  uint32_t networks = 0;
  std::vector<std::string> seen = discoverAll(networks);
  EXPECT_EQ(networks, 2u);
  // Camera C is on no network of the host: nobody hears it.
  EXPECT_EQ(seen, (std::vector<std::string>{"usb TZA-S8", "net B 192.168.1.50", "net A 10.0.0.7"}));
}

TEST(TzaSimDiscovery, WithoutNetworksTheListsAreEmpty) {
  configure("bus=usb,type=0x0101,delay=0", "");
  TZA_IPv4Addr *broadcast = nullptr, *local = nullptr;
  // Starts at 99 so that the zero below must have been written by the call.
  uint32_t n = 99;
  ASSERT_EQ(TZAgetNetworkBroadcastAddrs(&broadcast, &local, &n), TZA_StatusOk);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(broadcast, nullptr);
  EXPECT_EQ(local, nullptr);
  // Giving back empty lists is accepted, so a caller needs no special case for a host without
  // networks.
  EXPECT_EQ(TZAfreeNetworkBroadcastAddrs(&broadcast, &local, n), TZA_StatusOk);
}

TEST(TzaSimDiscovery, RefusedStartsAndStops) {
  configure(kSmallCameras);
  TZA_IPv4Addr bc{{192, 168, 1, 255}}, lo{{192, 168, 1, 10}};
  TZA_DiscoveryHandle first = nullptr, second = nullptr;
  ASSERT_EQ(startNetwork(bc, lo, 11005, first), TZA_StatusOk);
  // The first discovery is still running and holds port 11005.
  EXPECT_EQ(startNetwork(bc, lo, 11005, second), TZA_StatusResourceInUse) << "callback port taken";
  EXPECT_EQ(startNetwork(bc, lo, 0, second), TZA_StatusInvalidParameter);

  TZA_DiscoveryConfig raw{};
  EXPECT_EQ(TZAstartDiscoveryEx(&raw, &second), TZA_StatusInvalidParameter) << "not initialised";
  // Initialising selects the network kind, so the configuration is now recognised but still lacks
  // its addresses.
  TZAinitDiscoveryConfig(&raw);
  EXPECT_EQ(TZAstartDiscoveryEx(&raw, &second), TZA_StatusInvalidParameter) << "network without addresses";
  raw.interfaceKind = 7;
  EXPECT_EQ(TZAstartDiscoveryEx(&raw, &second), TZA_StatusInvalidParameter);

  uint16_t count = 4;
  // A refused stop does not end the discovery: first stays valid and is stopped successfully just
  // below.
  EXPECT_EQ(TZAstopDiscoveryEx(&first, nullptr, &count), TZA_StatusInvalidBuffer);
  Found f;
  stop(first, f);
  count = 256;
  TZA_DeviceInfo* slots[256];
  // The successful stop has set first to null, so this call passes a null handle.
  EXPECT_EQ(TZAstopDiscoveryEx(&first, slots, &count), TZA_StatusInvalidParameter) << "already stopped";
  // Also shows that none of the refused starts left a discovery behind.
  EXPECT_EQ(live().discoveries, 0u);
}

TEST(TzaSimDiscovery, StopFillsNoMoreThanTheCapacity) {
  configure("bus=usb,type=0x0101,delay=0;bus=usb,type=0x0101,delay=0;bus=usb,type=0x0101,delay=0");
  TZA_DiscoveryHandle h = startUsb();
  Found f;
  // Three cameras answer at once, but only two slots are offered, so the third is not handed out.
  stop(h, f, 2);
  EXPECT_EQ(f.records.size(), 2u);
}

TEST(TzaSimDiscovery, RecordsAreGivenBackOnce) {
  configure(kSmallCameras);
  TZA_DiscoveryHandle h = startUsb();
  TZA_DeviceInfo* slots[256] = {};
  uint16_t count = 256;
  ASSERT_EQ(TZAstopDiscoveryEx(&h, slots, &count), TZA_StatusOk);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(live().deviceInfos, 1u);
  EXPECT_EQ(TZAfreeDeviceInfo(slots[0]), TZA_StatusOk);
  // The record is passed by value, so slots[0] still holds the old address; the library recognises
  // it as already freed.
  EXPECT_EQ(TZAfreeDeviceInfo(slots[0]), TZA_StatusInvalidParameter);
  EXPECT_EQ(TZAfreeDeviceInfo(nullptr), TZA_StatusInvalidParameter);
  EXPECT_EQ(live().deviceInfos, 0u);
}

TEST(TzaSimDiscovery, ModelTextCanBeAbsent) {
  configure("bus=usb,type=0x7F01,delay=0,model=,serial=123");
  TZA_DiscoveryHandle h = startUsb();
  Found f;
  stop(h, f);
  ASSERT_EQ(f.records.size(), 1u);
  // Code that reads model has to allow for null, as text() does.
  EXPECT_EQ(f.records[0]->model, nullptr);
  EXPECT_EQ(f.records[0]->deviceType, TZA_DeviceTypePrototype);
  EXPECT_EQ(f.records[0]->serialNumber, 123u);
}
