// The call log shows what a caller asked of the library: each operation in call order
// with its main arguments, also when an injected failure answered it.
#include "TzaSimTestSupport.h"

#include <sstream>

namespace {
using namespace tzasim_test;

// Compares the simulator's call log, one line of text per library operation, with expected lines
// after a scripted run of calls. logLines asks for the size first and the text second, then splits
// it. The tests clear the log once their setup is done, so that what remains comes from the calls
// under test. Reading leaves no entry of its own: a freshly cleared log still reads as empty
// although logLines calls the library twice.
std::vector<std::string> logLines() {
  size_t size = 0;
  EXPECT_EQ(TzaSimGetCallLog(nullptr, &size), TZA_StatusOk);
  std::string text(size, '\0');
  EXPECT_EQ(TzaSimGetCallLog(text.data(), &size), TZA_StatusOk);
  std::vector<std::string> lines;
  // The size includes the terminating zero, so text ends in one. Going through c_str() drops it;
  // streaming text itself would add a last line holding a single zero character.
  std::istringstream in(text.c_str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(CallLogTest, EachOperationIsLoggedInOrderWithItsMainArguments) {
  configure(kSmallCameras);
  ASSERT_EQ(TzaSimClearCallLog(), TZA_StatusOk);

  TZA_DiscoveryConfig discovery;
  TZAinitDiscoveryConfig(&discovery);
  const uint8_t local[4] = {192, 168, 1, 10};
  const uint8_t broadcast[4] = {192, 168, 1, 255};
  discovery.localAddress = local;
  discovery.localAddressLength = 4;
  discovery.broadcastAddress = broadcast;
  discovery.broadcastAddressLength = 4;
  discovery.callbackPort = 11005;
  TZA_DiscoveryHandle running = nullptr;
  ASSERT_EQ(TZAstartDiscoveryEx(&discovery, &running), TZA_StatusOk);
  TZA_DeviceInfo* records[4] = {};
  uint16_t count = 4;
  ASSERT_EQ(TZAstopDiscoveryEx(&running, records, &count), TZA_StatusOk);
  for (uint16_t i = 0; i < count; ++i) TZAfreeDeviceInfo(records[i]);

  Handle camera = openCamera(&kNetAddress);
  // The handle's value differs from run to run, so the expected entries take it from the open
  // camera, in decimal as the log prints it.
  const std::string h = "h=" + std::to_string(reinterpret_cast<uintptr_t>(camera.get()));
  const uint32_t value = 17;
  EXPECT_EQ(TZAwriteRegister(camera, 0x10, &value, nullptr), TZA_StatusOk);
  EXPECT_EQ(TZAsetLibParam(camera, TZA_LibParamLogLevel, 0.0f), TZA_StatusOk);
  TZA_GrabbingConfig grabbing;
  TZAinitGrabbingConfig(&grabbing);
  grabbing.fileName = "/nonexistent dir/a b.vlkstream";
  // The status is ignored because only the log entry matters here. The path contains spaces and is
  // expected unquoted at the end of its line.
  TZAstartGrabbing(camera, &grabbing);

  std::vector<std::string> expected = {
      "TZAinitDiscoveryConfig",
      "TZAstartDiscoveryEx kind=1 local=192.168.1.10 broadcast=192.168.1.255 port=11005",
      "TZAstopDiscoveryEx capacity=4",
  };
  // One entry is expected for each record actually freed, so the test holds however many cameras
  // answered.
  for (uint16_t i = 0; i < count; ++i) expected.push_back("TZAfreeDeviceInfo");
  const std::vector<std::string> tail = {
      "TZAinitConfig",
      "TZAopen kind=1 access=5 revision=1 address=192.168.1.42 controlPort=0 dataPort=0 reconnect=1 file=null",
      "TZAwriteRegister " + h + " address=16 value=17 count=null",
      "TZAsetLibParam " + h + " id=200 value=0.000000",
      "TZAinitGrabbingConfig",
      "TZAstartGrabbing " + h + " maxFrames=0 file=/nonexistent dir/a b.vlkstream",
  };
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(logLines(), expected);
}

TEST(CallLogTest, CallsAnsweredByAnInjectedFailureAreLoggedAndClearEmptiesTheLog) {
  configure(kSmallCameras);
  ASSERT_EQ(TzaSimFailNextCalls("TZAopen", TZA_StatusIoError, 1), TZA_StatusOk);
  ASSERT_EQ(TzaSimClearCallLog(), TZA_StatusOk);
  const std::string name = "x.vlkstream";
  // fileConfig runs after the clear, which is why its TZAinitConfig is the first expected entry.
  TZA_Config config = fileConfig(name, TZA_AccessInfo);
  TZA_Handle handle = nullptr;
  EXPECT_EQ(TZAopen(&config, &handle), TZA_StatusIoError);
  EXPECT_EQ(logLines(), (std::vector<std::string>{
                            "TZAinitConfig",
                            "TZAopen kind=15 access=1 revision=1 address=null controlPort=0 dataPort=0 reconnect=0 "
                            "file=x.vlkstream"}));
  ASSERT_EQ(TzaSimClearCallLog(), TZA_StatusOk);
  EXPECT_TRUE(logLines().empty());
}

TEST(CallLogTest, ReadingTellsTheSizeNeededAndRefusesASmallBuffer) {
  ASSERT_EQ(TzaSimClearCallLog(), TZA_StatusOk);
  TZA_Config config;
  TZAinitConfig(&config);
  const std::string expected = "TZAinitConfig\n";
  size_t size = 0;
  ASSERT_EQ(TzaSimGetCallLog(nullptr, &size), TZA_StatusOk);
  // 13 letters and a newline make 14 characters, and the terminating zero brings the size to 15.
  EXPECT_EQ(size, expected.size() + 1);
  char small[4] = {'x', 'x', 'x', 'x'};
  // The size goes in as the capacity, 4, and comes back as the size needed, 15, even though the
  // read is refused.
  size_t small_size = sizeof small;
  EXPECT_EQ(TzaSimGetCallLog(small, &small_size), TZA_StatusInvalidBuffer);
  EXPECT_EQ(small_size, expected.size() + 1);
  EXPECT_EQ(small[0], 'x') << "a refused read writes nothing";
  EXPECT_EQ(TzaSimGetCallLog(nullptr, nullptr), TZA_StatusInvalidParameter);
}

}  // namespace
