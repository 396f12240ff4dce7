// Register accesses racing DevClose on other threads: an access that still holds the
// remote port when its device closes answers an error, and the camera handle the close
// gave back is never used (the simulated library would answer it "invalid parameter").

#include "CloseRace.h"
#include "CameraPortSupport.h"
#include "Watchdog.h"

#include <atomic>

using namespace CameraPortTest;

namespace
{
TEST(CloseRace, RegisterAccessesRacingDevCloseNeverReachAClosedCamera)
{
    TestSupport::Watchdog watchdog(std::chrono::seconds(90));
    LyrSupport::ConfigureWorld(USB_CAMERA, NETWORKS);
    LyrConsumer consumer;
    const std::vector<std::string> ids = consumer.UpdateDevices();
    ASSERT_EQ(ids.size(), 1u);
    DEV_HANDLE device = consumer.OpenDevice(ids[0]);
    std::atomic<PORT_HANDLE> port{RemotePortOf(consumer, device)};

    // A closed port's handle is unknown to the pool or refused by the retired port.
    TestSupport::UnexpectedCodes unexpected;
    TestSupport::Race(
        {4, 300, 2000},
        [&](int thread, int i) {
            RemotePort access(consumer.api, port.load());
            float rate = 0;
            uint32_t selected = 0;
            switch ((thread + i) % 3)
            {
            case 0:
                unexpected.Check("read AcquisitionFrameRate", access.Get(Addr::FrameRate, rate),
                                 {GC_ERR_INVALID_HANDLE});
                break;
            case 1:
                unexpected.Check("read a selection flag", access.Get(Addr::Channel(1), selected),
                                 {GC_ERR_INVALID_HANDLE});
                break;
            default:
                unexpected.Check("write ExposureTime", access.Set(Addr::IntegrationTime, 500.0f),
                                 {GC_ERR_INVALID_HANDLE});
                break;
            }
        },
        [&] {
            ASSERT_EQ(consumer.api.DevClose(device), GC_ERR_SUCCESS);
            device = consumer.OpenDevice(ids[0]);
            port = RemotePortOf(consumer, device);
        });
    EXPECT_TRUE(unexpected.Seen().empty()) << *unexpected.Seen().begin();
}

} // namespace
