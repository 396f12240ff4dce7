// Recording a camera into a stream file through the remote port, and the recording
// coming back as a playback device of the next device-list update, whose registers steer
// the playback. Stream files are listed from the working directory, so each test runs in
// a child process inside a directory of its own.

#include "CameraRegisterTable.h"
#include "ChildProcess.h"

#include <sys/stat.h>

#include <algorithm>

using namespace CameraPortTest;

namespace
{
bool FileExists(const std::string& name)
{
    struct stat info = {};
    return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The published ID naming `file`, or empty.
std::string DeviceNaming(const std::vector<std::string>& ids, const std::string& file)
{
    const auto found =
        std::find_if(ids.begin(), ids.end(), [&](const std::string& id) { return id.find(file) != std::string::npos; });
    return found != ids.end() ? *found : std::string();
}

// Records the camera of the world into `name` in the working directory.
void RecordCamera(LyrConsumer& consumer, const std::string& name)
{
    const std::vector<std::string> ids = consumer.UpdateDevices();
    ASSERT_EQ(ids.size(), 1u);
    const DEV_HANDLE camera = consumer.OpenDevice(ids[0]);
    RemotePort port(consumer.api, RemotePortOf(consumer, camera));
    ASSERT_EQ(port.SetText(Addr::GrabbingFilename, FILENAME_TEXT_SIZE, name), GC_ERR_SUCCESS);
    port.Put32(Addr::StartGrabbing, 1);
    port.Put32(Addr::StopGrabbing, 1);
    EXPECT_EQ(consumer.api.DevClose(camera), GC_ERR_SUCCESS);
}

TEST(RecordingPlayback, ARecordingIsListedByTheNextUpdateAndPlaysBack)
{
    EXPECT_CHILD_PASSES([] {
        LyrSupport::ScopedWorkingDirectory dir;
        LyrSupport::ConfigureWorld(USB_CAMERA, NETWORKS);
        LyrConsumer consumer;
        RecordCamera(consumer, "take");
        ASSERT_TRUE(FileExists("take.vlkstream")) << "the extension was appended";

        const std::vector<std::string> ids = consumer.UpdateDevices();
        const std::string playback = DeviceNaming(ids, "take.vlkstream");
        ASSERT_FALSE(playback.empty()) << "not listed";
        RemotePort port(consumer.api, RemotePortOf(consumer, consumer.OpenDevice(playback)));

        // The recorded camera's registers, and a stream file always starts continuous.
        EXPECT_EQ(port.Text(Addr::DeviceVersion, VERSION_TEXT_SIZE), "v2.3.1");
        EXPECT_EQ(port.Value<uint32_t>(Addr::PayloadSize), 33u * 19200 + 68);
        EXPECT_EQ(port.Value<uint32_t>(Addr::AcquisitionMode), 1u);

        // Every register answers its access on a playback device too.
        ExpectEveryRegisterAnswersItsAccess(port);

        // Single frames: pause (parameter 3), and each start releases one frame (5).
        ASSERT_EQ(TzaSimClearCallLog(), 0);
        port.Put32(Addr::AcquisitionMode, 0);
        port.Put32(Addr::AcquisitionStart, 1);
        const std::vector<std::string> log = CallLog();
        ASSERT_EQ(log.size(), 2u) << "no camera register is touched";
        EXPECT_NE(log[0].find("TZAsetLibParam"), std::string::npos);
        EXPECT_NE(log[0].find("id=3 value=0"), std::string::npos) << log[0];
        EXPECT_NE(log[1].find("id=5 value=1"), std::string::npos) << log[1];
        EXPECT_EQ(port.LibParam(3), 0.0f);
        EXPECT_EQ(port.LibParam(5), 1.0f) << "a frame released";

        // Continuous: the start plays (parameter 3). The playback is paused through the
        // parameter itself first, so that only the start can set it again.
        port.Put32(Addr::AcquisitionMode, 1);
        EXPECT_EQ(port.LibParam(3), 1.0f);
        port.Put32(Addr::AcquisitionMode, 0);
        port.Put32(Addr::AcquisitionMode, 1);
        ASSERT_EQ(port.Set<int32_t>(Addr::LibParamSelector, 3), GC_ERR_SUCCESS);
        ASSERT_EQ(port.Set(Addr::LibParamValue, 0.0f), GC_ERR_SUCCESS);
        ASSERT_EQ(port.LibParam(3), 0.0f) << "paused";
        port.Put32(Addr::AcquisitionStart, 1);
        EXPECT_EQ(port.LibParam(3), 1.0f);

        // A recording's settings are fixed; its frame rate is not.
        EXPECT_EQ(port.Set<uint32_t>(Addr::FrameMode, 4), GC_ERR_NOT_AVAILABLE);
        EXPECT_EQ(port.Set(Addr::FrameRate, 10.0f), GC_ERR_SUCCESS);
        EXPECT_EQ(port.Value<float>(Addr::FrameRate), 10.0f);
    });
}

} // namespace
