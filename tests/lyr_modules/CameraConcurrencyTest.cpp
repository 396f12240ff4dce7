// Consumer threads at once: one keeps updating the device list (which refreshes the
// listed cameras' descriptions) while others open and close those cameras, whose open
// reads the same descriptions.
#include "LyrProducerSupport.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace GenTL;
using namespace LyrSupport;
using Ids = std::vector<std::string>;

// The updater's flag ends the other threads: both openers go on cycling until the second update
// has returned, so opens and closes overlap the updates.
TEST(CameraConcurrencyTest, UpdatesRaceOpensAndClosesOfTheListedCameras)
{
    TestSupport::Watchdog watchdog{std::chrono::seconds(90)};
    ConfigureWorld(PROMPT_CAMERAS, ONE_NETWORK);
    LyrConsumer consumer;
    ASSERT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));

    // Atomic because the updater writes it while both openers read it.
    std::atomic<bool> updating{true};
    std::thread updater([&] {
        for (int i = 0; i < 2; ++i)
        {
            bool8_t changed = 0;
            EXPECT_EQ(consumer.api.IFUpdateDeviceList(consumer.itf, &changed, 0), GC_ERR_SUCCESS);
        }
        updating = false;
    });
    std::vector<std::thread> openers;
    for (const char* id : {USB_CAMERA_ID, NETWORK_CAMERA_ID})
    {
        // The ID is captured by value, since the loop variable is gone before the thread ends.
        openers.emplace_back([&, id] {
            int cycles = 0;
            // The test on cycles gives each opener one full open and close even if the updater
            // finishes first.
            while (updating || cycles == 0)
            {
                DEV_HANDLE device = GENTL_INVALID_HANDLE;
                EXPECT_EQ(consumer.api.IFOpenDevice(consumer.itf, id, DEVICE_ACCESS_CONTROL, &device), GC_ERR_SUCCESS)
                    << id;
                // A failed open leaves the handle null, so there is nothing to close.
                if (device != nullptr)
                {
                    EXPECT_EQ(consumer.api.DevClose(device), GC_ERR_SUCCESS) << id;
                }
                ++cycles;
            }
        });
    }
    updater.join();
    for (std::thread& opener : openers)
        opener.join();
    EXPECT_EQ(consumer.PublishedDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
    // Read after the joins, when every opened device should be closed.
    EXPECT_EQ(Live().handles, 0u);
}

} // namespace
