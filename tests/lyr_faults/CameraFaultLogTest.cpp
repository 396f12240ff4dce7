// Camera faults are logged: with the producer's log level raised (read at load, so in a
// child), each failed camera-library operation leaves an error line naming it.
#include "ChildProcess.h"
#include "LyrProducerSupport.h"
#include "StderrCapture.h"
#include "TzaSimControl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace GenTL;
using namespace LyrSupport;

struct Logged_
{
    const char* operation;
    std::function<void(LyrConsumer&)> run;
    const char* line; // what the error line says
};

void UpdateList(LyrConsumer& consumer)
{
    bool8_t changed = 0;
    // The code is dropped on purpose: the update may fail here, and the test judges the log line
    // alone.
    consumer.api.IFUpdateDeviceList(consumer.itf, &changed, 0);
}

void OpenCamera(LyrConsumer& consumer)
{
    DEV_HANDLE device = nullptr;
    if (consumer.TryOpenDevice(USB_CAMERA_ID, DEVICE_ACCESS_CONTROL, &device) == GC_ERR_SUCCESS)
        consumer.api.DevClose(device);
}

// Streams until the first frame came, then closes.
void StreamAFrame(LyrConsumer& consumer)
{
    const GenTLApi& api = consumer.api;
    const DEV_HANDLE device = consumer.OpenDevice(USB_CAMERA_ID);
    char id[256] = {};
    size_t size = sizeof id;
    DS_HANDLE stream = nullptr;
    EVENT_HANDLE event = nullptr;
    BUFFER_HANDLE buffer = nullptr;
    ASSERT_EQ(api.DevGetDataStreamID(device, 0, id, &size), GC_ERR_SUCCESS);
    ASSERT_EQ(api.DevOpenDataStream(device, id, &stream), GC_ERR_SUCCESS);
    ASSERT_EQ(api.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
    ASSERT_EQ(api.DSAllocAndAnnounceBuffer(stream, 1u << 20, nullptr, &buffer), GC_ERR_SUCCESS);
    ASSERT_EQ(api.DSQueueBuffer(stream, buffer), GC_ERR_SUCCESS);
    ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    EVENT_NEW_BUFFER_DATA data{};
    // size still holds the length of the stream ID, so it is set again before it describes data.
    size = sizeof data;
    EXPECT_EQ(api.EventGetData(event, &data, &size, 10000), GC_ERR_SUCCESS);
    EXPECT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    EXPECT_EQ(api.DSClose(stream), GC_ERR_SUCCESS);
    EXPECT_EQ(api.DevClose(device), GC_ERR_SUCCESS);
}

const Logged_ LOGGED[] = {
    {"TZAinitDiscoveryConfig", UpdateList, "Start discovery USB failed"},
    {"TZAstartDiscoveryEx", UpdateList, "Start discovery USB failed"},
    {"TZAinitConfig", OpenCamera, "TZAinitConfig failed"},
    {"TZAopen", OpenCamera, "TZAopen failed"},
    {"TZAfreeFrame", StreamAFrame, "TZAfreeFrame failed with status"},
};

TEST(CameraFaultLogTest, EachFailedOperationLeavesAnErrorLineNamingIt)
{
    EXPECT_CHILD_PASSES([] {
        // Must come before the consumer is constructed, or the level would be read too late.
        setenv("LYRTL_LOG_LEVEL", "2", 1);
        ConfigureWorld(PROMPT_CAMERAS, ONE_NETWORK);
        LyrConsumer consumer;
        consumer.UpdateDevices();
        for (const Logged_& logged : LOGGED)
        {
            SCOPED_TRACE(logged.operation);
            // A fresh capture per row: the first two rows expect the same text, so an older line
            // could otherwise pass for a new one.
            TestSupport::StderrCapture capture;
            ASSERT_EQ(TzaSimFailNextCalls(logged.operation, TZA_StatusIoError, 1), TZA_StatusOk);
            logged.run(consumer);
            // Disarms a failure the driver never reached, which would otherwise hit a later row.
            TzaSimFailNextCalls(logged.operation, TZA_StatusOk, 0);
            const std::string text = capture.Stop();
            EXPECT_NE(text.find(logged.line), std::string::npos) << text;
        }
    });
}

} // namespace
